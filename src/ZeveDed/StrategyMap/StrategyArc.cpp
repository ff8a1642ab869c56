#include "ZeveDed/StrategyMap/StrategyArc.h"

#include "ZeveDed/StrategyMap/StrategyArcMesh.h"

namespace game {

StrategyArc::StrategyArc(const qlr::Class* cls, const qlr::EntitySource* source)
    : StrategyTelemetry(cls, source)
{
    InitFromSource(source);
}

void StrategyArc::CreateArcMesh(const char* material)
{
    SetMesh(new strategymap::StrategyArcMesh(material ? material : ""));
    Update();
}

} // namespace game
