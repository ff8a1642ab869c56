#include "ZeveDed/HUD/UnitStatusPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZeveDed/HUD/HudServices.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "ZeveDed/Strategy/UnitReadout.h"
#include "datalib/DataTemplateStore.h"
#include "widgets/qlr_framewidget.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_simpleprogressbarwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"

namespace {

// Flags of the compass and the ladders: custom texture coordinates; and the
// clip flag the attitude display lets go.
constexpr unsigned kCustomUV = 0x4000000u;
constexpr unsigned kClip = 2u;
// Distances and depths at which the readouts warn, in metres.
constexpr float kCollisionRange = 300.0f;
constexpr float kOrangeBelow = 198.0f;
constexpr float kRedBelow = 99.0f;

template <class Kind> Kind* Find(qlr::Widget* root, const char* name)
{
    return root ? Kind::SafeCast(root->FindAnyWidget(qlr::CStr(name))) : nullptr;
}

void Write(qlr::TextWidget* text, const char* value)
{
    if (text)
        text->SetTextEx(value, nullptr);
}

void WriteNumber(qlr::TextWidget* text, const char* format, int value)
{
    if (!text)
        return;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    text->SetTextEx(buffer, nullptr);
}

void ShowWidget(qlr::Widget* widget, bool show)
{
    if (widget)
        widget->Show(show);
}

// Degrees into -180..180.
float WrapDegrees(float angle)
{
    float wrapped = std::fmod(angle + 180.0f, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    return wrapped - 180.0f;
}

std::uint32_t WarningColour(float value, std::uint32_t normal)
{
    return value < kRedBelow ? UnitStatusPanel::RED : value < kOrangeBelow ? UnitStatusPanel::ORANGE : normal;
}

} // namespace

UnitStatusPanel::UnitStatusPanel(qlr::IWidgetManager* widgets, HudServices* services)
    : HUDWidgetEventHandler(ID_STATUS_PANEL), m_widgets(widgets), m_services(services)
{
    m_pulse.ClearPulse();
}

UnitStatusPanel::~UnitStatusPanel()
{
    Clear();
}

bool UnitStatusPanel::LoadFromTemplate(const CCameraHudTemplate& record)
{
    Clear();
    m_recordId = record.ID;
    m_hasRecord = true;
    m_cameraSix = record.ID == 6;
    qlr::Widget* root = m_widgets ? CreateLayoutFile(m_widgets, record.LayoutFile.c_str(), false) : nullptr;
    if (!root)
        return false;
    m_widgets->AddChild(root);
    root->SetHandler(this);
    m_root = root;
    Bind(root);
    Show(false);
    return true;
}

void UnitStatusPanel::Bind(qlr::Widget* root)
{
    m_compass = Find<qlr::ImageWidget>(root, "Compas");
    m_healthBar = Find<qlr::SimpleProgressBarWidget>(root, "ProgressHealth");
    m_shieldBar = Find<qlr::SimpleProgressBarWidget>(root, "ProgressShield");
    m_energyBar = Find<qlr::SimpleProgressBarWidget>(root, "ProgressEnergy");
    m_heatBar = Find<qlr::SimpleProgressBarWidget>(root, "ProgressOverHeat");
    m_powerBar = Find<qlr::SimpleProgressBarWidget>(root, "EnginePower");
    m_afterburnerBar = Find<qlr::SimpleProgressBarWidget>(root, "ProgressAFB");
    for (qlr::SimpleProgressBarWidget* bar : {m_healthBar, m_shieldBar, m_energyBar, m_heatBar})
        if (bar)
            bar->SetMinMax(0.0f, 100.0f);
    if (m_healthBar)
        m_healthColour = m_healthBar->GetColor();
    if (m_shieldBar)
        m_shieldColour = m_shieldBar->GetColor();
    if (m_energyBar)
        m_energyColour = m_energyBar->GetColor();
    ShowWidget(m_heatBar, false);
    for (qlr::SimpleProgressBarWidget* bar : {m_powerBar, m_afterburnerBar})
        if (bar)
            bar->SetMinMax(0.0f, 1.0f);

    m_vertical = Find<qlr::FrameWidget>(root, "Vertical");
    m_ladderLeft = Find<qlr::ImageWidget>(root, "VerticalLeft");
    m_ladderRight = Find<qlr::ImageWidget>(root, "VerticalRight");
    for (qlr::ImageWidget* image : {m_compass, m_ladderLeft, m_ladderRight})
        if (image)
            image->SetFlags(kCustomUV);
    if (m_vertical)
        m_vertical->ClearFlags(kClip);
    for (qlr::ImageWidget* image : {m_ladderLeft, m_ladderRight})
        if (image)
            image->ClearFlags(kClip);

    m_speedText = Find<qlr::TextWidget>(root, "Spd");
    m_secondText = Find<qlr::TextWidget>(root, "Alt");
    m_elevationText = Find<qlr::TextWidget>(root, "Elv");
    m_headingText = Find<qlr::TextWidget>(root, "Ang");
    m_ammoText = Find<qlr::TextWidget>(root, "Ammo");
    m_healthText = Find<qlr::TextWidget>(root, "Health");
    m_energyText = Find<qlr::TextWidget>(root, "Energy");
    m_weaponText = Find<qlr::TextWidget>(root, "WeaponName");
    m_ammoImage = Find<qlr::ImageWidget>(root, "AmmoImg");
    m_shieldImage = Find<qlr::ImageWidget>(root, "ShieldImg");
    m_collisionText = Find<qlr::TextWidget>(root, "Collision");
    m_depthText = Find<qlr::TextWidget>(root, "Depth");
    m_islandText = Find<qlr::TextWidget>(root, "Island");

    if (qlr::ImageWidget* body = Find<qlr::ImageWidget>(root, "VehicleBody")) {
        m_outline = std::make_unique<VehicleOutline>(body, Find<qlr::ImageWidget>(root, "VehicleTurret"));
        m_outline->Show(false);
    }

    struct Pair {
        const char* frame;
        const char* image;
        bool vertical;
        bool instant;
    };
    static const Pair pairs[INDICATOR_COUNT] = {
        {"VMovePower", "VMovePowerIndicator", true, false},
        {"VMoveEngineLeft", "VMoveEngineLeftIndicator", true, false},
        {"VMoveEngineRight", "VMoveEngineRightIndicator", true, false},
        {"HMoveEngineSteering", "HMoveEngineSteeringIndicator", false, false},
        {"VWeaponAngle", "VWeaponAngleIndicator", true, true},
    };
    for (int i = 0; i < INDICATOR_COUNT; ++i) {
        qlr::FrameWidget* frame = Find<qlr::FrameWidget>(root, pairs[i].frame);
        qlr::ImageWidget* image = Find<qlr::ImageWidget>(root, pairs[i].image);
        if (frame && image)
            m_indicators[i] = std::make_unique<HudIndicator>(frame, image, pairs[i].vertical, pairs[i].instant);
    }

    // The slot row ends at the first number the layout lacks.
    for (int i = 1; i <= WEAPON_SLOTS; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "WeaponVis%02d", i);
        qlr::ImageWidget* image = Find<qlr::ImageWidget>(root, name);
        if (!image)
            break;
        m_markers.push_back(std::make_unique<WeaponSlotMarker>(image));
    }

