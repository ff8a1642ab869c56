#include "ZeveDed/StrategyMap/MapZoom.h"

namespace strategymap {

namespace {

const MapZoom* g_chosen = nullptr;

} // namespace

void MapZoom::Choose(const MapZoom* zoom)
{
    g_chosen = zoom;
}

const MapZoom* MapZoom::Get()
{
    return g_chosen;
}

float MapZoom::Ratio()
{
    return g_chosen ? g_chosen->GetZoomRatio() : 1.0f;
}

float MapZoom::Value(int column)
{
    return g_chosen ? g_chosen->GetZoomValue(column) : 1.0f;
}

qlr::Vector3 MapZoom::Project(const qlr::Vector3& point)
{
    return g_chosen ? g_chosen->ProjectPoint(point) : point;
}

} // namespace strategymap
