// The part of the heads-up display that does not depend on the camera: the
// widgets of "gui/layouts/hud_frame.layout" that the game drives by name
// (every one optional: a missing or wrongly typed widget is skipped), the
// waypoint markers, the timed action's progress, the incoming-missile
// warning, the cruise missile's flight time, the unit upgrade the island
// calls for, the lock-on pulse, the blink clock the HUD's blinking
// widgets follow, and the camera cursors with the aim cursor, whose sight
// glides from the screen centre onto what the controlled unit aims at. While a frame exists it is the current HUD frame.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <memory>
#include <string>

#include "ZeveDed/HUD/HudCameraCursors.h"
#include "ZeveDed/HUD/HudRadarSet.h"
#include "ZeveDed/HUD/HudWaypointMarker.h"
#include "ZeveDed/Shell/HUDWidgetEventHandler.h"

namespace qlr {
class Entity;
class FrameWidget;
class ImageWidget;
class IWidgetManager;
class SimpleProgressBarWidget;
class TextWidget;
} // namespace qlr

class HudMarkerHost;
class HudServices;
class HudTargetMarker;
class HudView;
class HudWaypointServices;

class HudFrame : public HUDWidgetEventHandler {
public:
    static constexpr const char* LAYOUT = "gui/layouts/hud_frame.layout";
    enum Marker { MARKER_CUSTOM, MARKER_PATH, MARKER_TARGET, MARKER_MEASURING, MARKER_COUNT };
    static constexpr std::uint32_t UPGRADED_COLOUR = 0xFFA1E8F5u;
    static constexpr std::uint32_t MISSING_UPGRADE_COLOUR = 0xFFFF0000u;
    // Terrain bits of the island classes: icelands, volcanic, marshes; the
    // Roridu's upgrades in the upper byte, the Rizir's in the lower.
    static constexpr unsigned TERRAIN_ICELANDS = 0x10100, TERRAIN_VOLCANIC = 0x20200, TERRAIN_MARSHES = 0x40400;

    // Services may be null (no game).
    HudFrame(qlr::IWidgetManager* widgets, HudServices* services);
    ~HudFrame() override;

    static HudFrame* GetCurrent();

    bool Load() override { return true; }
    // Drops the widgets.
    void Clear() override;
    void Update(float timeSlice) override;
    void Show(bool visible) override;
    void Save(qlr::SerializeOutputAdapter& out) override;
    void LoadState(qlr::SerializeInputAdapter& in) override;
    // The frame's record; false (the frame left as it was) when it does
    // not read.
    bool ReadState(qlr::SerializeInputAdapter& in);
    // False when the layout does not load.
    bool LoadLayout(const char* path);

    // The custom marker follows the frame's visibility, the path marker
    // the argument.
    void SetWaypointVisibility(bool pathVisible);
    void StartAction(const char* name);
    void SetActionProgress(float value);
    void StopAction();
    // Each request keeps the warning up 1.5 s longer while less than that
    // is left.
    void ShowAttackWarning();
    void HideAttackWarning();
    void ShowCruiseMissile(bool show);
    void StartLockPulse();
    void StopLockPulse();
    void RefreshTexts();
    // Recomputed on every show.
    void RefreshUpgradeIndicator();
    // The current sight at the screen centre.
    void CentreAim(float depth);
    // The sight's secondary image towards the target's HUD point (none:
    // back to the centre); assist 0 keeps it centred.
    void AimAt(qlr::Entity* target, float assist, float timeSlice, float depth);

