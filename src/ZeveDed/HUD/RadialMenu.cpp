#include "ZeveDed/HUD/RadialMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZeveDed/HUD/RadialMenuServices.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"

namespace {

struct OrderRow {
    const char* label;
    int teleOrder;
    const char* event;
};

// By order number, 1 to 10.
constexpr OrderRow kOrders[] = {
    {"#radial_action_move", 1, "radmnu_move"},         {"#radial_action_attack", 2, "radmnu_attack"},
    {"#radial_action_assist", 5, "radmnu_assist"},     {"#radial_action_emergency", 6, "radmnu_emergency"},
    {"#radial_action_dock", 3, "radmnu_dock"},         {"#radial_action_undock", 4, "radmnu_undock"},
    {"#radial_action_offense", 7, "radmnu_offense"},   {"#radial_action_defense", 8, "radmnu_defense"},
    {"#radial_action_hold", 9, "radmnu_hold"},         {"#radial_action_continue", 10, "radmnu_continue"},
};

const OrderRow* FindOrder(int order)
{
    return order >= 1 && order <= 10 ? &kOrders[order - 1] : nullptr;
}

struct SectorRow {
    int order;
    const char* background;
    const char* icon;
};

// The images' names without "set:..." and without the focused form's
// "Focus".
void SectorLayout(int sector, int attackVariant, int holdVariant, SectorRow& row)
{
    static constexpr SectorRow rows[RadialMenu::SECTORS] = {
        {RadialMenu::ORDER_MOVE, "Radialmenu1", "Icon40Move"},
        {RadialMenu::ORDER_ASSIST, "Radialmenu2", "Icon40Assist"},
        {RadialMenu::ORDER_UNDOCK_ALL, "Radialmenu3", "Icon40UndockAll"},
        {RadialMenu::ORDER_OFFENSIVE, "Radialmenu2", "Icon40Offensive"},
        {RadialMenu::ORDER_HOLD, "Radialmenu1", "Icon40Hold"},
        {RadialMenu::ORDER_DEFENSIVE, "Radialmenu2", "Icon40Defensive"},
        {RadialMenu::ORDER_DOCK_ALL, "Radialmenu3", "Icon40DockAll"},
        {RadialMenu::ORDER_EMERGENCY, "Radialmenu2", "Icon40Emergency"},
    };
    row = rows[sector];
    if (sector == 0 && attackVariant == 2)
        row = {RadialMenu::ORDER_ATTACK, "Radialmenu1", "Icon40Attack"};
    if (sector == 4 && holdVariant == 4)
        row = {RadialMenu::ORDER_CONTINUE, "Radialmenu1", "Icon40Move"};
}

void SetPanelAlpha(qlr::Widget* panel, float alpha)
{
    if (panel)
        panel->SetColor((unsigned(std::clamp(alpha, 0.0f, 255.0f)) << 24) | 0xFFFFFFu);
}

} // namespace

RadialMenu::RadialMenu(qlr::IWidgetManager* widgets, RadialMenuServices* services)
    : ScreenHandler(KIND), m_widgets(widgets), m_services(services)
{
}

RadialMenu::~RadialMenu()
{
    Clear();
}

const char* RadialMenu::OrderLabel(int order)
{
    const OrderRow* row = FindOrder(order);
    return row ? row->label : "";
}

bool RadialMenu::Load()
{
    Clear();
    qlr::Widget* root = AttachLayoutFile(m_widgets, LAYOUT, this);
    if (!root)
        return false;
    m_root = root;
    m_centre = qlr::Vector2(0.0f, 0.0f);
    for (int i = 0; i < SECTORS; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "QBackground%d", i + 1);
        auto* background = qlr::ImageWidget::SafeCast(root->FindAnyWidget(qlr::CStr(name)));
        std::snprintf(name, sizeof name, "QIcon%d", i + 1);
        auto* icon = qlr::ImageWidget::SafeCast(root->FindAnyWidget(qlr::CStr(name)));
        auto sector = std::make_unique<RadialSector>(background, icon);
        sector->RememberPosition();
        m_centre.x += sector->home.x / float(SECTORS);
        m_centre.y += sector->home.y / float(SECTORS);
        m_sectors[static_cast<std::size_t>(i)] = std::move(sector);
    }
    m_descriptionPanel = root->FindAnyWidget(qlr::CStr("QDescriptionPanel"));
    m_descriptionText = qlr::TextWidget::SafeCast(root->FindAnyWidget(qlr::CStr("QDescriptionText")));
    m_unitPanel = root->FindAnyWidget(qlr::CStr("QUnitPanel"));
    m_unitText = qlr::TextWidget::SafeCast(root->FindAnyWidget(qlr::CStr("QUnitText")));
    ShowPanels(false);
    m_attackVariant = 0;
    m_holdVariant = 0;
    SetVisible(false);
    return true;
}

