#include "standins/StandInScreenFader.h"

#include "standins/GameStandIns.h"

void StandInScreenFader::FadeIn(float duration)
{
    if (duration <= 0.0f) {
        SetAlpha(0.0f, true);
        return;
    }
    m_duration = duration;
    m_progress = 0.0f;
    m_state = FadingIn;
}

void StandInScreenFader::FadeOut(float duration)
{
    if (duration <= 0.0f) {
        SetAlpha(1.0f, true);
        return;
    }
    m_duration = duration;
    m_progress = 0.0f;
    m_state = FadingOut;
}

void StandInScreenFader::SetAlpha(float alpha, bool adjust)
{
    m_alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    if (adjust)
        m_state = m_alpha <= 0.0f ? Clear : (m_alpha >= 1.0f ? Black : Held);
}

void StandInScreenFader::Update(float timeSlice)
{
    if (m_state != FadingIn && m_state != FadingOut)
        return;
    m_progress += timeSlice * 100.0f / m_duration;
    if (m_progress > 1.0f)
        m_progress = 1.0f;
    if (m_state == FadingIn) {
        m_alpha = 1.0f - m_progress;
        if (m_progress >= 1.0f)
            m_state = Clear;
    } else {
        m_alpha = m_progress;
        if (m_progress >= 1.0f)
            m_state = Black;
    }
}

ScreenFader* gamestandins::MakeScreenFader()
{
    return new StandInScreenFader();
}
