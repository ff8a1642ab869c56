// The request of a control channel: what the AI wants of its unit in this
// update. Fresh when made and after every Reset; a writer marks it written,
// so that the next writer of the same update can tell that somebody wrote
// it already.
#pragma once

#include <cstdint>

class ControlInput {
public:
    ControlInput() = default;
    ControlInput(const ControlInput&) = delete;
    ControlInput& operator=(const ControlInput&) = delete;
    virtual ~ControlInput() = default;

    // Back to fresh; a request resets its own fields too.
    virtual void Reset() { m_fresh = 1; }
    // A request with nothing in it; the base has nothing.
    virtual bool IsEmpty() const { return true; }

    // Written: no longer fresh. Not written: fresh again.
    void MarkWritten(bool written) { m_fresh = written ? 0 : 1; }
    bool IsFresh() const { return m_fresh != 0; }

private:
    std::uint8_t m_fresh = 1;
};
