#include "core/errors.hpp"

#include "gulvex.h"

#include <utility>

namespace gvx {
namespace {

thread_local CallError current;

}  // namespace

void beginCall() { current = CallError{}; }

void recordError(ErrorCode code, std::string message) {
    bool const replace = current.code == ErrorCode::Ok ||
                         (current.code == ErrorCode::Cancelled && code == ErrorCode::ProgramFailed);
    if (!replace) return;
    current.code = code;
    current.message = std::move(message);
}

CallError const &lastError() { return current; }

void restoreError(CallError error) { current = std::move(error); }

}  // namespace gvx

extern "C" int gulvex_lastError(char const **aoMessage) {
    gvx::CallError const &error = gvx::lastError();
    if (aoMessage) *aoMessage = error.message.c_str();
    return static_cast<int>(error.code);
}
