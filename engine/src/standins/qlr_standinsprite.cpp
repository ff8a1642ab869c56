// The stand-in sprite object: one shared mesh item a frame, one object per
// entity.
#include "standins/qlr_standinsprite.h"

#include "materials/qlr_material.h"
#include "plat_gfx9.h"
#include "standins/qlr_standinvspriteinstance.h"
#include "world/qlr_entity.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_visibleentity.h"

namespace qlr {

StandInSprite::StandInSprite(Material* material) : m_pMaterial(material)
{
    if (m_pMaterial)
        m_pMaterial->AddRef();
}

StandInSprite::~StandInSprite()
{
    if (m_pMaterial)
        m_pMaterial->Release();
}

VObjectInstance* StandInSprite::AllocInstance(VObjectOwner* owner, CStr)
{
    return new StandInVSpriteInstance(this, owner);
}

bool StandInSprite::Render(const TVisibleEntity& entry, Pipeline* pipeline)
{
    if (!m_pMaterial || !pipeline)
        return false;
    ModelContext* object = pipeline->BeginObject(entry.entity, 0, nullptr, 0, 0);
    if (!object)
        return false;
    const auto* instance = entry.entity ? dynamic_cast<const VSpriteInstance*>(entry.entity->GetInstance()) : nullptr;
    const Vector3 direction = instance ? instance->GetDirection() : Vector3(0, 0, 0);
    const bool child = entry.entity && entry.entity->GetParent();
    object->SetInstanceInfo() = Vector4(direction.x, direction.y, direction.z, child ? 1.0f : 0.0f);

    MeshItem* mesh = nullptr;
    if (m_pPipeline == pipeline && m_iFrame == pipeline->GetFrameCount() && m_iMesh < pipeline->GetNumMeshes())
        mesh = pipeline->GetMesh(m_iMesh);
    if (!mesh || mesh->material != m_pMaterial) {
        mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLELIST, 0, m_pMaterial, 0, 0, nullptr);
        if (!mesh) {
            pipeline->EndObject();
            return false;
        }
        mesh->vertexStride = 0;
        mesh->vertexBuffer = nullptr;
        mesh->indexBuffer = nullptr;
        mesh->baseVertex = 0;
        mesh->startIndex = 0;
        mesh->userData = nullptr;
        mesh->vertexCount = 4;
        mesh->primitiveCount = 2;
        mesh->weightsPerVertex = 0;
        mesh->instanceLimit = INSTANCE_LIMIT;
        m_pPipeline = pipeline;
        m_iFrame = pipeline->GetFrameCount();
        m_iMesh = uint(mesh - pipeline->GetMesh(0));
    }
    pipeline->InsertToAmbientSet(mesh);
    pipeline->EndObject();
    return true;
}

bool StandInSprite::RenderGroup(TVisibleEntity* entries, uint first, VisibleGroup* group, Pipeline* pipeline)
{
    if (!entries || !group)
        return false;
    bool all = true;
    for (uint i = first; i < group->end; ++i)
        if (entries[i].flags & VISIBLE_VIEW)
            all = Render(entries[i], pipeline) && all;
    return all;
}

} // namespace qlr
