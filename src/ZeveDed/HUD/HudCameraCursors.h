// The crosshairs in the middle of the action view, images of the HUD
// frame's layout named by the CameraCursor records: the player's twelve
// mode cursors (records 2 to 12 and 118), of which one shows at a time, and
// the sights of the cameras, of which the current one shows while the kind
// is SET. The current cursor blinks towards red when asked to; the sight is
// tinted from white to red by what the controlled unit reports.
#pragma once

#include <array>
#include <vector>

#include "ZeveDed/HUD/HudBlink.h"
#include "ZeveDed/HUD/HudCursorSet.h"

namespace qlr {
class IWidgetManager;
class Widget;
} // namespace qlr

struct CCameraCursorTemplate;
class HudServices;

class HudCameraCursors {
public:
    // Kinds: 0..11 a mode cursor, NONE nothing, SET the current sight.
    enum : int { MODE_COUNT = 12, NONE = 13, SET = 14 };
    // Stereoscopic depths: 20 m, 3 m for the close cursors, and 1000 m for a
    // re-centred sight.
    static constexpr float DEPTH = 640.0f;
    static constexpr float NEAR_DEPTH = 96.0f;
    static constexpr float FAR_DEPTH = 32000.0f;

    // Services may be null (no game).
    HudCameraCursors(qlr::IWidgetManager* widgets, HudServices* services);

    // The cursors of the data store's CameraCursor records under the root.
    void Bind(qlr::Widget* root);
    // The same from the records given, in their order.
    void BindFrom(qlr::Widget* root, const std::vector<const CCameraCursorTemplate*>& records);
    // Flag bits 16..23 ask for a blink: bit 16 towards the blink colour,
    // bit 17 a rising blink (kinds 1, 4 and 5 always rise).
    void SetCursor(int kind, unsigned flags);
    void SelectSet(int key);
    void Update(float timeSlice);
    // The current set's primary image at the screen centre, the secondary
    // one at (x, y), in workspace units.
    void PlaceSet(float x, float y, float depth);

    // The mode slot of a CameraCursor id; -1 for a set's.
    static int ModeSlot(int id);

    int GetKind() const { return m_kind; }
    const HudCursorSet* GetCurrentSet() const { return m_currentSet; }
    int GetSetCount() const { return static_cast<int>(m_sets.size()); }
    const HudCursorSet& GetSet(int i) const { return m_sets[static_cast<std::size_t>(i)]; }
    qlr::ImageWidget* GetModeCursor(int slot) const { return m_modes[static_cast<std::size_t>(slot)]; }
    qlr::ImageWidget* GetCurrentCursor() const { return m_current; }
    const HudBlink& GetBlink() const { return m_blink; }

private:
    void ShowSet(const HudCursorSet& set, bool show);
    float CentreX() const;
    float CentreY() const;

    qlr::IWidgetManager* m_widgets;
    HudServices* m_services;
    int m_kind = NONE;
    std::vector<HudCursorSet> m_sets;
    HudCursorSet* m_currentSet = nullptr;
    std::array<qlr::ImageWidget*, MODE_COUNT> m_modes{};
    qlr::ImageWidget* m_current = nullptr;
    HudBlink m_blink;
    float m_lastTint = 0.0f;
    float m_lastOpacity = 0.0f;
};
