// Stand-in of the screen fader (kind 17): an alpha over the screen and a
// state (0 clear, 1 fading out, 2 fading in, 3 held, 4 black). A fade's
// progress grows by the time slice x 100 / duration until 1, so durations
// count hundredths of a second; a duration of 0 or less acts at once. It
// draws nothing.
#pragma once

#include "ZeveDed/Shell/ScreenHandler.h"

class ScreenFader : public ScreenHandler {
public:
    enum State { Clear = 0, FadingOut = 1, FadingIn = 2, Held = 3, Black = 4 };

    ScreenFader() : ScreenHandler(17) {}
    bool IsBuilt() const override { return true; }
    void FadeIn(float duration);
    void FadeOut(float duration);
    // adjust: the state follows the alpha (clear at 0, black at 1, held
    // between).
    void SetAlpha(float alpha, bool adjust);
    float GetAlpha() const { return m_alpha; }
    int GetState() const { return m_state; }
    void Update(float timeSlice) override;

private:
    float m_alpha = 0.0f;
    float m_progress = 0.0f;
    float m_duration = 0.0f;
    int m_state = Clear;
};
