// What turns a control channel's request into its answer, once per update
// of the object the channel belongs to.
#pragma once

class ChannelOwner;
class ControlInput;
class ControlOutput;

class ControlProcessor {
public:
    ControlProcessor() = default;
    ControlProcessor(const ControlProcessor&) = delete;
    ControlProcessor& operator=(const ControlProcessor&) = delete;
    virtual ~ControlProcessor() = default;

    virtual void Process(ChannelOwner& object, ControlInput& input, ControlOutput& output, float timeSlice) = 0;
};
