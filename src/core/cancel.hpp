// The cancel descriptor of the call running on this thread.  A handle's
// library thread sets it for the whole of its dialog call; the read loop
// of a dialog's command and the console prompts wait on it beside their own
// descriptors, so that a cancel wakes them at once.  Blocking calls have
// none: they run to their end.
#pragma once

namespace gvx {

// The descriptor that becomes readable when this thread's call is
// cancelled; -1 when the call cannot be cancelled.
int cancelDescriptor();

// True once this thread's call has been cancelled.
bool cancelRequested();

// Sets this thread's cancel descriptor for its lifetime.
class CancelScope {
public:
    explicit CancelScope(int descriptor);
    ~CancelScope();
    CancelScope(CancelScope const &) = delete;
    CancelScope &operator=(CancelScope const &) = delete;

private:
    int before_;
};

}  // namespace gvx
