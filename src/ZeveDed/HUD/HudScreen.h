// The heads-up display of the action view: one panel per CameraHud record
// (at most one shown, the one of the camera the game announced last) and the
// HUD frame. Each frame it decides whether the HUD is suppressed (the
// strategic map is shown or the live feed is changing size), updates the
// frame, and hands the controlled player's unit readout to the current
// panel. It loads no layout of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/HUD/HudFrame.h"
#include "ZeveDed/HUD/UnitStatusPanel.h"
#include "ZeveDed/Shell/HUDWidgetEventHandler.h"
#include "math/qlr_vector.h"
#include "world/qlr_entityref.h"

struct CCameraHudTemplate;
class HudServices;

class HudScreen : public HUDWidgetEventHandler {
public:
    // Makes the panel of a CameraHud record; the HUD owns it.
    using PanelMaker = UnitStatusPanel* (*)(qlr::IWidgetManager* widgets, HudServices* services);

    // Services may be null (no game); without a maker the panels are
    // unit status panels.
    HudScreen(qlr::IWidgetManager* widgets, HudServices* services, PanelMaker makePanel = nullptr);
    ~HudScreen() override;

    // The panels of the data store's CameraHud records, the frame, and no
    // panel selected.
    bool Load() override;
    // The same from the records given, in their order.
    bool LoadFrom(const std::vector<const CCameraHudTemplate*>& records);
    void Clear() override;
    bool IsLoaded() const override { return m_frame != nullptr; }
    void Update(float timeSlice) override;
    void Save(qlr::SerializeOutputAdapter& out) override;
    void LoadState(qlr::SerializeInputAdapter& in) override;

    // The panel of that CameraHud id becomes current (the last of several
    // of one id); -1, or an id no record has, selects none and hides the
    // frame.
    void SelectPanel(int id);
    void UpdateSuppression(bool force);
    void SetSuppressed(bool suppressed);
    // Angles in degrees (heading, pitch, roll); nothing without a panel.
    void SetMotion(const qlr::Vector3& angles, float speed, float second, float secondReference, float elevation,
                   float heat);
    void SetNavalValues(qlr::Entity* unit, float leftEngine, float rightEngine, float steering, float collision,
                        float depth);
    void RefreshTexts();
    // The course display: the controlled unit's readout is read again at
    // the next step (a carrier that took in its sails shows its engines at
    // rest at once).
    void RefreshCourse();
    // The custom waypoint cleared and every panel reset.
    void ResetForNewGame();
    // An entity that goes: the frame's waypoints let go of it, and the HUD
    // forgets it as its unit.
    void OnEntityRemoved(qlr::Entity* entity);
    // The unit whose control the player takes becomes the HUD's unit (a new
    // one snaps the panel's indicators; the panel hears of it with the next
    // readout); null lets go of the unit, which the next readout takes
    // anew.
    void TakeUnit(qlr::Entity* unit);
    // The controlled unit's current item changed: the panel writes the
    // weapon's name and slot marks again at the next step.
    void RefreshWeapon();
    // The camera cursors' kind with its blink flags, and the sight of a
    // camera's CameraCursor record; nothing before the frame loads.
    void SetCursor(int kind, unsigned flags);
    void SelectCursorSet(int key);

    HudFrame* GetFrame() const { return m_frame.get(); }
    UnitStatusPanel* GetCurrentPanel() const { return m_current; }
    int GetPanelCount() const { return static_cast<int>(m_panels.size()); }
    UnitStatusPanel* GetPanel(int i) const { return m_panels[static_cast<std::size_t>(i)].get(); }
    bool IsSuppressed() const { return m_suppressed; }
    // Speed, second readout, heading, pitch as last handed to the panel.
    const float* GetMotionValues() const { return m_motion; }
    // The unit the HUD took last while it lives (null without one).
    qlr::Entity* GetCurrentUnit() const;
    // Steps run and their mean time in milliseconds.
    unsigned GetStepCount() const { return m_steps; }
    double GetStepMeanMs() const { return m_steps ? m_stepSeconds * 1000.0 / m_steps : 0.0; }

private:
    void Step(float timeSlice);

    qlr::IWidgetManager* m_widgets;
    HudServices* m_services;
    PanelMaker m_makePanel;
    std::vector<std::unique_ptr<UnitStatusPanel>> m_panels;
    UnitStatusPanel* m_current = nullptr;
    std::unique_ptr<HudFrame> m_frame;
    // The unit taken last and the serial of the one announced to the panel:
    // a unit that went is never read through them, and one made later in
    // its memory is a new unit.
    qlr::EntityRef m_currentUnit;
    unsigned m_announcedUnit = 0;
    float m_motion[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_suppressed = false;
    bool m_enabled = true;
    unsigned m_steps = 0;
    unsigned m_widgetsDrawn = 0;
    unsigned m_panelSteps = 0;
    unsigned m_nextStatusLog = 1;
    double m_stepSeconds = 0.0;

public:
    // The game's notice of the island it makes current, by template name:
    // the heads-up display shows no island name.
    void ShowIslandName(const char* templateName);
};
