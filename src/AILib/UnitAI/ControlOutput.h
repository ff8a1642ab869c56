// The answer of a control channel, which the unit's pilot and weapon code
// read: Reset clears it, PreStep readies it for the processor's next run.
#pragma once

class ControlOutput {
public:
    ControlOutput() = default;
    ControlOutput(const ControlOutput&) = delete;
    ControlOutput& operator=(const ControlOutput&) = delete;
    virtual ~ControlOutput() = default;

    virtual void Reset() {}
    virtual void PreStep() {}
};
