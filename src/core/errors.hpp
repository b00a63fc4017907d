// Why the last dialog call of a thread failed (gulvex_lastError).  Each
// dialog entry starts its call with a clean record (`beginCall`) and the
// code that learns the cause records it.  Causes rank: a failure (no
// backend, the program failed, the answer not carried) above a refused
// text, which is above "cancelled"; a later cause replaces the record only
// when it ranks higher, so among equals the first one is kept.
#pragma once

#include <string>

namespace gvx {

enum class ErrorCode : int {
    Ok = 0,             // GULVEX_OK
    Cancelled = 1,      // GULVEX_CANCELLED
    NoBackend = 2,      // GULVEX_NO_BACKEND
    ProgramFailed = 3,  // GULVEX_PROGRAM_FAILED
    NotCarried = 4,     // GULVEX_NOT_CARRIED
    TextRefused = 5,    // GULVEX_TEXT_REFUSED
};

struct CallError {
    ErrorCode code = ErrorCode::Ok;
    std::string message;
};

// Starts a dialog call on this thread: the record says Ok.
void beginCall();

// Records a cause for this thread's current call.
void recordError(ErrorCode code, std::string message);

// This thread's record (what gulvex_lastError reports).
CallError const &lastError();

// Held by each dialog entry point for its whole call: the outermost one on
// the thread begins the record, and an entry that another one calls (the
// message box of the console warning, the input box a file dialog falls
// back to) adds its causes to the same record.
class DialogCall {
public:
    DialogCall();
    ~DialogCall();
    DialogCall(DialogCall const &) = delete;
    DialogCall &operator=(DialogCall const &) = delete;
};

// Puts a whole record in place: a call answered on another thread (a
// handle's) hands its record to the thread that takes the answer.
void restoreError(CallError error);

}  // namespace gvx