    if (m_ammoText)
        m_normalColour = m_ammoText->GetColor();
}

void UnitStatusPanel::Clear()
{
    m_markers.clear();
    // What points into the widget tree goes with it.
    m_outline.reset();
    for (std::unique_ptr<HudIndicator>& indicator : m_indicators)
        indicator.reset();
    m_compass = m_ladderLeft = m_ladderRight = m_ammoImage = m_shieldImage = nullptr;
    m_vertical = nullptr;
    m_healthBar = m_shieldBar = m_energyBar = m_heatBar = m_powerBar = m_afterburnerBar = nullptr;
    m_speedText = m_secondText = m_elevationText = m_headingText = nullptr;
    m_ammoText = m_healthText = m_energyText = m_weaponText = nullptr;
    m_collisionText = m_depthText = m_islandText = nullptr;
    if (!m_root)
        return;
    if (m_widgets)
        m_widgets->RemoveChild(m_root);
    m_root->DestroyWithChildren();
    m_root = nullptr;
}

void UnitStatusPanel::RefreshTexts()
{
    static const char* const captions[][2] = {
        {"CaptionPwr", "#hud_throttle"},  {"CaptionAfb", "#hud_afterburner"},
        {"CaptionSpd", "#hud_speed"},     {"CaptionDpt", "#hud_depth"},
        {"CaptionAlt", "#hud_altitude"},  {"CaptionElv", "#hud_elevation"},
        {"CaptionTrb", "#hud_turbo"},     {"CaptionRpm", "#hud_revsperminute"},
        {"CaptionCol", "#hud_collision"},
    };
    for (const auto& caption : captions)
        Write(Find<qlr::TextWidget>(m_root, caption[0]), caption[1]);
}

