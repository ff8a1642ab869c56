#include "ZeveDed/HUD/HudRadarSet.h"

#include "ZeveDed/Shell/LayoutFiles.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetsource.h"

void HudRadarSet::SetContext(const HudView* view, HudMarkerHost* host, HudRadarServices* services)
{
    m_overlay.SetContext(view, host, services);
    m_overlay.SetIcons(&m_icons);
    m_icons.SetServices(services, host);
    m_radar = services ? std::make_unique<Radar>(services, host) : nullptr;
    m_services = services;
    if (m_arc)
        m_arc->SetServices(services);
}

void HudRadarSet::Bind(qlr::IWidgetManager* widgets, qlr::Widget* root, qlr::ImageWidget* radarGround,
                       qlr::Widget* radar, const char* layoutPath)
{
    m_radarWidget = radar;
    m_arc = RadarArcWidget::Make(widgets, radarGround);
    if (m_arc)
        m_arc->SetServices(m_services);
    m_icons.Init(widgets, root, radarGround);
    // The arrows are made from the layout's own element: read only for a
    // layout that has one.
    const bool arrows = root && root->FindAnyWidget("DamageIndicatorElement");
    qlr::WidgetSource* source = widgets && layoutPath && arrows ? LoadLayoutFile(widgets, layoutPath) : nullptr;
    const float w = widgets ? static_cast<float>(widgets->GetWidth()) : 1280.0f;
    const float h = widgets ? static_cast<float>(widgets->GetHeight()) : 720.0f;
    m_damage.Init(widgets, root, source, widgets ? widgets->HUnscale(w) : w, widgets ? widgets->VUnscale(h) : h);
    delete source;
    m_overlay.MakeWidgets(root);
}

void HudRadarSet::Forget()
{
    m_icons.ForgetWidgets();
    m_damage.Release();
    m_overlay.ForgetWidgets();
    m_radarWidget = nullptr;
    m_arc = nullptr;
}

void HudRadarSet::Update(float timeSlice)
{
    if (m_radar)
        m_radar->UpdateDisplay(m_icons, m_radarWidget, timeSlice);
    m_damage.Update(timeSlice);
    m_overlay.StepTransitions(timeSlice);
}
