// Set-up of the pipeline tests: a material class that records every call
// the pipeline makes of it, materials of that class, and a pipeline with
// small pools.
#pragma once
#include <string>
#include <vector>

#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "world/qlr_defaultpipeline.h"
#include "world/qlr_light.h"

namespace pipeline_fixture {

using namespace qlr;

// Whether found is the pipeline object expected: a shadow distance set in
// the expected one is read in the one found; it is put back after.
inline bool IsSameModelContext(const ModelContext* found, ModelContext* expected)
{
    if (!found || !expected)
        return false;
    const int kept = expected->GetShadowDistance();
    expected->SetShadowDistance(~found->GetShadowDistance());
    const bool seen = found->GetShadowDistance() == expected->GetShadowDistance();
    expected->SetShadowDistance(kept);
    return seen;
}

// Whether found is the mesh record expected: a start index set in the one
// found is read in the expected one; it is put back after.
inline bool IsSameMeshItem(MeshItem* found, const MeshItem* expected)
{
    if (!found || !expected)
        return false;
    const int kept = found->startIndex;
    found->startIndex = ~expected->startIndex;
    const bool seen = expected->startIndex == found->startIndex;
    found->startIndex = kept;
    return seen;
}

// Notes "Call:pass" (RenderInstances adds ":count"), and what a test asks
// for besides (the depth bias at BeginPass, the pass parameter).
class RecordingClass : public MaterialClass {
public:
    RecordingClass(std::vector<std::string>* log, const char* name = "rec")
        : MaterialClass(nullptr), m_pLog(log), m_pName(name)
    {
    }
    const char* GetName() const override { return m_pName; }
    void OnSet(const MaterialHost*, PassType pass) override { Note("OnSet", pass); }
    void OnUnset(const MaterialHost*, PassType pass) override { Note("OnUnset", pass); }
    void SetModel(const MaterialHost*, PassType pass, DrawnObject* object) override
    {
        m_pContext = object;
        Note("SetModel", pass);
    }
    uint BeginPass(const MaterialHost*, PassType pass, Material*, void* parameter) override
    {
        Note("BeginPass", pass);
        parameters.push_back(parameter);
        if (MaterialSystem* materials = qlr::GetMaterialSystem())
            biases.push_back(materials->GetDepthBias());
        return 1;
    }
    void RenderPass(const MaterialHost*, PassType pass, Material*, IMesh*, void*) override
    {
        Note("RenderPass", pass);
    }
    void BeginInstanced(const MaterialHost*, PassType pass, DrawnObject*, Material*, IMesh*, void*) override
    {
        Note("BeginInstanced", pass);
    }
    void RenderInstances(const MaterialHost*, PassType pass, IMesh*, DrawnObject**, uint count) override
    {
        m_pLog->push_back("RenderInstances:" + std::to_string(pass) + ":" + std::to_string(count));
    }

    std::vector<void*> parameters;
    std::vector<float> biases;

private:
    void Note(const char* call, PassType pass) { m_pLog->push_back(std::string(call) + ":" + std::to_string(pass)); }
    std::vector<std::string>* m_pLog;
    const char* m_pName;
};

// A material of a class with a sort type, bias and ID.
inline Material* MakeMaterial(MaterialClass* cls, uint type = SORT_OPAQUE, int bias = 0, uint id = 1)
{
    auto* material = new Material(nullptr, "m");
    material->SetMaterialClass(cls);
    material->SetSortType(type);
    material->SetSortBias(bias);
    material->SetSortID(id);
    return material;
}

inline PipelineDescription SmallDescription(uint objects = 16, uint meshes = 16, uint matrices = 16)
{
    PipelineDescription d;
    d.maxObjects = objects;
    d.maxMeshes = meshes;
    d.maxMatrices = matrices;
    d.lightLevel = 2;
    return d;
}

// Only the entries of one call kind.
inline std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& s : log)
        if (s.compare(0, prefix.size(), prefix) == 0)
            out.push_back(s);
    return out;
}

} // namespace pipeline_fixture
