// The heads-up panels the UI manager keeps for the game: the hint window and
// the balloon tip, the radial command menu, the live feed's view changes,
// the multiplayer score table and the strategic map's message console, as
// the session and its HUD host reach them.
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
    // The radial command menu: there (loaded), opened (true) or closed with
    // its sector's order given, shown and not closing (the controller steers
    // it then), and the sector it is steered to (9 none).
    virtual bool HasRadialMenu() const { return false; }
    virtual void ShowRadialMenu(bool) {}
    virtual bool IsRadialMenuSteerable() const { return false; }
    virtual void SteerRadialMenu(int) {}
    // The live feed starts shrinking to its corner (true) or growing to the
    // whole screen; false without a live feed, when the switch has to be
    // finished at once. Its state: 1 small, 2 full, 3 shrinking, 4
    // growing, 0 without a live feed.
    virtual bool BeginLiveFeedChange(bool) { return false; }
    virtual int GetLiveFeedViewState() const { return 0; }
    // The score table's numbers again; with full its names and rows too.
    virtual void RefreshScoreTable(bool) {}
    // The score table shown (its rows refreshed in full) or hidden.
    virtual void ShowScoreTable(bool) {}
    // The strategic map's message console: a message queued with its
    // arguments (up to the first empty one), and every message dropped.
    virtual void ShowConsoleMessage(const char*, const std::vector<std::string>&) {}
    virtual void ClearMessageConsole() {}
};
