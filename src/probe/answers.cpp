#include "probe/answers.hpp"

#include "gulvex.h"
#include "probe/probes.hpp"

namespace gvx {

ZenityClass zenityClass() { return static_cast<ZenityClass>(gvx_zenity3Present()); }

KdialogLevel kdialogLevel() { return static_cast<KdialogLevel>(gvx_kdialogPresent()); }

PerlDbus perlDbus() { return static_cast<PerlDbus>(perlDbusPresent()); }

}  // namespace gvx
