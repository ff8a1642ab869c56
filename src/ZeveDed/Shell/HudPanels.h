// The heads-up panels the UI manager keeps for the game's hints: the hint
// window and the balloon tip, as the session's HUD host reaches them.
#pragma once

#include <string>
#include <vector>

class HudPanels {
public:
    virtual ~HudPanels() = default;
    // The hint laid out and shown; its number, 0 without a hint window.
    virtual int ShowHint(const char* text, const char* image, float displayTime, float width,
                         const std::vector<std::string>& args) = 0;
    // Hidden at once.
    virtual void HideHint() = 0;
    // Whether the hint window is shown with that hint (-1: any).
    virtual bool IsHintVisible(int id) const = 0;
    // False without a balloon tip.
    virtual bool SetBalloonTipText(const char* text, const std::vector<std::string>& args) = 0;
};