void UnitStatusPanel::SetUnitValues(const UnitReadout& readout, int ammunition, bool asPercent)
{
    if (m_ammoText) {
        WriteNumber(m_ammoText, asPercent ? "%d%%" : "%d", ammunition);
        m_ammoText->SetColor(readout.IsWeaponReady() ? m_normalColour : RED);
    }
    WriteNumber(m_healthText, "%03d", readout.GetHealthPercent());
    WriteNumber(m_energyText, "%03d", readout.GetEnergyPercent());
    if (m_services)
        m_services->ShowUnitReadouts(readout.GetHealthPercent(), readout.GetEnergyPercent());
    if (m_healthBar)
        m_healthBar->SetCurrent(readout.GetHealthPercent());
    if (m_shieldBar)
        m_shieldBar->SetCurrent(readout.GetShieldPercent());
    if (m_energyBar)
        m_energyBar->SetCurrent(readout.GetEnergyPercent());
    if (m_powerBar)
        m_powerBar->SetCurrent(readout.GetEnginePower());
    if (m_afterburnerBar)
        m_afterburnerBar->SetCurrent(readout.GetAfterburner());
    m_powerTarget = 1.0f - std::clamp(readout.GetEnginePower(), 0.0f, 1.0f);
    if (HudIndicator* power = m_indicators[POWER].get())
        power->SetTarget(m_powerTarget);
}

void UnitStatusPanel::SetMotionValues(float speed, float second, float elevation, float heading, float pitch,
                                      float roll, float secondReference, float heat)
{
    if (heading != m_heading) {
        const float h = heading / 360.0f;
        if (m_compass) {
            const float uv[8] = {0.0f - h, 0.0f, 0.25f - h, 0.0f, 0.25f - h, 1.0f, 0.0f - h, 1.0f};
            m_compass->SetUV(uv);
        }
        const int shown = static_cast<int>(360.0f - heading);
        WriteNumber(m_headingText, "%03d", shown == 360 ? 0 : shown);
        TurnTurret(heading);
        m_heading = heading;
    }
    if (roll != m_roll) {
        if (m_vertical) {
            const qlr::Rect2D& rect = m_vertical->GetRect();
            m_vertical->SetRotation(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, roll);
        }
        m_roll = roll;
    }
    if (pitch != m_pitch) {
        const float p = pitch * 2.0f / 360.0f;
        const float uv[8] = {0.0f, 0.25f + p, 3.0f, 0.25f + p, 3.0f, 0.75f + p, 0.0f, 0.75f + p};
        for (qlr::ImageWidget* ladder : {m_ladderLeft, m_ladderRight})
            if (ladder)
                ladder->SetUV(uv);
        m_pitch = pitch;
    }
    if (speed != m_speed) {
        WriteNumber(m_speedText, "%03d", static_cast<int>(speed));
        m_speed = speed;
    }
    if (second != m_second) {
        if (m_secondText) {
            WriteNumber(m_secondText, "%03d", static_cast<int>(second));
            std::uint32_t colour = m_normalColour;
            if (secondReference > second) {
                if (second < secondReference * 0.33f)
                    colour = RED;
                else if (second < secondReference * 0.66f)
                    colour = ORANGE;
            }
            m_secondText->SetColor(colour);
        }
        m_second = second;
    }
    if (elevation != m_elevation) {
        WriteNumber(m_elevationText, elevation <= -1.0f ? "%04d" : " %03d", static_cast<int>(elevation));
        if (HudIndicator* angle = m_indicators[WEAPON_ANGLE].get())
            angle->SetTarget(1.0f - (std::clamp(elevation, -1.0f, 60.0f) + 1.0f) / 61.0f);
        m_elevation = elevation;
    }
    SetHeat(static_cast<int>(heat * 100.0f));
}

