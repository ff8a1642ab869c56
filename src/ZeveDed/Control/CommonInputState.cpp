#include "ZeveDed/Control/CommonInputState.h"

#include <algorithm>
#include <cmath>

#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

namespace {

// The key axis a button bit drives and whether it is the positive side;
// null for a bit that drives none.
AxisKeyPair* AxisOf(AxisKeyPair* keys, uint32_t bit, bool& positive)
{
    switch (bit) {
    case 1: positive = false; return &keys[0];
    case 2: positive = true; return &keys[0];
    case 4: positive = true; return &keys[1];
    case 8: positive = false; return &keys[1];
    case 16: positive = true; return &keys[2];
    case 32: positive = false; return &keys[2];
    case 0x10000: positive = true; return &keys[3];
    case 0x20000: positive = false; return &keys[3];
    default: return nullptr;
    }
}

} // namespace

void CommonInputState::Read(qlr::PacketSerializeInputAdapter& reader)
{
    for (float& axis : m_axes)
        axis = reader.ReadFloat();
    m_buttons = reader.ReadUInt32();
    m_aim = reader.ReadVector3();
}

void CommonInputState::Write(qlr::PacketSerializeOutputAdapter& writer)
{
    for (unsigned i = 0; i < 3; ++i) {
        writer.WriteFloat(m_axes[i] + m_keys[i].value);
        m_axes[i] = 0.0f;
    }
    writer.WriteUInt32(m_buttons);
    writer.WriteVector3(m_aim);
}

void CommonInputState::SetButton(uint32_t bit, bool pressed, bool moveAxis)
{
    bool positive = false;
    AxisKeyPair* axis = AxisOf(m_keys, bit, positive);
    if (pressed) {
        if (axis && moveAxis) {
            if (positive)
                axis->PressPositive();
            else
                axis->PressNegative();
        }
        m_buttons |= bit;
        return;
    }
    if (axis) {
        if (positive)
            axis->ReleasePositive();
        else
            axis->ReleaseNegative();
    }
    m_buttons &= ~bit;
}

void CommonInputState::Reset()
{
    for (float& axis : m_axes)
        axis = 0.0f;
    m_analog[0] = m_analog[1] = 0.0f;
    m_actionFlag = m_extraKey = m_stickInUse = false;
    m_latched = 0;
    m_buttons = 0;
    for (AxisKeyPair& key : m_keys)
        key.Clear();
}

bool CommonInputState::CheckReceived()
{
    for (float axis : m_axes)
        if (!std::isfinite(axis))
            return false;
    if (!std::isfinite(m_aim.x) || !std::isfinite(m_aim.y) || !std::isfinite(m_aim.z))
        return false;
    for (float& axis : m_axes)
        axis = std::clamp(axis, -1.0f, 1.0f);
    return true;
}

float CommonInputState::GetSteering(unsigned axis) const
{
    if (axis >= 3)
        return 0.0f;
    return std::clamp(m_axes[axis] + GetAnalog(axis) + m_keys[axis].value, -1.0f, 1.0f);
}
