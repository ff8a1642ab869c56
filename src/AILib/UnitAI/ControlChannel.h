// One road from the AI to a unit: a request (what the AI wants in this
// update), a processor that turns it into an answer, and the answer the
// unit reads. Requests are one-shot: every update resets the request, so
// whoever wants the unit to keep moving or aiming writes it again before
// each update. The channel owns its three parts; the units build a channel
// with all three before they use it.
#pragma once

#include <memory>

#include "AILib/UnitAI/ControlInput.h"
#include "AILib/UnitAI/ControlOutput.h"
#include "AILib/UnitAI/ControlProcessor.h"

class ChannelOwner;

class ControlChannel {
public:
    // The kinds: motion (MoveTarget to MotionOutput) and aim (AimTarget to
    // AimOutput).
    static constexpr int kMotion = 0;
    static constexpr int kAim = 2;

    explicit ControlChannel(int kind) : m_kind(kind) {}
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // The request and the answer are reset as they are attached.
    void SetInput(std::unique_ptr<ControlInput> input);
    void SetOutput(std::unique_ptr<ControlOutput> output);
    void SetProcessor(std::unique_ptr<ControlProcessor> processor) { m_processor = std::move(processor); }

    // The answer's PreStep, the processor's run, then the request's Reset.
    // A channel whose processor its unit does not build yet (an aim channel
    // before the unit's aim controller) idles instead.
    void Update(ChannelOwner& object, float timeSlice);
    // The answer's Reset, then the request's: for an object that does not
    // act in this update.
    void Idle();

    int GetKind() const { return m_kind; }
    ControlInput* GetInput() const { return m_input.get(); }
    ControlOutput* GetOutput() const { return m_output.get(); }
    ControlProcessor* GetProcessor() const { return m_processor.get(); }

private:
    int m_kind;
    std::unique_ptr<ControlInput> m_input;
    std::unique_ptr<ControlOutput> m_output;
    std::unique_ptr<ControlProcessor> m_processor;
};
