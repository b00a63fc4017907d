/*
 * Casts the numbers of the exported probes to named levels and hands out the interpreter name
 * buffers, which stay empty until a probe has filled them.
 */
#include "probe/answers.hpp"

#include "gulvex.h"
#include "probe/probes.hpp"

namespace gvx {

ZenityClass zenityClass() { return static_cast<ZenityClass>(gvx_zenity3Present()); }

KdialogLevel kdialogLevel() { return static_cast<KdialogLevel>(gvx_kdialogPresent()); }

PerlDbus perlDbus() { return static_cast<PerlDbus>(perlDbusPresent()); }

char const *python3Interpreter() { return gPython3Name; }
char const *python2Interpreter() { return gPython2Name; }
char const *dbusPythonInterpreter() { return gPythonName; }

}  // namespace gvx
