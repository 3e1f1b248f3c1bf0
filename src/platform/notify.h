#pragma once
// The owner window of a run: the engine posts message ids (no data) to it from
// the run thread; the receiver handles them later on its own thread.
#include <cstdint>

constexpr uint32_t WM_USER = 0x0400;

class INotify {
public:
    virtual ~INotify() = default;
    // Must not block and must be callable from any thread.
    virtual void Post(uint32_t messageId) = 0;
};