void RadialMenu::Clear()
{
    for (auto& sector : m_sectors)
        sector.reset();
    m_descriptionPanel = m_unitPanel = nullptr;
    m_descriptionText = m_unitText = nullptr;
    if (m_root) {
        if (!m_root->GetParent() && m_widgets)
            m_widgets->RemoveChild(m_root);
        m_root->DestroyWithChildren();
        m_root = nullptr;
    }
    m_selected = NO_SECTOR;
    m_closing = false;
    m_open = false;
    ScreenHandler::Clear();
}

void RadialMenu::ShowPanels(bool show)
{
    for (qlr::Widget* panel : {m_descriptionPanel, m_unitPanel}) {
        if (panel)
            panel->Show(show);
    }
}

void RadialMenu::Show(bool visible)
{
    ScreenHandler::SetVisible(visible);
    for (auto& sector : m_sectors) {
        if (sector)
            sector->Show(visible);
    }
    if (!visible && m_services)
        m_services->ClearHighlight();
}

void RadialMenu::ConfigureSectors(int attackVariant, int holdVariant)
{
    if (attackVariant == m_attackVariant && holdVariant == m_holdVariant)
        return;
    m_attackVariant = attackVariant;
    m_holdVariant = holdVariant;
    for (int i = 0; i < SECTORS; ++i) {
        SectorRow row;
        SectorLayout(i, attackVariant, holdVariant, row);
        const std::string back = std::string("set:vh_hud image:") + row.background;
        const std::string icon = std::string("set:vhgui_quellar image:") + row.icon;
        m_sectors[static_cast<std::size_t>(i)]->SetOrder(row.order, back.c_str(), (back + "Focus").c_str(),
                                                         icon.c_str(), (icon + "Focus").c_str());
    }
}

void RadialMenu::EnableSectors()
{
    const RadialMenuServices& s = *m_services;
    const bool f = s.CanFollowersTakeOrders();
    const bool hold = m_sectors[4]->order == ORDER_HOLD ? s.CanHold() : s.CanContinue();
    const bool enabled[SECTORS] = {f && s.IsActionViewShown(), f && s.CanAssist(), s.CanFollowersUndock(), f,
                                   hold, f, s.CanFollowersDock(), f && s.CanEmergency()};
    for (int i = 0; i < SECTORS; ++i)
        m_sectors[static_cast<std::size_t>(i)]->enabled = enabled[i];
}

void RadialMenu::SetVisible(bool visible)
{
    if (!m_root || !m_services) {
        ScreenHandler::SetVisible(visible);
        return;
    }
    if (visible) {
        const bool target = m_services->ChooseAttackTarget();
        ConfigureSectors(target ? 2 : 1, m_services->AreFollowersHolding() ? 4 : 3);
        EnableSectors();
        for (auto& sector : m_sectors)
            sector->Reset();
        Show(true);
        m_services->RaiseGameEvent("radmnu_shown");
        m_descriptionAlpha = m_unitAlpha = 0.0f;
        SetPanelAlpha(m_descriptionPanel, 0.0f);
        SetPanelAlpha(m_unitPanel, 0.0f);
        m_closing = false;
    } else {
        m_services->ClearOrderMarker();
    }
    m_open = visible;
    if (m_selected >= 0 && m_selected < SECTORS) {
        for (int i = 0; i < SECTORS; ++i) {
            RadialSector& sector = *m_sectors[static_cast<std::size_t>(i)];
            if (i == m_selected)
                sector.fade = 1.0f;
            else
                sector.Show(false);
        }
        m_closing = true;
        Execute();
    } else if (!visible && !m_closing) {
        Show(false);
    }
    m_services->RefreshSelection();
    m_selected = NO_SECTOR;
}

