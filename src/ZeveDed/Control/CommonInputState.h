// The record every input packet carries: three axis values accumulated
// since the last send, four axes driven by key pairs, the aim vector and the
// button word.
#pragma once

#include <cstdint>

#include "ZeveDed/Control/InputStateRecord.h"
#include "math/qlr_vector.h"

// One axis driven by two keys: the key pressed last wins, and releasing it
// falls back to the other key while that one is still held.
struct AxisKeyPair {
    float negative = 0.0f;
    float positive = 0.0f;
    float value = 0.0f;

    void PressNegative() { negative = value = -1.0f; }
    void PressPositive() { positive = value = 1.0f; }
    void ReleaseNegative()
    {
        negative = 0.0f;
        value = positive;
    }
    void ReleasePositive()
    {
        positive = 0.0f;
        value = negative;
    }
    void Clear() { negative = positive = value = 0.0f; }
};

class CommonInputState : public InputStateRecord {
public:
    // Axis 1, 2, 3 and the aim replace what is held; the button word too.
    void Read(qlr::PacketSerializeInputAdapter& reader) override;
    // Each axis as its accumulated value plus its key pair's value (the
    // accumulated part is then 0), the button word and the aim.
    void Write(qlr::PacketSerializeOutputAdapter& writer) override;

    // A button bit pressed or released; a press moves its key axis only with
    // moveAxis, a release always lets its side of the axis go.
    void SetButton(uint32_t bit, bool pressed, bool moveAxis);
    bool IsButtonSet(uint32_t bit) const { return (m_buttons & bit) != 0; }
    void Reset();
    void SetAnalogValue(float value) { m_analog[1] = value; }
    // The pad's lateral (0) and longitudinal (1) values.
    void SetAnalog(unsigned i, float value)
    {
        if (i < 2)
            m_analog[i] = value;
    }
    // Keeps what a peer sent usable: false when a value is not finite;
    // the three axis values are then clamped to [-1, 1].
    bool CheckReceived();
    // What a packet carries (the three axis values, the button word and
    // the aim) taken from a record read from it; the key axes stay.
    void TakeReceived(const CommonInputState& read)
    {
        for (unsigned i = 0; i < 3; ++i)
            m_axes[i] = read.m_axes[i];
        m_buttons = read.m_buttons;
        m_aim = read.m_aim;
    }
    void SetActionFlag(bool flag) { m_actionFlag = flag; }
    void SetExtraKey(bool flag) { m_extraKey = flag; }
    // The analogue stick steers (the local record only).
    void SetStickInUse(bool flag) { m_stickInUse = flag; }
    bool GetStickInUse() const { return m_stickInUse; }
    void LatchFlags(uint8_t flags) { m_latched |= flags; }
    void ClearLatchedFlags() { m_latched = 0; }
    void Accumulate(unsigned axis, float value)
    {
        if (axis < 3)
            m_axes[axis] += value;
    }

    float GetAxis(unsigned axis) const { return axis < 3 ? m_axes[axis] : 0.0f; }
    // What a unit steers by on axis 0 (lateral), 1 (longitudinal) or 2
    // (vertical): the axis value, the pad's value and the key pair's
    // together, within [-1, 1].
    float GetSteering(unsigned axis) const;
    float GetAnalog(unsigned i) const { return i < 2 ? m_analog[i] : 0.0f; }
    uint32_t GetButtons() const { return m_buttons; }
    const AxisKeyPair& GetKeyAxis(unsigned i) const { return m_keys[i < 4 ? i : 3]; }
    const qlr::Vector3& GetAim() const { return m_aim; }
    void SetAim(const qlr::Vector3& aim) { m_aim = aim; }
    float GetFactor() const { return m_factor; }
    void SetFactor(float factor) { m_factor = factor; }
    bool GetActionFlag() const { return m_actionFlag; }
    bool GetExtraKey() const { return m_extraKey; }
    uint8_t GetLatchedFlags() const { return m_latched; }

private:
    float m_axes[3] = {0.0f, 0.0f, 0.0f};
    float m_analog[2] = {0.0f, 0.0f};
    float m_factor = 1.0f;
    AxisKeyPair m_keys[4];
    qlr::Vector3 m_aim{0.0f, 0.0f, 0.0f};
    bool m_actionFlag = false;
    bool m_extraKey = false;
    bool m_stickInUse = false;
    uint8_t m_latched = 0;
    uint32_t m_buttons = 0;
};
