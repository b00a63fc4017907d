/*
 * Keeps one outcome record per thread, which outlives the dialog call so that gulvex_lastError can
 * report it.
 */
#include "core/errors.hpp"

#include "gulvex.h"

#include <utility>

namespace gvx {
namespace {

thread_local CallError current;
thread_local int depth = 0;

int rank(ErrorCode code) {
    switch (code) {
    case ErrorCode::Ok: return 0;
    case ErrorCode::Cancelled: return 1;
    case ErrorCode::TextRefused: return 2;
    default: return 3;
    }
}

}  // namespace

DialogCall::DialogCall() {
    // Only the step from 0 to 1 clears the record, so a nested entry keeps earlier causes.
    if (depth++ == 0) beginCall();
}

DialogCall::~DialogCall() { --depth; }

void beginCall() { current = CallError{}; }

void recordError(ErrorCode code, std::string message) {
    // ProgramFailed after NoBackend is dropped (3 <= 3).
    if (rank(code) <= rank(current.code)) return;
    current.code = code;
    current.message = std::move(message);
}

CallError const &lastError() { return current; }

void restoreError(CallError error) { current = std::move(error); }

}  // namespace gvx

extern "C" int gulvex_lastError(char const **aoMessage) {
    gvx::CallError const &error = gvx::lastError();
    // Points into this thread's record, so it holds only until that record next changes.
    if (aoMessage) *aoMessage = error.message.c_str();
    return static_cast<int>(error.code);
}