void RadialMenu::SelectSector(int sector)
{
    if (sector == m_selected || !m_root || !m_services)
        return;
    if (m_selected >= 0 && m_selected < SECTORS) {
        m_sectors[static_cast<std::size_t>(m_selected)]->SetFocus(false);
        ShowPanels(false);
        m_services->ClearHighlight();
    }
    const bool isSector = sector >= 0 && sector < SECTORS;
    if (isSector) {
        RadialSector& s = *m_sectors[static_cast<std::size_t>(sector)];
        s.SetFocus(true);
        if (m_descriptionText)
            m_descriptionText->SetText(OrderLabel(s.order));
        if (m_descriptionPanel)
            m_descriptionPanel->Show(true);
    }
    if (!isSector) {
        m_services->ClearHighlight();
        m_services->ClearOrderMarker();
    } else if (m_sectors[static_cast<std::size_t>(sector)]->enabled) {
        Order(m_sectors[static_cast<std::size_t>(sector)]->order, false);
    }
    // The numbers of the records that pass, each after a blank but the
    // one in the first place.
    m_unitList.clear();
    const std::vector<int> numbers = m_services->GetFollowerNumbers();
    char text[32];
    for (std::size_t position = 0; position < numbers.size(); ++position) {
        if (numbers[position] <= 0)
            continue;
        std::snprintf(text, sizeof text, position == 0 ? "%d" : " %d", numbers[position]);
        m_unitList += text;
    }
    if (!m_unitList.empty() && sector == 1) {
        std::snprintf(text, sizeof text, " -> %d", m_services->GetEffectiveUnitNumber());
        m_unitList += text;
    }
    if (m_unitPanel)
        m_unitPanel->Show(!m_unitList.empty());
    if (m_unitText)
        m_unitText->SetText(m_unitList.c_str());
    m_selected = sector;
}

void RadialMenu::Execute()
{
    if (m_selected < 0 || m_selected >= SECTORS)
        return;
    const RadialSector& sector = *m_sectors[static_cast<std::size_t>(m_selected)];
    if (sector.enabled && Order(sector.order, true)) {
        m_selected = NO_SECTOR;
        m_open = false;
    }
}

bool RadialMenu::Order(int order, bool commit)
{
    const OrderRow* row = FindOrder(order);
    if (!row || !m_services)
        return false;
    if (order != ORDER_MOVE)
        m_services->ClearOrderMarker();
    const bool hasUnit = m_services->HasCurrentUnit();
    const bool needsUnit = order != ORDER_DOCK_ALL && order != ORDER_UNDOCK_ALL;
    if (!needsUnit || hasUnit)
        m_services->TeleOrder(row->teleOrder, commit);
    if (!commit && order == ORDER_MOVE && hasUnit)
        m_services->PlaceMoveMarker();
    if (commit && ((order != ORDER_MOVE && order != ORDER_ATTACK) || hasUnit))
        m_services->RaiseGameEvent(row->event);
    return order != ORDER_MOVE && order != ORDER_ATTACK;
}

void RadialMenu::Update(float timeSlice)
{
    ScreenHandler::Update(timeSlice);
    if (!m_root || !IsVisibleState())
        return;
    bool fading = false;
    for (auto& sector : m_sectors) {
        RadialSector& s = *sector;
        s.focusBlend = std::clamp(s.focusBlend + (s.focused ? timeSlice : -timeSlice) * 10.0f, 0.0f, 1.0f);
        qlr::Vector2 away(s.home.x - m_centre.x, s.home.y - m_centre.y);
        const float length = std::sqrt(away.x * away.x + away.y * away.y);
        if (length > 0.0f)
            away = qlr::Vector2(away.x / length, away.y / length);
        s.SetPosition(qlr::Vector2(s.home.x + away.x * 16.0f * s.focusBlend, s.home.y + away.y * 16.0f * s.focusBlend));
        if (m_closing && s.fade > 0.0f) {
            s.fade = std::max(s.fade - 2.0f * timeSlice, 0.0f);
            s.SetAlpha(s.fade);
            if (s.fade <= 0.0f)
                s.Show(false);
            else
                fading = true;
            m_panelTarget = s.fade * (s.enabled ? 255.0f : 64.0f);
        }
    }
    float target = 0.0f;
    if (m_closing)
        target = m_panelTarget;
    else if (m_selected >= 0 && m_selected < SECTORS)
        target = m_sectors[static_cast<std::size_t>(m_selected)]->enabled ? 255.0f : 64.0f;
    const float t = std::min(3.0f * timeSlice, 1.0f);
    m_descriptionAlpha += (target - m_descriptionAlpha) * t;
    m_unitAlpha += (target - m_unitAlpha) * t;
    SetPanelAlpha(m_descriptionPanel, m_descriptionAlpha);
    SetPanelAlpha(m_unitPanel, m_unitAlpha);
    if (m_closing && !fading) {
        Show(false);
        m_closing = false;
    }
}
