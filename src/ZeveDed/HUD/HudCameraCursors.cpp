#include "ZeveDed/HUD/HudCameraCursors.h"

#include "ZeveDed/HUD/HudServices.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

namespace {

qlr::ImageWidget* FindImage(qlr::Widget* root, const std::string& name)
{
    return root && !name.empty() ? qlr::ImageWidget::SafeCast(root->FindAnyWidget(qlr::CStr(name.c_str())))
                                 : nullptr;
}

void ShowImage(qlr::ImageWidget* image, bool show)
{
    if (image)
        image->Show(show);
}

std::uint32_t SightColour(float tint, float opacity)
{
    // White to red by the tint.
    const auto fade = static_cast<std::uint32_t>((1.0f - tint) * 255.0f) & 0xFFu;
    const auto alpha = static_cast<std::uint32_t>(opacity * 255.0f) & 0xFFu;
    return alpha << 24 | 0xFF0000u | fade << 8 | fade;
}

} // namespace

HudCameraCursors::HudCameraCursors(qlr::IWidgetManager* widgets, HudServices* services)
    : m_widgets(widgets), m_services(services)
{
    m_blink.SetBase(0.5f);
}

int HudCameraCursors::ModeSlot(int id)
{
    if (id >= 2 && id <= 12)
        return id - 2;
    return id == 118 ? 11 : -1;
}

float HudCameraCursors::CentreX() const
{
    return m_widgets ? m_widgets->HUnscale(static_cast<float>(m_widgets->GetWidth()) * 0.5f) : 0.0f;
}

float HudCameraCursors::CentreY() const
{
    return m_widgets ? m_widgets->VUnscale(static_cast<float>(m_widgets->GetHeight()) * 0.5f) : 0.0f;
}

void HudCameraCursors::Bind(qlr::Widget* root)
{
    std::vector<const CCameraCursorTemplate*> records;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    if (const CCameraCursorTemplateList* list = store ? store->GetCameraCursorList() : nullptr)
        for (const CCameraCursorTemplate* record : list->GetRecords())
            records.push_back(record);
    BindFrom(root, records);
}

void HudCameraCursors::BindFrom(qlr::Widget* root, const std::vector<const CCameraCursorTemplate*>& records)
{
    m_sets.clear();
    m_currentSet = nullptr;
    m_current = nullptr;
    m_modes.fill(nullptr);
    for (const CCameraCursorTemplate* record : records) {
        if (!record)
            continue;
        qlr::ImageWidget* primary = FindImage(root, record->ElementPrimary);
        qlr::ImageWidget* secondary = FindImage(root, record->ElementSecondary);
        ShowImage(primary, false);
        ShowImage(secondary, false);
        if (!primary)
            qlr::LogSeamF(0, "CameraCursor \"%s\" has undefined element \"%s\"", record->Name.c_str(),
                          record->ElementPrimary.c_str());
        const int id = record->ID;
        const float depth = id == 3 || id == 6 || id == 12 ? NEAR_DEPTH : DEPTH;
        const int slot = ModeSlot(id);
        if (slot < 0)
            m_sets.push_back(HudCursorSet{id, primary, secondary});
        for (qlr::ImageWidget* image : {primary, secondary})
            if (image)
                image->SetPosViewDist(CentreX(), CentreY(), depth, true);
        if (slot >= 0)
            m_modes[static_cast<std::size_t>(slot)] = primary;
    }
    for (qlr::ImageWidget* mode : m_modes)
        ShowImage(mode, false);
    for (const HudCursorSet& set : m_sets)
        ShowSet(set, false);
    m_blink.SetColour(0xFFFF0000u);
}

void HudCameraCursors::ShowSet(const HudCursorSet& set, bool show)
{
    ShowImage(set.primary, show);
    ShowImage(set.secondary, show);
}

void HudCameraCursors::SetCursor(int kind, unsigned flags)
{
    unsigned blink = (flags >> 16) & 0xFFu;
    if (kind == 1 || kind == 4 || kind == 5)
        blink |= 2u;
    m_current = nullptr;
    if (m_kind >= 0 && m_kind < MODE_COUNT)
        ShowImage(m_modes[static_cast<std::size_t>(m_kind)], false);
    else if (m_kind == SET && m_currentSet)
        ShowSet(*m_currentSet, false);
    if (kind >= 0 && kind < MODE_COUNT) {
        m_current = m_modes[static_cast<std::size_t>(kind)];
        ShowImage(m_current, true);
    } else if (kind == SET && m_currentSet) {
        ShowSet(*m_currentSet, true);
        for (qlr::ImageWidget* image : {m_currentSet->primary, m_currentSet->secondary})
            if (image)
                image->SetPosViewDist(CentreX(), CentreY(), FAR_DEPTH, true);
    }
    m_blink.SetRising((blink & 2u) != 0);
    m_blink.SetColourBlink((blink & 1u) != 0);
    if (!m_blink.IsActive() && m_current)
        m_current->SetColor(HudBlink::IDLE_COLOUR);
    m_kind = kind;
}

void HudCameraCursors::SelectSet(int key)
{
    if (m_currentSet && m_currentSet->key == key)
        return;
    m_currentSet = nullptr;
    for (HudCursorSet& set : m_sets) {
        if (set.key == key) {
            m_currentSet = &set;
            ShowSet(set, m_kind == SET);
        } else {
            ShowSet(set, false);
        }
    }
}

void HudCameraCursors::Update(float timeSlice)
{
    if (m_blink.IsActive()) {
        m_blink.Step(timeSlice);
        if (m_current)
            m_current->SetColor(m_blink.GetColour());
    }
    if (!m_services || m_kind != SET)
        return;
    qlr::Entity* unit = m_services->GetCurrentUnit();
    HudServices::UnitState state;
    if (!unit || !m_services->GetUnitState(unit, state))
        return;
    if (state.sightTint == m_lastTint && state.sightOpacity == m_lastOpacity)
        return;
    if (m_currentSet) {
        const std::uint32_t colour = SightColour(state.sightTint, state.sightOpacity);
        for (qlr::ImageWidget* image : {m_currentSet->primary, m_currentSet->secondary})
            if (image)
                image->SetColor(colour);
    }
    m_lastTint = state.sightTint;
    m_lastOpacity = state.sightOpacity;
}

void HudCameraCursors::PlaceSet(float x, float y, float depth)
{
    if (!m_currentSet)
        return;
    if (m_currentSet->primary)
        m_currentSet->primary->SetPosViewDist(CentreX(), CentreY(), depth, true);
    if (m_currentSet->secondary)
        m_currentSet->secondary->SetPosViewDist(x, y, depth, true);
}
