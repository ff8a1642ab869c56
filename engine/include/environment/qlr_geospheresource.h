// The geodesic spheres the sky dome draws from, as the mesh builder writes
// them: unit spheres (times radius) with z up, upper half first, 16-bit
// indices relative to the mesh's first vertex, each written at the
// descriptor's write positions with its vertex stride; the descriptor's
// counts and end positions report what was written. The sky takes the
// current source (set once when the library loads).
#pragma once
#include "math/qlr_meshbuilder.h"

namespace qlr {

class QLR_API GeoSphereSource {
public:
    virtual ~GeoSphereSource() = default;

    // Positions only: level 5 is 1090 vertices, 6144 indices, 2048
    // triangles.
    virtual void GeoSphere(float radius, uint level, MeshBuilderDesc& desc) = 0;
    // Its upper half: level 5 is 545 vertices, 3072 indices, 1024
    // triangles.
    virtual void HalfGeoSphereUp(float radius, uint level, MeshBuilderDesc& desc) = 0;
    // Positions and a texture coordinate at the byte offset texOffset of
    // each vertex; answers the vertices written. Level 5 is 1266 vertices,
    // 6432 indices, 2144 triangles; level 6 is 4434, 24864 and 8288.
    virtual uint GeoSphereTextured(float radius, uint level, uint texOffset, MeshBuilderDesc& desc) = 0;

    static GeoSphereSource* GetCurrent();
    // Answers the previous source.
    static GeoSphereSource* SetCurrent(GeoSphereSource* source);
};

} // namespace qlr
