// Dialogs that never block the caller: gulvex_start* and the handle calls.
//
// A started dialog runs on a thread of its own, which the library makes and
// which ends with the dialog.  That thread runs exactly the blocking entry
// point, under the same call queue, with the handle's cancel descriptor as
// its call's (core/cancel.hpp): the read loop of the dialog's command and
// the console prompts wake on it.  The answer, copied out of that thread's
// buffers, and the thread's record of the call's outcome (core/errors.hpp)
// stay in the handle until it is freed; the ready descriptor becomes
// readable once they are in place.
//
// A blocking call is the same job run on the caller's own thread rather
// than a handle waited on: its answer then lands in the caller's buffers
// with the lifetime the blocking entry points promise, a nested call (the
// console warning of an input box) re-enters the queue the caller's thread
// already holds, and a program that never starts a handle never gets a
// thread.
#include "core/cancel.hpp"
#include "core/errors.hpp"
#include "core/process.hpp"
#include "gulvex.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>
#if defined(__linux__)
#include <sys/eventfd.h>
#endif

namespace gvx {
namespace {

// What a finished dialog answered.
struct Answer {
    int number = 0;          // the message box's button
    bool hasText = false;    // a text answer (text), or the query marker
    bool marker = false;
    std::string text;
    bool hasRgb = false;     // the colour's bytes
    unsigned char rgb[3] = {0, 0, 0};
    CallError error;
};

// A descriptor that becomes readable once rung and stays so: an eventfd, or
// a pipe where there is none.  Both ends close-on-exec, above the standard
// descriptors (a closed standard descriptor is never taken).
struct Doorbell {
    int reading = -1;
    int writing = -1;

    bool make() {
#if defined(__linux__)
        int const fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        reading = writing = above(fd);
        return reading >= 0;
#else
        int ends[2];
        if (::pipe(ends) != 0) return false;
        reading = above(ends[0]);
        writing = above(ends[1]);
        ::fcntl(reading, F_SETFD, FD_CLOEXEC);
        ::fcntl(writing, F_SETFD, FD_CLOEXEC);
        ::fcntl(writing, F_SETFL, O_NONBLOCK);
        if (reading < 0 || writing < 0) {
            close();
            return false;
        }
        return true;
#endif
    }
    void ring() const {
#if defined(__linux__)
        std::uint64_t const one = 1;
        while (::write(writing, &one, sizeof one) < 0 && errno == EINTR) {}
#else
        char const one = 1;
        while (::write(writing, &one, 1) < 0 && errno == EINTR) {}
#endif
    }
    // Puts a bell of this process's own at the same descriptor numbers (a
    // forked child shares the parent's bell otherwise).
    void renew() {
        Doorbell fresh;
        if (!fresh.make()) return;
        ::dup3(fresh.reading, reading, O_CLOEXEC);
        if (writing != reading) ::dup3(fresh.writing, writing, O_CLOEXEC);
        fresh.close();
    }
    void close() {
        if (writing >= 0 && writing != reading) ::close(writing);
        if (reading >= 0) ::close(reading);
        reading = writing = -1;
    }

private:
    static int above(int fd) {
        if (fd < 0 || fd > 2) return fd;
        int const moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        return moved;
    }
};

// Every handle not yet freed, and the state of each, under one lock.
pthread_mutex_t handlesLock = PTHREAD_MUTEX_INITIALIZER;

}  // namespace
}  // namespace gvx

struct gulvex_handle {
    std::function<void(gvx::Answer &)> job;  // runs the blocking entry point
    sigset_t callerMask;                      // the starting thread's, for the dialog's programs
    gvx::Doorbell ready;
    gvx::Doorbell cancel;
    gvx::Answer answer;  // written once, when done is set
    bool done = false;
    bool cancelled = false;
    bool leftToParent = false;  // a forked child's copy of a dialog its parent runs
    gulvex_handle *previous = nullptr;
    gulvex_handle *next = nullptr;
};

