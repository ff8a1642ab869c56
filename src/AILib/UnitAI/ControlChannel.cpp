#include "AILib/UnitAI/ControlChannel.h"

void ControlChannel::SetInput(std::unique_ptr<ControlInput> input)
{
    m_input = std::move(input);
    if (m_input)
        m_input->Reset();
}

void ControlChannel::SetOutput(std::unique_ptr<ControlOutput> output)
{
    m_output = std::move(output);
    if (m_output)
        m_output->Reset();
}

void ControlChannel::Update(ChannelOwner& object, float timeSlice)
{
    if (!m_processor) {
        Idle();
        return;
    }
    m_output->PreStep();
    m_processor->Process(object, *m_input, *m_output, timeSlice);
    m_input->Reset();
}

void ControlChannel::Idle()
{
    m_output->Reset();
    m_input->Reset();
}
