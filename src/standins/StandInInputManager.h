// Stand-in: the controls module counts its steps and keeps the last time
// slice.
#pragma once

#include "ZeveDed/Shell/InputManager.h"

namespace gamestandins {

class StandInInputManager : public InputManager {
public:
    StandInInputManager();
    void Update(float timeSlice) override;
    unsigned GetSteps() const { return m_steps; }
    float GetLastSlice() const { return m_lastSlice; }
    bool IsJoypadInUse() const override { return m_joypad; }
    bool m_joypad = false;

private:
    unsigned m_steps = 0;
    float m_lastSlice = 0.0f;
};

} // namespace gamestandins
