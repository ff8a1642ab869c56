#include "ZeveDed/HUD/RadarArcWidget.h"

#include "ZeveDed/HUD/HudRadarServices.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_iwidgetmanager.h"

namespace {

qlr::ItemFactory& ArcFactory()
{
    static qlr::InstanceFactory<RadarArcWidget> factory("RadarArcWidget");
    return factory;
}

} // namespace

RadarArcWidget* RadarArcWidget::Make(qlr::IWidgetManager* widgets, qlr::Widget* radarGround)
{
    if (!widgets || !radarGround)
        return nullptr;
    qlr::ClassFactoryCollection& factories = widgets->GetFactories();
    bool listed = false;
    for (qlr::uint i = 0; i < factories.GetNumFactories() && !listed; ++i)
        listed = factories.GetFactory(i) == &ArcFactory();
    if (!listed)
        factories.Register(ArcFactory());
    auto* arc = dynamic_cast<RadarArcWidget*>(widgets->Create(TYPE_ID));
    if (!arc)
        return nullptr;
    // Over the ground's own area.
    arc->SetSort(SORT, false);
    radarGround->AddChild(arc, true);
    const qlr::Vector2 size = radarGround->GetSize();
    arc->SetPos(qlr::Rect2D{0.0f, 0.0f, size.x, size.y}, true);
    arc->Show(true);
    return arc;
}

void RadarArcWidget::Render(const qlr::DrawContext&)
{
    m_strip.clear();
    if (!m_services)
        return;
    const RadarArc::Plan plan = RadarArc::Compute(m_services->GetArcState());
    if (plan.segments == 0)
        return;
    qlr::IWidgetManager* manager = GetManager();
    qlr::ImageSet* set = manager ? manager->FindImageSet(qlr::CStr(RadarArc::IMAGE_SET)) : nullptr;
    if (!set)
        return;
    const qlr::Rect2D& at = GetPhysicalRect();
    RadarArc::BuildStrip(plan, qlr::Vector2(at.x, at.y), m_strip);
    SetRenderMode(true, true, qlr::RENDERMODE_BLEND);
    BeginImageSet(set);
    SetSampler(0, false, true);
    BeginLines();
    // A segment's two triangles at a time: never more than the batch holds.
    for (std::size_t i = 0; i + 6 <= m_strip.size(); i += 6) {
        Vert* out = AllocVerts(6);
        if (!out)
            break;
        for (std::size_t k = 0; k < 6; ++k) {
            const RadarArc::Vertex& v = m_strip[i + k];
            out[k] = Vert{v.x, v.y, v.colour, v.u, v.v};
        }
    }
    EndLines();
    EndImageSet();
}
