// The screen fader (kind 17): a black widget over the screen with an alpha
// and a state (0 clear, 1 fading out, 2 fading in, 3 held, 4 black). A
// fade's progress grows by the time slice x 100 / duration until 1, so
// durations count hundredths of a second; a duration of 0 or less jumps to
// clear (fade in) or black (fade out). The UI manager makes the one the
// game's set-up chose (GameParts::createScreenFader).
#pragma once

#include "ZeveDed/Shell/ScreenHandler.h"

class ScreenFader : public ScreenHandler {
public:
    enum State { Clear = 0, FadingOut = 1, FadingIn = 2, Held = 3, Black = 4 };

    ScreenFader() : ScreenHandler(17) {}
    virtual void FadeIn(float duration) = 0;
    virtual void FadeOut(float duration) = 0;
    // adjust: the state follows the alpha (clear at 0, black at 1, held
    // between).
    virtual void SetAlpha(float alpha, bool adjust) = 0;
    virtual float GetAlpha() const = 0;
    virtual int GetState() const = 0;
};