namespace gvx {
namespace {

gulvex_handle *firstHandle = nullptr;

struct Locked {
    Locked() { ::pthread_mutex_lock(&handlesLock); }
    ~Locked() { ::pthread_mutex_unlock(&handlesLock); }
    Locked(Locked const &) = delete;
    Locked &operator=(Locked const &) = delete;
};

void finish(gulvex_handle *h, Answer answer) {
    if (h->cancelled) answer = Answer{0, false, false, {}, false, {0, 0, 0}, {ErrorCode::Cancelled, "the dialog was cancelled"}};
    h->answer = std::move(answer);
    h->done = true;
    h->ready.ring();
}

// A fork takes the handles' lock first, so that the child finds every
// handle whole.
void prepareFork() { ::pthread_mutex_lock(&handlesLock); }
void parentAfterFork() { ::pthread_mutex_unlock(&handlesLock); }

// In a forked child only the forking thread goes on: a dialog that another
// thread was running belongs to the parent, which still shows it and gets
// its answer.  Each unfinished handle answers at once, here, that it was
// cancelled, on a ready bell of the child's own (a ring of the bell shared
// with the parent would wake the parent before its answer); a cancel here
// then has nothing left to end.  Nothing is allocated (the fork may have
// come from any thread, the answer folder's watchdog's included): the
// sentence is put in place when the answer is taken.
void childAfterFork() {
    for (gulvex_handle *h = firstHandle; h; h = h->next) {
        if (h->done) continue;
        h->ready.renew();
        h->answer.error.code = ErrorCode::Cancelled;
        h->leftToParent = true;
        h->done = true;
        h->ready.ring();
    }
    ::pthread_mutex_unlock(&handlesLock);
}

void *runDialog(void *argument) {
    auto *const h = static_cast<gulvex_handle *>(argument);
    Answer answer;
    {
        CancelScope const scope(h->cancel.reading);
        ProgramSignalMask const mask(h->callerMask);
        beginCall();
        h->job(answer);
        answer.error = lastError();
    }
    Locked const lock;
    finish(h, std::move(answer));
    // Nothing of the handle is touched after this: gulvex_handleFree may
    // delete it as soon as the lock is released.
    return nullptr;
}

// Makes the handle and starts its thread; null only when the handle or one
// of its descriptors could not be made.  A thread that cannot be started
// leaves a handle that answers at once why.
gulvex_handle *start(std::function<void(Answer &)> job) {
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    ::pthread_once(&once, [] { ::pthread_atfork(prepareFork, parentAfterFork, childAfterFork); });
    auto *const h = new (std::nothrow) gulvex_handle;
    if (!h) return nullptr;
    if (!h->ready.make() || !h->cancel.make()) {
        h->ready.close();
        h->cancel.close();
        delete h;
        return nullptr;
    }
    h->job = std::move(job);
    {
        Locked const lock;
        h->next = firstHandle;
        if (firstHandle) firstHandle->previous = h;
        firstHandle = h;
    }
    // The caller's asynchronous signals stay on the caller's threads: the
    // dialog's thread starts with them blocked, and starts its programs
    // with the caller's mask (a program would otherwise never see a
    // SIGTERM, a cancel's included).
    sigset_t all, before;
    ::sigfillset(&all);
    for (int const synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) ::sigdelset(&all, synchronous);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    h->callerMask = before;
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int const failed = ::pthread_create(&thread, &attributes, runDialog, h);
    ::pthread_attr_destroy(&attributes);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (failed) {
        Answer none;
        none.error = {ErrorCode::ProgramFailed,
                      std::string("the dialog's thread could not be started: ") + std::strerror(failed)};
        Locked const lock;
        finish(h, std::move(none));
    }
    return h;
}

// Waits until the handle's answer is in place.
void awaitAnswer(gulvex_handle *h) {
    {
        Locked const lock;
        if (h->done) return;
    }
    pollfd one{h->ready.reading, POLLIN, 0};
    while (::poll(&one, 1, -1) < 0 && errno == EINTR) {}
}

std::optional<std::string> copied(char const *text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

char const *orNull(std::optional<std::string> const &text) { return text ? text->c_str() : nullptr; }

void keepText(Answer &a, char const *text) {
    if (text == GULVEX_QUERY_MARKER) {
        a.hasText = a.marker = true;
    } else if (text) {
        a.hasText = true;
        a.text = text;
    }
}

// The arguments of a file dialog, copied for its thread.
struct FileArguments {
    std::optional<std::string> title, defaultPath, description;
    std::vector<std::string> patterns;
    std::vector<char const *> pointers;
    int count = 0;
    bool patternsGiven = false;

    FileArguments(char const *t, char const *path, int n, char const *const *p, char const *d)
        : title(copied(t)), defaultPath(copied(path)), description(copied(d)), count(n), patternsGiven(p != nullptr) {
        for (int i = 0; p && i < n; ++i) patterns.push_back(p[i] ? p[i] : std::string());
        for (int i = 0; p && i < n; ++i) nullPattern.push_back(p[i] == nullptr);
    }
    // The pattern array as the caller gave it (its null entries included).
    char const *const *array() {
        if (!patternsGiven) return nullptr;
        pointers.clear();
        for (std::size_t i = 0; i < patterns.size(); ++i)
            pointers.push_back(nullPattern[i] ? nullptr : patterns[i].c_str());
        pointers.push_back(nullptr);
        return pointers.data();
    }

private:
    std::vector<bool> nullPattern;
};

}  // namespace
}  // namespace gvx

using gvx::Answer;

extern "C" gulvex_handle *gulvex_startMessageBox(char const *aTitle, char const *aMessage, char const *aDialogType,
                                                 char const *aIconType, int aDefaultButton) {
    return gvx::start([title = gvx::copied(aTitle), message = gvx::copied(aMessage),
                       type = gvx::copied(aDialogType), icon = gvx::copied(aIconType),
                       aDefaultButton](Answer &a) {
        a.number = gulvex_messageBox(gvx::orNull(title), gvx::orNull(message), gvx::orNull(type),
                                     gvx::orNull(icon), aDefaultButton);
    });
}

extern "C" gulvex_handle *gulvex_startInputBox(char const *aTitle, char const *aMessage, char const *aDefaultInput) {
    return gvx::start([title = gvx::copied(aTitle), message = gvx::copied(aMessage),
                       defaultInput = gvx::copied(aDefaultInput)](Answer &a) {
        gvx::keepText(a, gulvex_inputBox(gvx::orNull(title), gvx::orNull(message), gvx::orNull(defaultInput)));
    });
}

extern "C" gulvex_handle *gulvex_startSaveFileDialog(char const *aTitle, char const *aDefaultPathAndFile,
                                                     int aNumOfFilterPatterns, char const *const *aFilterPatterns,
                                                     char const *aSingleFilterDescription) {
    return gvx::start([f = gvx::FileArguments(aTitle, aDefaultPathAndFile, aNumOfFilterPatterns, aFilterPatterns,
                                              aSingleFilterDescription)](Answer &a) mutable {
        gvx::keepText(a, gulvex_saveFileDialog(gvx::orNull(f.title), gvx::orNull(f.defaultPath), f.count, f.array(),
                                               gvx::orNull(f.description)));
    });
}

extern "C" gulvex_handle *gulvex_startOpenFileDialog(char const *aTitle, char const *aDefaultPathAndFile,
                                                     int aNumOfFilterPatterns, char const *const *aFilterPatterns,
                                                     char const *aSingleFilterDescription,
                                                     int aAllowMultipleSelects) {
    return gvx::start([f = gvx::FileArguments(aTitle, aDefaultPathAndFile, aNumOfFilterPatterns, aFilterPatterns,
                                              aSingleFilterDescription),
                       aAllowMultipleSelects](Answer &a) mutable {
        gvx::keepText(a, gulvex_openFileDialog(gvx::orNull(f.title), gvx::orNull(f.defaultPath), f.count, f.array(),
                                               gvx::orNull(f.description), aAllowMultipleSelects));
    });
}

extern "C" gulvex_handle *gulvex_startSelectFolderDialog(char const *aTitle, char const *aDefaultPath) {
    return gvx::start([title = gvx::copied(aTitle), path = gvx::copied(aDefaultPath)](Answer &a) {
        gvx::keepText(a, gulvex_selectFolderDialog(gvx::orNull(title), gvx::orNull(path)));
    });
}

extern "C" gulvex_handle *gulvex_startColorChooser(char const *aTitle, char const *aDefaultHexRGB,
                                                   unsigned char const aDefaultRGB[3]) {
    std::optional<std::vector<unsigned char>> startRgb;
    if (aDefaultRGB) startRgb = std::vector<unsigned char>(aDefaultRGB, aDefaultRGB + 3);
    return gvx::start([title = gvx::copied(aTitle), hex = gvx::copied(aDefaultHexRGB), startRgb](Answer &a) {
        unsigned char chosen[3] = {0, 0, 0};
        char const *const text = gulvex_colorChooser(gvx::orNull(title), gvx::orNull(hex),
                                                     startRgb ? startRgb->data() : nullptr, chosen);
        gvx::keepText(a, text);
        if (text && text != GULVEX_QUERY_MARKER) {
            a.hasRgb = true;
            std::memcpy(a.rgb, chosen, sizeof chosen);
        }
    });
}

extern "C" int gulvex_handleDescriptor(gulvex_handle const *aHandle) { return aHandle ? aHandle->ready.reading : -1; }

extern "C" int gulvex_handleReady(gulvex_handle const *aHandle) {
    if (!aHandle) return 1;
    gvx::Locked const lock;
    return aHandle->done ? 1 : 0;
}

extern "C" int gulvex_handleTake(gulvex_handle *aHandle, int *aoButton, char const **aoText,
                                 unsigned char aoResultRGB[3], char const **aoMessage) {
    using namespace gvx;
    if (aoButton) *aoButton = 0;
    if (aoText) *aoText = nullptr;
    if (!aHandle) {
        restoreError({ErrorCode::ProgramFailed, "no handle: the dialog could not be started for want of memory"});
        if (aoMessage) *aoMessage = lastError().message.c_str();
        return static_cast<int>(ErrorCode::ProgramFailed);
    }
    awaitAnswer(aHandle);
    Locked const lock;
    if (aHandle->leftToParent && aHandle->answer.error.message.empty())
        aHandle->answer.error.message = "the dialog was left to the process this one was forked from";
    Answer const &a = aHandle->answer;
    if (aoButton) *aoButton = a.number;
    if (aoText && a.hasText) *aoText = a.marker ? GULVEX_QUERY_MARKER : a.text.c_str();
    if (aoResultRGB && a.hasRgb) std::memcpy(aoResultRGB, a.rgb, sizeof a.rgb);
    if (aoMessage) *aoMessage = a.error.message.c_str();
    restoreError(a.error);
    return static_cast<int>(a.error.code);
}

extern "C" void gulvex_handleCancel(gulvex_handle *aHandle) {
    if (!aHandle) return;
    gvx::Locked const lock;
    if (aHandle->done || aHandle->cancelled) return;
    aHandle->cancelled = true;
    aHandle->cancel.ring();
}

extern "C" void gulvex_handleFree(gulvex_handle *aHandle) {
    if (!aHandle) return;
    gulvex_handleCancel(aHandle);
    gvx::awaitAnswer(aHandle);
    {
        gvx::Locked const lock;
        if (aHandle->previous) aHandle->previous->next = aHandle->next;
        else gvx::firstHandle = aHandle->next;
        if (aHandle->next) aHandle->next->previous = aHandle->previous;
    }
    aHandle->ready.close();
    aHandle->cancel.close();
    delete aHandle;
}
