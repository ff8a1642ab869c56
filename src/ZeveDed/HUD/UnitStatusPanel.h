// The status panel of the controlled unit, one per CameraHud record: the
// record's layout (hidden until the HUD selects the panel) with whichever
// of its named readouts the layout has: compass strip and heading, pitch
// ladder and roll, speed, second readout and elevation, health, shield,
// energy and heat bars, engine power and afterburner, the sliding
// indicators of throttle, engines, steering and weapon angle, the weapon
// with its ammunition and slot row, collision distance and depth, the
// island's name and the vehicle's outline. Every widget is optional; a
// value is redrawn only when it changed. The HUD object feeds it through
// the setters below (they are virtual so that the HUD's own tests can keep
// what it is handed).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/HUD/HudIndicator.h"
#include "ZeveDed/HUD/VehicleOutline.h"
#include "ZeveDed/HUD/WeaponSlotMarker.h"
#include "ZeveDed/Shell/HUDWidgetEventHandler.h"
#include "ZeveDed/StrategyMap/PulseTimer.h"

namespace qlr {
class Entity;
class FrameWidget;
class ImageWidget;
class IWidgetManager;
class SimpleProgressBarWidget;
class TextWidget;
} // namespace qlr

struct CCameraHudTemplate;
class HudServices;
class UnitReadout;

class UnitStatusPanel : public HUDWidgetEventHandler {
public:
    static constexpr std::uint32_t RED = 0xFFFF0000u;
    static constexpr std::uint32_t ORANGE = 0xFFFF7F00u;
    static constexpr int WEAPON_SLOTS = 7;
    enum Indicator { POWER, ENGINE_LEFT, ENGINE_RIGHT, STEERING, WEAPON_ANGLE, INDICATOR_COUNT };

    // Services may be null (no game): the panel then formats what it is
    // handed and reads nothing of a unit.
    UnitStatusPanel(qlr::IWidgetManager* widgets, HudServices* services);
    ~UnitStatusPanel() override;

    bool Load() override { return true; }
    // Remembers the record, then builds the panel from its layout; false
    // when the layout does not load (the panel keeps the record and no
    // widgets).
    bool LoadFromTemplate(const CCameraHudTemplate& record);
    bool HasTemplateId(int id) const { return m_hasRecord && m_recordId == id; }
    int GetTemplateId() const { return m_hasRecord ? m_recordId : -1; }
    bool IsCameraSix() const { return m_cameraSix; }
    // The slot markers go, then the root with its children.
    void Clear() override;
    void Update(float timeSlice) override;
    void Show(bool visible) override;

    virtual void SetUnitValues(const UnitReadout& readout, int ammunition, bool asPercent);
    // Angles in degrees; heat 0..1.
    virtual void SetMotionValues(float speed, float second, float elevation, float heading, float pitch,
                                 float roll, float secondReference, float heat);
    virtual void SetNavalValues(float leftEngine, float rightEngine, float steering, float collision, float depth);
    // Name null: no weapon.
    virtual void SetWeapon(qlr::Entity* unit, const char* name, int selectedSlot);
    bool HasWeaponSlotMarkers() const { return !m_markers.empty(); }
    void MarkWeaponSlots(qlr::Entity* unit, int selectedSlot);
    virtual void UpdateWeaponSlotLevels(qlr::Entity* unit);
    virtual void OnUnitChanged(qlr::Entity* unit);
    // The power and weapon-angle indicators at their targets at once.
    virtual void SnapIndicators();
    // The engines and steering at their targets at once.
    virtual void SnapNavalIndicators();
    // The fixed captions' localisation keys.
    virtual void RefreshTexts();
    // A new game: the panel keeps nothing of the last.
    void Reset() {}

    HudIndicator* GetIndicator(Indicator which) const { return m_indicators[which].get(); }
    int GetWeaponSlotMarkerCount() const { return static_cast<int>(m_markers.size()); }
    WeaponSlotMarker* GetWeaponSlotMarker(int i) const { return m_markers[static_cast<std::size_t>(i)].get(); }
    VehicleOutline* GetVehicleOutline() const { return m_outline.get(); }
    bool IsHeatBarShown() const { return m_heatShown; }
    std::uint32_t GetNormalColour() const { return m_normalColour; }
    const PulseTimer& GetWarningPulse() const { return m_pulse; }

private:
    void SetHeat(int percent);
    void TurnTurret(float heading);
    void Bind(qlr::Widget* root);

    qlr::IWidgetManager* m_widgets;
    HudServices* m_services;
    int m_recordId = -1;
    bool m_hasRecord = false;

    float m_speed = 0.0f, m_second = 0.0f, m_elevation = 0.0f, m_heading = 0.0f, m_pitch = 0.0f, m_roll = 0.0f;
    float m_powerTarget = 0.0f, m_leftEngine = 0.0f, m_rightEngine = 0.0f, m_steering = 0.0f;
    float m_collision = 0.0f, m_depth = 0.0f;
    bool m_visible = false;
    bool m_heatShown = false;
    PulseTimer m_pulse;
    bool m_cameraSix = false;
    std::uint32_t m_normalColour = 0xFFFFFFFFu;
    std::uint32_t m_energyColour = 0xFFFFFFFFu;
    std::uint32_t m_healthColour = 0xFFFFFFFFu;
    std::uint32_t m_shieldColour = 0xFFFFFFFFu;
    int m_lastIsland = -1;

    qlr::ImageWidget* m_compass = nullptr;
    qlr::FrameWidget* m_vertical = nullptr;
    qlr::ImageWidget* m_ladderLeft = nullptr;
    qlr::ImageWidget* m_ladderRight = nullptr;
    qlr::SimpleProgressBarWidget* m_healthBar = nullptr;
    qlr::SimpleProgressBarWidget* m_shieldBar = nullptr;
    qlr::SimpleProgressBarWidget* m_energyBar = nullptr;
    qlr::SimpleProgressBarWidget* m_heatBar = nullptr;
    qlr::SimpleProgressBarWidget* m_powerBar = nullptr;
    qlr::SimpleProgressBarWidget* m_afterburnerBar = nullptr;
    qlr::TextWidget* m_speedText = nullptr;
    qlr::TextWidget* m_secondText = nullptr;
    qlr::TextWidget* m_elevationText = nullptr;
    qlr::TextWidget* m_headingText = nullptr;
    qlr::ImageWidget* m_ammoImage = nullptr;
    qlr::ImageWidget* m_shieldImage = nullptr;
    qlr::TextWidget* m_ammoText = nullptr;
    qlr::TextWidget* m_healthText = nullptr;
    qlr::TextWidget* m_energyText = nullptr;
    qlr::TextWidget* m_weaponText = nullptr;
    qlr::TextWidget* m_collisionText = nullptr;
    qlr::TextWidget* m_depthText = nullptr;
    qlr::TextWidget* m_islandText = nullptr;

    std::unique_ptr<VehicleOutline> m_outline;
    std::vector<std::unique_ptr<WeaponSlotMarker>> m_markers;
    std::unique_ptr<HudIndicator> m_indicators[INDICATOR_COUNT];
};
