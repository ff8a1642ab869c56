// Reads arbitrary bytes as an XOB6 model file. A refused file must leave the
// model empty with the memory statistics as they were; an accepted one has
// its geometry worked over (bounds, normals, tangents) and its skeleton
// walked by an animated instance, and gives everything back when unloaded.
#include <cstddef>
#include <cstdint>

#include "common/qlr_memory.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"

using namespace qlr;

namespace {

void Setup()
{
    static const bool done = [] {
        g_pStatic = CreateStaticBuffer(1 << 18, 0);
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        auto* animation = new AnimationSystem();
        animation->SetCurrent();
        for (const char* bone : {"Spine", "Head", "Layer1"})
            animation->FindOrCreateBone(g_pStatic->AddString(bone));
        auto* materials = new IMaterialSystem(nullptr);
        materials->SetCurrent();
        for (const char* name : {"wood", "metal", "glass"})
            materials->GetMaterial(name);
        return true;
    }();
    (void)done;
}

void WorkOver(MeshObject& model)
{
    for (uint l = model.GetMinLoadedLOD(); l <= model.GetMaxLoadedLOD() && l < model.GetNumLODs(); ++l) {
        MeshLOD* lod = model.GetLOD(l);
        if (!lod->IsLoaded())
            continue; // a file without a LODS chunk loads no level
        for (uint i = 0; i < lod->GetNumMeshes(); ++i) {
            lod->GetMesh(i).flags |= XMF_BOUNDSSTALE;
            lod->UpdateMeshBoundBox(i);
            lod->UpdateMeshNormals(i);
            lod->UpdateMeshTangents(i);
        }
    }
    const Skeleton& skeleton = model.GetSkeleton();
    MeshObjectAnimatedInstance instance(&model, nullptr, skeleton.GetNumNodes());
    skeleton.GetTPose(instance.GetNodeTargets());
    instance.UpdateNodes(skeleton);
    for (uint p = 0; p < model.GetNumPivots(); ++p)
        if (model.GetPivot(p).index >= 0 && static_cast<uint>(model.GetPivot(p).index) >= model.GetPivotNodeCount())
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    if (size > (1u << 20))
        return 0;
    const int stat = MemoryManager::GetUsage(MEMUSAGE_OBJECTS);
    {
        MeshObject model;
        model.SetName("fuzz.xob");
        CBufferInputStream stream(data, static_cast<int>(size));
        if (model.Load(&stream)) {
            WorkOver(model);
        } else if (model.GetNumLODs() || model.GetNumSkins() || model.GetSkeleton().GetNumNodes() ||
                   model.GetNumPathMeshes() || MemoryManager::GetUsage(MEMUSAGE_OBJECTS) != stat) {
            __builtin_trap();
        }
    }
    if (MemoryManager::GetUsage(MEMUSAGE_OBJECTS) != stat)
        __builtin_trap();
    return 0;
}
