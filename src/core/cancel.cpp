/*
 * Keeps one cancel descriptor per thread and polls it without waiting or reading, so asking does
 * not use up the signal; nested scopes restore the one before.
 */
#include "core/cancel.hpp"

#include <cerrno>
#include <poll.h>

namespace gvx {
namespace {

thread_local int current = -1;

}  // namespace

int cancelDescriptor() { return current; }

bool cancelRequested() {
    if (current < 0) return false;
    pollfd one{current, POLLIN, 0};
    int n;
    while ((n = ::poll(&one, 1, 0)) < 0 && errno == EINTR) {}
    return n > 0 && (one.revents & POLLIN) != 0;
}

CancelScope::CancelScope(int descriptor) : before_(current) { current = descriptor; }
CancelScope::~CancelScope() { current = before_; }

}  // namespace gvx