void UnitStatusPanel::TurnTurret(float heading)
{
    if (!m_outline || !m_services)
        return;
    HudServices::UnitState state;
    qlr::Entity* unit = m_services->GetCurrentUnit();
    if (!unit || !m_services->GetUnitState(unit, state))
        return;
    m_outline->SetTurretAngle(WrapDegrees(state.heading - (heading + 90.0f)));
}

void UnitStatusPanel::SetHeat(int percent)
{
    const bool visible = percent > 0 && m_visible;
    if (!m_heatBar)
        return;
    if (visible != m_heatShown) {
        m_heatBar->Show(visible);
        m_heatShown = visible;
    }
    if (!visible)
        return;
    const float x = static_cast<float>(percent) * 0.01f;
    std::uint32_t colour = m_normalColour;
    if (x > 0.5f) {
        const auto d = static_cast<std::uint32_t>(static_cast<int>((1.0f - x) * 2.0f * 255.0f)) & 0xFFu;
        colour = (colour & 0xFFFF0000u) | (d << 8) | d;
    }
    m_heatBar->SetColor(colour);
    m_heatBar->SetCurrent(static_cast<float>(static_cast<int>(x * 100.0f)));
}

void UnitStatusPanel::SetNavalValues(float leftEngine, float rightEngine, float steering, float collision,
                                     float depth)
{
    if (collision != m_collision) {
        if (m_collisionText) {
            const bool near = kCollisionRange > collision;
            if (near)
                WriteNumber(m_collisionText, "%03d m", static_cast<int>(collision));
            else
                Write(m_collisionText, "---");
            m_collisionText->SetColor(near ? WarningColour(collision, m_normalColour) : m_normalColour);
        }
        m_collision = collision;
    }
    if (depth != m_depth) {
        if (m_depthText) {
            WriteNumber(m_depthText, "%03d m", static_cast<int>(depth));
            m_depthText->SetColor(WarningColour(depth, m_normalColour));
        }
        m_depth = depth;
    }
    if (m_services) {
        const int island = m_services->GetCurrentIslandIndex();
        if (island != m_lastIsland) {
            const char* name = m_services->GetIslandName(island);
            Write(m_islandText, name ? name : "");
            m_lastIsland = island;
        }
    }
    const float targets[3] = {leftEngine, rightEngine, steering};
    float* last[3] = {&m_leftEngine, &m_rightEngine, &m_steering};
    for (int i = 0; i < 3; ++i) {
        if (targets[i] == *last[i])
            continue;
        if (HudIndicator* indicator = m_indicators[ENGINE_LEFT + i].get())
            indicator->SetTarget(targets[i]);
        *last[i] = targets[i];
    }
}

