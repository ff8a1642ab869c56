#include "environment/qlr_geospheresource.h"

namespace qlr {

namespace {

GeoSphereSource* g_pGeoSphereSource = nullptr;

} // namespace

GeoSphereSource* GeoSphereSource::GetCurrent()
{
    return g_pGeoSphereSource;
}

GeoSphereSource* GeoSphereSource::SetCurrent(GeoSphereSource* source)
{
    GeoSphereSource* old = g_pGeoSphereSource;
    g_pGeoSphereSource = source;
    return old;
}

} // namespace qlr
