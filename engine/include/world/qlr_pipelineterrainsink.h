// The terrain's view of a render pass: the pipeline's sets, lights, camera
// and target, and the world's clock, wind and decals, as
// Terrain::Render asks for them.
#pragma once

#include "common/qlr_containers.h"
#include "terrain/qlr_terrainrendersink.h"

namespace qlr {

class Entity;
class ILight;
class Pipeline;

class QLR_API PipelineTerrainSink : public TerrainRenderSink {
public:
    explicit PipelineTerrainSink(Pipeline* pipeline) : m_pPipeline(pipeline) {}
    ~PipelineTerrainSink() override = default;
    PipelineTerrainSink(const PipelineTerrainSink&) = delete;
    PipelineTerrainSink& operator=(const PipelineTerrainSink&) = delete;

    bool BeginObject(VObjectOwner* entity) override;
    void EndObject() override;
    void* BeginMesh(int sortValue, Material* material, const TerrainMeshDesc& desc) override;
    void InsertToAmbientSet(void* mesh) override;
    void InsertToAmbientDepthSet(void* mesh) override;
    int InsertLight(TerrainLight* light) override;
    void InsertToLightSet(uint sortKey, void* mesh, TerrainLight* light) override;
    bool IsLightVisible(TerrainLight* light) const override;
    uint DynamicLightCount() const override;
    TerrainLight* DynamicLight(uint index) const override;
    void RenderDecals(void* list, TerrainLight* const* lights, uint count) override;
    uint RenderType() const override;
    Vector3 CameraPosition() const override;
    Vector3 EyePosition() const override;
    float CameraFOV() const override;
    float TargetWidth() const override;
    float TargetHeight() const override;
    float DepthRange() const override;
    double WorldTime() const override;
    TerrainWindRecord WorldWind() const override;
    float LocalWind(uint emitter, const Vector3& position, const TerrainWindRecord& wind, float frequency,
                    Vector3& direction) const override;

private:
    Pipeline* m_pPipeline;
    Entity* m_pEntity = nullptr;
};

} // namespace qlr
