// Stand-in: the geodesic spheres until the mesh builder writes them. Each
// half is a subdivided octahedron half (level L cuts each face into
// 2^(L-1) squared triangles) pushed onto the unit sphere, built on its own
// so that the equator is written twice, upper half first. The textured
// sphere carries spherical coordinates (u around the z axis, v from the
// top) and pads each half with copies of its pole and triangles of no area
// up to the counts the mesh builder's textured sphere has, so that buffers
// sized for those counts are filled exactly. Chosen as the current
// GeoSphereSource when the library loads.
#pragma once
#include "environment/qlr_geospheresource.h"

namespace qlr {

class QLR_API GeoSphereStandIn : public GeoSphereSource {
public:
    void GeoSphere(float radius, uint level, MeshBuilderDesc& desc) override;
    void HalfGeoSphereUp(float radius, uint level, MeshBuilderDesc& desc) override;
    uint GeoSphereTextured(float radius, uint level, uint texOffset, MeshBuilderDesc& desc) override;

    // What one half writes at a level: vertices and triangles, without and
    // with the textured padding.
    static uint HalfVertices(uint level);
    static uint HalfTriangles(uint level);
    static uint PadVertices(uint level);
    static constexpr uint PAD_TRIANGLES = 48;
};

} // namespace qlr
