#include "core/call.hpp"

#include "core/errors.hpp"
#include "core/text.hpp"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <pthread.h>
#include <thread>

namespace gvx {

bool quoteGuardOn() {
    static std::once_flag once;
    std::call_once(once, [] {
        char const *value = std::getenv("GULVEX_EXACT_TEXTS");
        if (value && std::strcmp(value, "1") == 0) gulvex_exactTexts = 1;
    });
    return gulvex_exactTexts == 0;
}

void recordRefused(char const *replacement) {
    struct Named {
        char const *replacement;
        char const *name;
    };
    static Named const kNames[] = {
        {kInvalidTitle, "title"},
        {kInvalidMessage, "message"},
        {kInvalidDefaultInput, "default input"},
        {kInvalidDefaultPath, "default path"},
        {kInvalidFilterDescription, "filter description"},
        {kInvalidFilterPattern, "filter pattern"},
        {kInvalidDefaultHexRgb, "default colour"},
    };
    char const *name = "text";
    for (Named const &n : kNames)
        if (n.replacement == replacement) name = n.name;
    recordError(ErrorCode::TextRefused,
                std::string("the ") + name +
                    " holds a quote or another sequence that could leave its quotes; the guard's text was shown "
                    "in its place (gulvex_exactTexts shows every text as given)");
}

namespace {

// A ticket queue: each call draws the next number and runs when it is
// served, so that calls run in the order they came, which a plain mutex
// does not promise.
struct CallQueue {
    std::mutex guard;
    std::condition_variable served;
    unsigned long nextTicket = 0;
    unsigned long serving = 0;
    std::thread::id owner;
    int depth = 0;
};

alignas(CallQueue) unsigned char queueStorage[sizeof(CallQueue)];
CallQueue *queue = nullptr;

// In a forked child only the forking thread goes on: a call of another
// thread that held the queue will never end there.
void freshQueue() { queue = new (queueStorage) CallQueue(); }

CallQueue &callQueue() {
    static std::once_flag once;
    std::call_once(once, [] {
        freshQueue();
        ::pthread_atfork(nullptr, nullptr, freshQueue);
    });
    return *queue;
}

}  // namespace

OneCallAtATime::OneCallAtATime() {
    CallQueue &q = callQueue();
    std::unique_lock<std::mutex> lock(q.guard);
    std::thread::id const me = std::this_thread::get_id();
    if (q.depth > 0 && q.owner == me) {
        ++q.depth;
        return;
    }
    unsigned long const ticket = q.nextTicket++;
    q.served.wait(lock, [&] { return q.serving == ticket; });
    q.owner = me;
    q.depth = 1;
}

OneCallAtATime::~OneCallAtATime() {
    CallQueue &q = callQueue();
    std::lock_guard<std::mutex> lock(q.guard);
    // A child forked inside this call has a fresh queue that it never took.
    if (q.depth == 0 || q.owner != std::this_thread::get_id()) return;
    if (--q.depth > 0) return;
    q.owner = std::thread::id();
    ++q.serving;
    q.served.notify_all();
}

int consoleWarningShown = 0;

bool isQuery(char const *title) { return title != nullptr && std::strcmp(title, kQueryTitle) == 0; }

void setResponse(char const *word) { copyCut(gulvex_response, sizeof gulvex_response, str(word)); }

bool takeConsoleWarning() {
    if (consoleWarningShown || gulvex_forceConsole || !consoleWarningWanted) return false;
    consoleWarningShown = 1;
    return true;
}

bool takeConsoleWarningEvenIfForced() {
    if (consoleWarningShown || !consoleWarningWanted) return false;
    consoleWarningShown = 1;
    return true;
}

void consoleWarningNotNeeded() { consoleWarningShown = 1; }

}  // namespace gvx
