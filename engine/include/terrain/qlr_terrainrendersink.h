// What the terrain and its grass ask of the view they are drawn into: the
// pipeline of one render pass, which lives in the world above the terrain.
// The world hands one to Terrain::Render; the terrain begins its object,
// begins meshes with their buffers and ranges, files them into the ambient,
// ambient-depth and light sets, and asks about the camera, the target, the
// world's clock and wind and the lights that reach its blocks.
#pragma once

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class IndexBuffer;
class Material;
class TerrainLight;
class VObjectOwner;
class VertexBuffer;

// One mesh as the terrain begins it.
struct TerrainMeshDesc {
    uint primitiveType = 5; // 4 triangle list, 5 triangle strip
    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    uint stride = 0;
    int baseVertex = 0;
    uint startIndex = 0;
    uint vertexCount = 0;
    uint primitiveCount = 0;
    void* userData = nullptr;
};

// The wind of the world as the grass reads it: direction, speed, the world
// time (seconds) and the sway amplitude.
struct TerrainWindRecord {
    float dirX = 1.0f;
    float dirY = 0.0f;
    float speed = 0.0f;
    float time = 0.0f;
    float sway = 0.1f;
};

class QLR_API TerrainRenderSink {
public:
    // The object the terrain's meshes belong to; false when the pipeline
    // gives none (nothing is drawn).
    virtual bool BeginObject(VObjectOwner* entity) = 0;
    // Clears the pipeline's current object.
    virtual void EndObject() = 0;
    // A mesh with the sort value and material, its fields from the desc;
    // null when the material cannot be drawn or the meshes are used up.
    virtual void* BeginMesh(int sortValue, Material* material, const TerrainMeshDesc& desc) = 0;
    virtual void InsertToAmbientSet(void* mesh) = 0;
    virtual void InsertToAmbientDepthSet(void* mesh) = 0;
    // The light's slot, or -1 when the pipeline's light table is full.
    virtual int InsertLight(TerrainLight* light) = 0;
    virtual void InsertToLightSet(uint sortKey, void* mesh, TerrainLight* light) = 0;
    // Whether the world sees the static light from the pipeline's camera.
    virtual bool IsLightVisible(TerrainLight* light) const = 0;
    // The frame's dynamic lights, by bit number.
    virtual uint DynamicLightCount() const = 0;
    virtual TerrainLight* DynamicLight(uint index) const = 0;
    // The decals of a list, placed by the current object's entity, lit by
    // the lights (none for a count of 0).
    virtual void RenderDecals(void* list, TerrainLight* const* lights, uint count) = 0;

    // The pipeline's render type (101 the wireframe pass).
    virtual uint RenderType() const = 0;
    // The translation row of the pipeline's camera matrix.
    virtual Vector3 CameraPosition() const = 0;
    // The eye position of the pass as the shaders take it.
    virtual Vector3 EyePosition() const = 0;
    // The vertical field of view of the pipeline's camera, in degrees.
    virtual float CameraFOV() const = 0;
    virtual float TargetWidth() const = 0;
    virtual float TargetHeight() const = 0;
    // The distance the depth pass covers.
    virtual float DepthRange() const = 0;
    // The world time (seconds) and wind.
    virtual double WorldTime() const = 0;
    virtual TerrainWindRecord WorldWind() const = 0;
    // The speed of a local wind emitter's wind at a point, its direction out.
    virtual float LocalWind(uint emitter, const Vector3& position, const TerrainWindRecord& wind, float frequency,
                            Vector3& direction) const = 0;

protected:
    TerrainRenderSink() = default;
    TerrainRenderSink(const TerrainRenderSink&) = default;
    TerrainRenderSink& operator=(const TerrainRenderSink&) = default;
    virtual ~TerrainRenderSink() = default;
};

} // namespace qlr
