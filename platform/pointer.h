// Synthetic pointer motion: moves the system mouse pointer by a relative amount.
#pragma once

namespace platform {

class PointerInjector {
public:
    virtual ~PointerInjector() = default;
    // A relative move, no buttons. Callable from any thread.
    virtual void MoveRelative(int dx, int dy) = 0;
};

}  // namespace platform
