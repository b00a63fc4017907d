// What a notification shows, after the quote guard.
#pragma once

#include <string>

namespace gvx {

struct NotifyTexts {
    std::string title;    // empty = none
    std::string message;  // empty = none
    std::string icon;     // icon name; empty = none
};

}  // namespace gvx
