// Stand-in of the screen fader: the alpha and the state as the fader keeps
// them, without its black widget: it draws nothing.
#pragma once

#include "ZeveDed/Shell/ScreenFader.h"

class StandInScreenFader : public ScreenFader {
public:
    bool IsBuilt() const override { return true; }
    void FadeIn(float duration) override;
    void FadeOut(float duration) override;
    void SetAlpha(float alpha, bool adjust) override;
    float GetAlpha() const override { return m_alpha; }
    int GetState() const override { return m_state; }
    void Update(float timeSlice) override;

private:
    float m_alpha = 0.0f;
    float m_progress = 0.0f;
    float m_duration = 0.0f;
    int m_state = Clear;
};
