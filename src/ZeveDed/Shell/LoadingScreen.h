// The loading screen (kind 20): shown while a world loads, with a tip (a
// picture and a text of a tip group, chosen at random, never the same twice
// in a row, changed every 15 seconds), the build version, and on request a
// blinking press-a-key text once loading has finished. Display flags: 4
// hide the tip text after each tip change, 8 wait for a key after loading,
// 16 hide the tip picture, text and console image and leave the loading
// animation alone, 32 hide the same three.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Shell/ScreenHandler.h"

namespace qlr {
class IWidgetManager;
}

class LoadingScreen : public ScreenHandler {
public:
    enum Flags : unsigned { HideTipText = 4, WaitForKey = 8, NoAnimation = 16, NoTips = 32 };

    // The texts and pictures of one tip group, with the indices last shown.
    struct TipSet {
        std::vector<std::string> texts;
        std::vector<std::string> pictures;
        int lastText = 0;
        int lastPicture = 0;
    };

    explicit LoadingScreen(qlr::IWidgetManager* widgets);
    ~LoadingScreen() override;

    bool IsBuilt() const override { return m_root != nullptr; }
    using ScreenHandler::Show;
    void Show(bool show, unsigned flags);
    void ShowNextTip();
    void UpdateTips();
    void Blink(float seconds);
    void ShowPressKey(bool show);
    bool WaitsForKey() const;
    void SetWaitForKey();
    void ClearWaitForKey();
    unsigned GetFlags() const { return m_flags; }

    // The tip groups from the static data's tip tables.
    void BuildTipGroups();
    void AddTipGroup(int group) { m_groups[group]; }
    // Adds to the group's set; false when there is no such group.
    bool AddTipText(int group, const char* text);
    bool AddTipPicture(int group, const char* picture);
    const std::string& GetShownText() const { return m_shownText; }
    const std::string& GetShownPicture() const { return m_shownPicture; }
    float GetBlinkPhase() const { return m_blinkPhase; }

    // The random choice among count elements that never repeats the
    // previous index (count above 1); with one element 0, previous kept.
    static int ChooseIndex(int count, int& previous);

private:
    bool CreateLayout();
    void DestroyLayout();

    qlr::IWidgetManager* m_widgets;
    qlr::Widget* m_tipImage = nullptr;
    qlr::Widget* m_consoleImage = nullptr;
    qlr::Widget* m_tipText = nullptr;
    qlr::Widget* m_pressKeyText = nullptr;
    float m_blinkPhase = 0.0f;
    unsigned m_lastTipMs = 0;
    int m_currentGroup = -1;
    std::map<int, TipSet> m_groups;
    unsigned m_flags = 0;
    std::string m_shownText, m_shownPicture;
};
