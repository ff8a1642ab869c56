#include "ZeveDed/HUD/HudScreen.h"

#include <chrono>
#include <cmath>

#include "ZeveDed/HUD/HudServices.h"
#include "ZeveDed/Strategy/UnitReadout.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "widgets/qlr_iwidgetmanager.h"

namespace {

unsigned SerialOf(const qlr::Entity* entity)
{
    return entity ? entity->GetSerial() : 0u;
}

float WrapHudDegrees(float angle)
{
    float wrapped = std::fmod(angle, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    return wrapped;
}

} // namespace

HudScreen::HudScreen(qlr::IWidgetManager* widgets, HudServices* services, PanelMaker makePanel)
    : HUDWidgetEventHandler(ID_HUD), m_widgets(widgets), m_services(services), m_makePanel(makePanel)
{
}

HudScreen::~HudScreen()
{
    if (m_steps) {
        qlr::LogSeamF(0, "HUD: %u frames updated, %u widgets drawn in the last", m_steps, m_widgetsDrawn);
        qlr::LogSeamF(0, "HUD: step %.4f ms mean over %u frames", GetStepMeanMs(), m_steps);
    }
    Clear();
}

bool HudScreen::Load()
{
    std::vector<const CCameraHudTemplate*> records;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    if (const CCameraHudTemplateList* list = store ? store->GetCameraHudList() : nullptr) {
        for (const CCameraHudTemplate* record : list->GetRecords())
            records.push_back(record);
    }
    return LoadFrom(records);
}

bool HudScreen::LoadFrom(const std::vector<const CCameraHudTemplate*>& records)
{
    Clear();
    for (const CCameraHudTemplate* record : records) {
        if (!record)
            continue;
        std::unique_ptr<UnitStatusPanel> panel(m_makePanel ? m_makePanel(m_widgets, m_services)
                                                         : new UnitStatusPanel(m_widgets, m_services));
        panel->LoadFromTemplate(*record);
        m_panels.push_back(std::move(panel));
    }
    m_frame = std::make_unique<HudFrame>(m_widgets, m_services);
    const bool frameLoaded = m_frame->LoadLayout(HudFrame::LAYOUT);
    int loaded = 0;
    for (const std::unique_ptr<UnitStatusPanel>& panel : m_panels)
        loaded += panel->IsLoaded() ? 1 : 0;
    qlr::LogSeamF(0, "HUD: %d panels from the CameraHud records (%d with their layout), frame %s",
                  static_cast<int>(m_panels.size()), loaded, frameLoaded ? "loaded" : "without its layout");
    SelectPanel(-1);
    return true;
}

void HudScreen::Clear()
{
    m_panels.clear();
    m_current = nullptr;
    m_frame.reset();
}

void HudScreen::SelectPanel(int id)
{
    if (m_current) {
        m_current->Show(false);
        m_current = nullptr;
    }
    for (const std::unique_ptr<UnitStatusPanel>& panel : m_panels) {
        if (panel->HasTemplateId(id))
            m_current = panel.get();
    }
    if (!m_current && m_frame) {
        m_frame->Show(false);
        m_frame->SetWaypointVisibility(false);
    }
    bool pathVisible;
    if (m_current) {
        m_current->Show(m_enabled && !m_suppressed);
        pathVisible = m_enabled && !m_current->IsCameraSix();
        qlr::Entity* unit = m_services ? m_services->GetCurrentUnit() : nullptr;
        qlr::LogSeamF(0, "HUD: panel %d selected for %s", id,
                      unit && m_services ? m_services->DescribeUnit(unit) : "no unit");
    } else {
        pathVisible = m_services && m_services->IsCurrentCameraFree();
        qlr::Entity* unit = m_services ? m_services->GetCurrentUnit() : nullptr;
        if (unit)
            qlr::LogSeamF(0, "HUD: no panel (camera HUD id %d) for %s", id, m_services->DescribeUnit(unit));
    }
    if (m_frame)
        m_frame->SetWaypointVisibility(pathVisible);
    UpdateSuppression(false);
    if (m_enabled && m_frame)
        m_frame->Show(m_current && !m_suppressed);
    m_currentUnit = qlr::EntityRef();
    m_announcedUnit = 0;
    // Each panel selected tells its readouts from its own first frame.
    m_panelSteps = 0;
    m_nextStatusLog = 1;
}

void HudScreen::UpdateSuppression(bool force)
{
    const bool suppressed = m_services && (m_services->IsMapShown() || m_services->GetLiveFeedState() > 2);
    if (!force && suppressed == m_suppressed)
        return;
    SetSuppressed(suppressed);
}

void HudScreen::SetSuppressed(bool suppressed)
{
    const bool shown = m_enabled && !suppressed;
    if (m_current)
        m_current->Show(shown);
    if (m_frame)
        m_frame->Show(shown);
    m_suppressed = suppressed;
}

void HudScreen::Update(float timeSlice)
{
    const auto start = std::chrono::steady_clock::now();
    Step(timeSlice);
    // What the widget pass drew last, the HUD's widgets among them.
    if (m_widgets)
        m_widgetsDrawn = m_widgets->GetWidgetsDrawn();
    m_stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++m_steps;
}

void HudScreen::Step(float timeSlice)
{
    UpdateSuppression(false);
    if (m_frame)
        m_frame->Update(timeSlice);
    if (!m_current || !m_services)
        return;
    UnitReadout* readout = m_services->GetControlledReadout();
    if (!readout)
        return;
    const bool asPercent = m_services->IsAmmunitionInPercent();
    if (readout->TakeChanged()) {
        m_current->SetUnitValues(*readout, asPercent ? readout->GetAmmunitionPercent() : readout->GetAmmunition(),
                                 asPercent);
        qlr::Entity* unit = m_services->GetCurrentUnit();
        if (SerialOf(unit) != m_currentUnit.GetSerial()) {
            m_currentUnit = qlr::EntityRef(unit);
            m_current->SnapIndicators();
        }
        if (m_currentUnit.GetSerial() != m_announcedUnit) {
            m_current->OnUnitChanged(GetCurrentUnit());
            m_announcedUnit = m_currentUnit.GetSerial();
        }
    }
    qlr::Entity* unit = GetCurrentUnit();
    if (unit && readout->HasWeaponChanged()) {
        readout->ClearWeaponChanged();
        m_current->SetWeapon(unit, readout->GetWeaponName(), readout->GetWeaponSlot());
    }
    if (unit && m_current->HasWeaponSlotMarkers())
        m_current->UpdateWeaponSlotLevels(unit);
    m_current->Update(timeSlice);
    // What the panel shows of the player's current object, at the 1st,
    // 10th, 100th ... frame it is fed.
    if (++m_panelSteps == m_nextStatusLog) {
        m_nextStatusLog *= 10;
        const char* weapon = readout->GetWeaponName();
        const qlr::Entity* shown = m_services->GetCurrentUnit();
        qlr::LogSeamF(0, "HUD panel: %s health %d shield %d energy %d speed %d weapon %s (panel %d, frame %u)",
                      shown ? m_services->DescribeUnit(shown) : "no unit",
                      readout->GetHealthPercent(), readout->GetShieldPercent(), readout->GetEnergyPercent(),
                      static_cast<int>(m_motion[0]), weapon && *weapon ? weapon : "none",
                      m_current->GetTemplateId(), m_panelSteps);
    }
}

void HudScreen::SetMotion(const qlr::Vector3& angles, float speed, float second, float secondReference,
                          float elevation, float heat)
{
    if (!m_current)
        return;
    m_motion[0] = speed;
    m_motion[1] = second * 0.03125f;
    m_motion[2] = WrapHudDegrees(angles.x - 90.0f);
    m_motion[3] = WrapHudDegrees(angles.y);
    m_current->SetMotionValues(m_motion[0], m_motion[1], elevation, m_motion[2], m_motion[3], -angles.z,
                               secondReference, heat);
    if (m_frame)
        m_frame->GetRadarSet().GetDamageIndicator().SetHeading(m_motion[2]);
}

void HudScreen::SetNavalValues(qlr::Entity* unit, float leftEngine, float rightEngine, float steering,
                               float collision, float depth)
{
    if (!m_current)
        return;
    m_current->SetNavalValues(leftEngine, rightEngine, steering, collision, depth);
    if (unit && unit->GetSerial() != m_currentUnit.GetSerial()) {
        m_current->SnapNavalIndicators();
        m_currentUnit = qlr::EntityRef(unit);
    }
}

void HudScreen::RefreshCourse()
{
    if (UnitReadout* readout = m_services ? m_services->GetControlledReadout() : nullptr)
        readout->RequestRefresh();
}

void HudScreen::RefreshTexts()
{
    if (UnitReadout* readout = m_services ? m_services->GetControlledReadout() : nullptr)
        readout->RequestRefresh();
    if (m_frame)
        m_frame->RefreshTexts();
    for (const std::unique_ptr<UnitStatusPanel>& panel : m_panels)
        panel->RefreshTexts();
    Update(0.0f);
}

void HudScreen::ResetForNewGame()
{
    if (m_frame) {
        m_frame->GetMarker(HudFrame::MARKER_CUSTOM).Clear();
        m_frame->GetRadarSet().GetOverlay().Clear();
    }
    for (const std::unique_ptr<UnitStatusPanel>& panel : m_panels)
        panel->Reset();
}

void HudScreen::OnEntityRemoved(qlr::Entity* entity)
{
    if (!entity)
        return;
    if (m_frame)
        m_frame->OnEntityDeleted(entity);
    const unsigned serial = entity->GetSerial();
    if (m_currentUnit.GetSerial() == serial)
        m_currentUnit = qlr::EntityRef();
    if (m_announcedUnit == serial)
        m_announcedUnit = 0;
}

void HudScreen::TakeUnit(qlr::Entity* unit)
{
    if (!unit) {
        m_currentUnit = qlr::EntityRef();
        return;
    }
    if (unit->GetSerial() == m_currentUnit.GetSerial())
        return;
    m_currentUnit = qlr::EntityRef(unit);
    if (m_current)
        m_current->SnapIndicators();
}

void HudScreen::RefreshWeapon()
{
    if (UnitReadout* readout = m_services ? m_services->GetControlledReadout() : nullptr)
        readout->RequestRefresh();
}

qlr::Entity* HudScreen::GetCurrentUnit() const
{
    // The game's current unit is live; the one kept is read only while the
    // scripts' registry still holds it.
    qlr::Entity* current = m_services ? m_services->GetCurrentUnit() : nullptr;
    if (!m_currentUnit.GetSerial())
        return nullptr;
    if (current && current->GetSerial() == m_currentUnit.GetSerial())
        return current;
    return m_currentUnit.Get();
}

void HudScreen::SetCursor(int kind, unsigned flags)
{
    if (HudCameraCursors* cursors = m_frame ? m_frame->GetCursors() : nullptr)
        cursors->SetCursor(kind, flags);
}

void HudScreen::SelectCursorSet(int key)
{
    if (HudCameraCursors* cursors = m_frame ? m_frame->GetCursors() : nullptr)
        cursors->SelectSet(key);
}

void HudScreen::Save(qlr::SerializeOutputAdapter& out)
{
    if (m_frame)
        m_frame->Save(out);
}

void HudScreen::LoadState(qlr::SerializeInputAdapter& in)
{
    if (m_frame)
        m_frame->LoadState(in);
}
