// The base of the management screens and menus: a handler of its kind (the
// UI manager's number for the screen, its handler id) bound to a root
// widget, with the close button and game-pad "back" handling, a fade-in list
// of up to five panels that slide into place from one panel height below,
// the game-pad button hints "PadHintA" to "PadHintY" under "PadHint", and
// the "DemoLabel" text that fades in with the first panel.
#pragma once

#include <array>
#include <string>

#include "ZeveDed/Shell/HUDWidgetEventHandler.h"

namespace qlr {
class Widget;
}

class ScreenHandler : public HUDWidgetEventHandler {
public:
    // A panel sliding in: its progress from 0 to 1 at a multiple of the
    // base rate of four units a second.
    struct FadeElement {
        qlr::Widget* widget = nullptr;
        float value = 0.0f;
        float speed = 1.0f;
    };
    static constexpr int MAX_FADES = 5;
    static constexpr float FADE_RATE = 4.0f;
    // Game-pad buttons: 1 A, 2 B, 3 X, 4 Y.
    enum : int { BUTTON_A = 1, BUTTON_B = 2, BUTTON_X = 3, BUTTON_Y = 4 };
    static constexpr unsigned HINT_ICON_OFF = 0xFF606060u;
    static constexpr unsigned HINT_ON = 0xFFFFFFFFu;

    explicit ScreenHandler(int kind) : HUDWidgetEventHandler(kind) {}
    ~ScreenHandler() override = default;

    // The B button pressed while this is the menu shown closes it; every
    // B press is taken.
    bool OnController(const qlr::WidgetEventController& event) override;
    // Empties the fade list and forgets the button hints root.
    void Clear() override;
    ScreenHandler* AsScreenHandler() override { return this; }
    // Counts the frame, shows the button hints as allowed and, after the
    // fade delay, runs the fades.
    void Update(float timeSlice) override;

    int GetKind() const { return GetId(); }
    qlr::Widget* GetRoot() const { return m_root; }
    // The state bit; the root widget follows in SetVisible.
    bool IsVisibleState() const { return m_visibleState; }
    virtual bool IsBuilt() const { return IsLoaded(); }
    virtual void SetVisible(bool visible);
    virtual void Reset() {}

    // Whether the screen stays open when the player selects a unit by its
    // slot.
    virtual bool StaysOpenOnSelect() const { return true; }

    // The fade list: filled by a screen as it loads (at most five
    // elements; more are ignored), then placed by UpdateFades(0).
    void ClearFades() { m_fadeCount = 0; }
    void AddFade(qlr::Widget* widget, float start, float speed);
    void UpdateFades(float timeSlice);
    // Places the element's widget for its progress: its x kept, its y
    // (1 - value)^2 times its own height.
    virtual void AnimateFadeElement(FadeElement& element);
    int GetFadeCount() const { return m_fadeCount; }
    const FadeElement& GetFade(int i) const { return m_fades[static_cast<std::size_t>(i)]; }
    unsigned GetFadeDelay() const { return m_fadeDelay; }
    qlr::Widget* GetDemoLabel() const { return m_demoLabel; }

    // Button hints.
    virtual void UpdateButtonHint(int button);
    virtual std::string GetButtonHintText(int button) const;
    virtual bool AreButtonHintsAllowed() const;
    virtual void ShowButtonHints(bool show);
    void RefreshButtonHints();
    void SetButtonHint(int button, const std::string& text);
    // False when the button has no hint text widget.
    bool ShowButtonHint(int button, bool show);

protected:
    // Logs the screen (its root's name) as it comes up.
    void NoteShown() const;
    // "PadHint", found under the root on first use and kept.
    qlr::Widget* HintsRoot();

    bool m_visibleState = false;
    qlr::Widget* m_demoLabel = nullptr;
    std::array<FadeElement, MAX_FADES> m_fades{};
    int m_fadeCount = 0;
    unsigned m_fadeDelay = 0;
    qlr::Widget* m_hintsRoot = nullptr;
    unsigned m_frameCounter = 0;
};
