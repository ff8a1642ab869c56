#include "ZeveDed/HUD/HudRadarIcons.h"

#include <algorithm>
#include <string>

#include "ZeveDed/HUD/HudMarkerHost.h"
#include "ZeveDed/HUD/HudRadarServices.h"
#include "shell/qlr_log.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"

HudRadarIcons::HudRadarIcons()
{
    m_pool.reserve(POOL_SIZE);
    m_free.reserve(POOL_SIZE);
    m_active.reserve(POOL_SIZE);
}

HudRadarIcons::~HudRadarIcons()
{
    Release();
}

void HudRadarIcons::Init(qlr::IWidgetManager* widgets, qlr::Widget* root, qlr::ImageWidget* radarGround)
{
    Release();
    m_radarGround = radarGround;
    const int sort = (radarGround ? radarGround->GetSort() : 0) + SORT_ABOVE_GROUND;
    for (std::size_t i = 0; i < POOL_SIZE; ++i) {
        qlr::ImageWidget* image = nullptr;
        if (widgets) {
            image = qlr::ImageWidget::SafeCast(widgets->CreateWidget(
                qlr::WIDGETTYPE_IMAGEWIDGET, root, qlr::Rect2D{0.0f, 0.0f, 16.0f, 16.0f}, 0x4004u, 0xFFFFFFFFu, sort));
        }
        if (image) {
            image->SetFlags(0x1C0008u, true);
            image->Show(false);
        }
        m_pool.push_back(std::make_unique<HudRadarIcon>(image));
        m_pool.back()->SetImage(DEFAULT_IMAGE);
        m_free.push_back(m_pool.back().get());
    }
}

void HudRadarIcons::Release()
{
    m_free.clear();
    m_active.clear();
    m_pool.clear();
    m_radarGround = nullptr;
    m_warnedFull = false;
}

void HudRadarIcons::ForgetWidgets()
{
    for (auto& icon : m_pool)
        icon->DropWidget();
    Release();
}

std::size_t HudRadarIcons::Add(qlr::Entity* entity)
{
    if (m_free.empty()) {
        if (!m_pool.empty() && !m_warnedFull) {
            qlr::LogF(3, "!!! HUD radar: all %zu icons are in use; further entities get none", POOL_SIZE);
            m_warnedFull = true;
        }
        return m_active.size();
    }
    HudRadarIcon* icon = m_free.back();
    m_free.pop_back();
    icon->SetVisibility(HudRadarIcon::IN_RANGE | HudRadarIcon::IN_USE);
    icon->SetEntity(entity);
    icon->SetColourFromOwner(entity, m_host);
    ChooseImage(*icon, entity);
    icon->SetColourFromOwner(entity, m_host);
    m_active.push_back(icon);
    return m_active.size();
}

void HudRadarIcons::ChooseImage(HudRadarIcon& icon, const qlr::Entity* entity) const
{
    if (!m_services || !entity) {
        icon.SetImage(DEFAULT_IMAGE);
        return;
    }
    const bool local = m_host && m_host->GetOwnerSide(entity) == HudMarkerHost::SIDE_LOCAL;
    if (local && m_services->IsCarrierUnit(entity) && !m_services->IsNavalVehicle(entity)) {
        const std::string name =
            "set:vhgui_quellar image:HudRadar" + std::to_string(m_services->GetCarrierSlot(entity) + 1);
        icon.SetImage(name);
        return;
    }
    // An icon handed out before keeps no image of its last entity.
    const std::string own = m_services->GetRadarImage(entity);
    icon.SetImage(own.empty() ? std::string(DEFAULT_IMAGE) : own);
}

void HudRadarIcons::Remove(HudRadarIcon* icon)
{
    const auto found = std::find(m_active.begin(), m_active.end(), icon);
    if (found == m_active.end())
        return;
    icon->SetVisibility(0);
    m_active.erase(found);
    m_free.push_back(icon);
    icon->SetEntity(nullptr);
    m_warnedFull = false;
}

HudRadarIcon* HudRadarIcons::Find(const qlr::Entity* entity) const
{
    if (!entity)
        return nullptr;
    for (HudRadarIcon* icon : m_active)
        if (icon->GetEntity() == entity)
            return icon;
    return nullptr;
}

void HudRadarIcons::SetGeometry(const qlr::Vector2& position, const qlr::Vector2& size)
{
    m_halfExtents = qlr::Vector2(size.x * 0.5f, size.y * 0.5f);
    m_centre = qlr::Vector2(position.x + m_halfExtents.x, position.y + m_halfExtents.y);
    m_referenceSize = 32.0f;
}