    bool IsShown() const { return m_shown; }
    float GetBlinkValue() const { return m_blinkValue; }
    float GetBlinkPhase() const { return m_blinkPhase; }
    void SetBlinkPhase(float phase) { m_blinkPhase = phase; }
    float GetLockPulse() const { return m_lockPulse; }
    bool IsLockPulseRunning() const { return m_lockPulseRunning; }
    float GetAttackWarningTimer() const { return m_attackTimer; }
    bool IsAttackWarningOn() const { return m_attackOn; }
    bool IsActionActive() const { return m_actionActive; }
    const std::string& GetActionName() const { return m_actionName; }
    bool IsCruiseMissileShown() const { return m_cruiseShown; }
    bool IsOverlayEnabled() const { return m_overlayEnabled; }
    void SetOverlayEnabled(bool enabled) { m_overlayEnabled = enabled; }
    HudWaypointMarker& GetMarker(Marker marker) { return m_markers[marker]; }
    HudCameraCursors* GetCursors() const { return m_cursors.get(); }
    float GetAimBlend() const { return m_aimBlend; }
    bool IsAimOffCentre() const { return m_aimOffCentre; }
    const qlr::Vector3& GetAimPoint() const { return m_aimPoint; }
    // The camera and game the waypoint markers project through; with a
    // view, each update refreshes the active custom, target and measuring
    // markers.
    void SetMarkerContext(const HudView* view, HudWaypointServices* services);
    // The markers that follow the player's lock-on target and selected
    // unit; they make their images through the host.
    void SetMarkerHost(HudMarkerHost* host);
    HudTargetMarker& GetLockMarker() { return *m_lockMarker; }
    HudTargetMarker& GetSelectionMarker() { return *m_selectionMarker; }
    // Every waypoint marker that points at the entity is cleared.
    void OnEntityDeleted(const qlr::Entity* entity);

    // The radar icons, damage indicator, marker overlay and radar.
    HudRadarSet& GetRadarSet() { return m_radarSet; }

    qlr::ImageWidget* GetRadarGround() const { return m_radarGround; }
    qlr::Widget* GetRadar() const { return m_radar; }
    qlr::Widget* GetCurrentObjective() const { return m_currentObjective; }
    qlr::ImageWidget* GetUpgradeIndicator() const { return m_upgradeIndicator; }
    // The image the indicator shows; empty while hidden.
    const std::string& GetUpgradeIcon() const { return m_upgradeIcon; }
    qlr::TextWidget* GetCruiseMissileCounter() const { return m_cruiseCounter; }
    qlr::TextWidget* GetAttackWarningText() const { return m_attackText; }

private:
    void UpdateLockPulse(float t);
    void UpdateBlink(float t);
    void UpdateAttackWarning(float t);
    void UpdateCruiseMissile();
    void SetCaption(const char* name, const char* key);

    qlr::IWidgetManager* m_widgets;
    HudServices* m_services;
    bool m_shown = false;
    bool m_actionActive = false;
    qlr::ImageWidget* m_radarGround = nullptr;
    qlr::Widget* m_radar = nullptr;
    qlr::Widget* m_currentObjective = nullptr;
    std::array<HudWaypointMarker, MARKER_COUNT> m_markers{};
    const HudView* m_markerView = nullptr;
    std::unique_ptr<HudTargetMarker> m_lockMarker;
    std::unique_ptr<HudTargetMarker> m_selectionMarker;
    HudRadarSet m_radarSet;
    qlr::SimpleProgressBarWidget* m_actionProgress = nullptr;
    qlr::TextWidget* m_actionText = nullptr;
    qlr::TextWidget* m_actionInfo = nullptr;
    std::string m_actionName;
    qlr::ImageWidget* m_upgradeIndicator = nullptr;
    std::string m_upgradeIcon;
    float m_blinkPhase = 0.0f;
    float m_blinkValue = 1.0f;
    float m_attackTimer = 0.0f;
    float m_attackPhase = 0.0f;
    bool m_attackOn = false;
    bool m_cruiseShown = false;
    qlr::FrameWidget* m_attackWarning = nullptr;
    qlr::TextWidget* m_attackText = nullptr;
    qlr::FrameWidget* m_cruiseMissile = nullptr;
    qlr::TextWidget* m_cruiseCounter = nullptr;
    float m_lockPulse = 1.0f;
    bool m_lockPulseRunning = false;
    bool m_overlayEnabled = true;
    std::unique_ptr<HudCameraCursors> m_cursors;
    // The aim cursor: what it aims at (never dereferenced), its points and
    // how far the sight has glided from the far point onto the target.
    const qlr::Entity* m_aimTarget = nullptr;
    qlr::Vector3 m_aimPoint{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_farPoint{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_targetPoint{0.0f, 0.0f, 0.0f};
    float m_aimBlend = 0.0f;
    bool m_aimOffCentre = false;
};