void UnitStatusPanel::SetWeapon(qlr::Entity* unit, const char* name, int selectedSlot)
{
    if (m_weaponText) {
        m_weaponText->Show(name != nullptr);
        if (name)
            Write(m_weaponText, name);
    }
    ShowWidget(m_ammoText, name != nullptr);
    ShowWidget(m_ammoImage, name != nullptr);
    if (!m_markers.empty())
        MarkWeaponSlots(unit, selectedSlot);
}

void UnitStatusPanel::MarkWeaponSlots(qlr::Entity* unit, int selectedSlot)
{
    std::vector<HudServices::WeaponSlot> weapons;
    if (!m_services || !unit || !m_services->GetWeaponSlots(unit, weapons))
        return;
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        const int slot = static_cast<int>(i);
        const bool present = std::any_of(weapons.begin(), weapons.end(),
                                         [slot](const HudServices::WeaponSlot& w) { return w.slot == slot; });
        m_markers[i]->SetPresent(present);
        m_markers[i]->SetSelected(slot == selectedSlot);
    }
}

void UnitStatusPanel::UpdateWeaponSlotLevels(qlr::Entity* unit)
{
    std::vector<HudServices::WeaponSlot> weapons;
    if (m_services && unit)
        m_services->GetWeaponSlots(unit, weapons);
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        const int slot = static_cast<int>(i);
        const auto found = std::find_if(weapons.begin(), weapons.end(),
                                        [slot](const HudServices::WeaponSlot& w) { return w.slot == slot; });
        m_markers[i]->SetLevel(found != weapons.end() ? found->level : 1.0f);
    }
}

void UnitStatusPanel::OnUnitChanged(qlr::Entity* unit)
{
    HudServices::UnitState state;
    const bool shielded = unit && m_services && m_services->GetUnitState(unit, state) && state.hasShield;
    ShowWidget(m_shieldBar, shielded);
    ShowWidget(m_shieldImage, shielded);
    SnapIndicators();
}

void UnitStatusPanel::SnapIndicators()
{
    for (Indicator which : {POWER, WEAPON_ANGLE})
        if (HudIndicator* indicator = m_indicators[which].get())
            indicator->Snap(indicator->GetTarget());
}

void UnitStatusPanel::SnapNavalIndicators()
{
    for (Indicator which : {ENGINE_LEFT, ENGINE_RIGHT, STEERING})
        if (HudIndicator* indicator = m_indicators[which].get())
            indicator->Snap(indicator->GetTarget());
}

void UnitStatusPanel::Update(float timeSlice)
{
    for (std::unique_ptr<HudIndicator>& indicator : m_indicators)
        if (indicator)
            indicator->Update(timeSlice);

    bool energyLow = false, healthLow = false;
    HudServices::UnitState state;
    qlr::Entity* unit = m_services ? m_services->GetCurrentUnit() : nullptr;
    if (unit && m_services->GetUnitState(unit, state)) {
        energyLow = m_energyBar && state.energyThreshold >= state.energy;
        healthLow = m_healthBar && state.health <= 0.33f;
    }
    float alpha = 0.0f;
    if (energyLow || healthLow) {
        if (!m_pulse.IsActive())
            m_pulse.StartPulse(16.0f, 2.0f, -1, true);
        alpha = m_pulse.AdvancePulse(timeSlice);
    }
    const auto warning = (static_cast<std::uint32_t>(alpha * 255.0f) << 24) | 0xFF0000u;
    if (m_energyBar)
        m_energyBar->SetColor(energyLow ? warning : m_energyColour);
    if (m_healthBar)
        m_healthBar->SetColor(healthLow ? warning : m_healthColour);
}

void UnitStatusPanel::Show(bool visible)
{
    HUDWidgetEventHandler::Show(visible);
    ShowWidget(m_root, visible);
    ShowWidget(m_heatBar, false);
    if (m_outline)
        m_outline->Show(visible);
    m_visible = visible;
    // The bar was hidden just now, so it counts as hidden whichever way the
    // panel went: the next heat shows it again.
    m_heatShown = false;
    if (visible)
        m_pulse.ResetPulse();
}
