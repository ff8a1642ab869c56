// The per-entity state of a mesh model: the shared instance fields, the
// decal lists the instance received (one per mesh of the model's finest
// loaded level) and the render-target widget whose texture replaces the
// model's render-target texture.
#pragma once
#include "common/qlr_containers.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_rttexturesource.h"
#include "world/qlr_worldvisualinstance.h"

namespace qlr {

class Decal;
class Entity;
class MeshObject;

class QLR_API MeshObjectInstance : public VObjectInstance, public WorldVisualInstance {
    QLR_TYPE_INFO_MEMBERS(MeshObjectInstance, VObjectInstance, TYPEID_MESHOBJECTINSTANCE)

public:
    QLR_SMALLBLOCK_OPERATORS

    MeshObjectInstance() = default;
    MeshObjectInstance(VObject* object, VObjectOwner* owner) : VObjectInstance(object, owner) {}
    // The current world destroys the decal lists (the base then lets go of
    // the skin and the model).
    ~MeshObjectInstance() override;
    MeshObjectInstance(const MeshObjectInstance&) = delete;
    MeshObjectInstance& operator=(const MeshObjectInstance&) = delete;

    MeshObject* GetMeshObject() const;

    // A reload replaces the model's skins: the instance lets go of its skin
    // before (Unload) and takes the new default skin after (Init), loading
    // it when the instance is shown.
    bool Init() override;
    void Unload() override;

    // Showing the instance loads its skin once; hiding it unloads nothing.
    void SetVisible(bool visible) override;
    // The widget's texture, null without a widget.
    Texture* GetRTTexture() override;
    void SetRTTexture(RTTextureSource* widget) override
    {
        m_pRTWidget = widget;
        m_iRTSerial = widget ? widget->GetSourceSerial() : 0;
    }
    RTTextureSource* GetRTWidget() const { return m_pRTWidget; }
    // True when some mesh of the finest loaded level holds a decal.
    bool HasDecals() const;
    // Flag 0x80: the model's box moved by the translation only.
    AAB ComputeWorldBoundBox(const Matrix43& matrix, uint flags) override;
    // The model's box.
    AAB ComputeLocalBoundBox(const Matrix43& matrix, uint flags) override;
    using VObjectInstance::ComputeLocalBoundBox;
    using VObjectInstance::ComputeWorldBoundBox;
    // Animation frames live on animated instances; nothing here.
    virtual void SetFrame(Entity*, uint, float) {}

    // The decal list of each mesh of the finest loaded level, sized on the
    // first decal; a null entry is a mesh without decals.
    List<Decal>** GetDecalLists() const { return m_pDecalLists; }
    // Creates the (empty) array of lists when missing.
    List<Decal>** AllocDecalLists();

protected:
    uint DecalListCount() const;

    List<Decal>** m_pDecalLists = nullptr;
    RTTextureSource* m_pRTWidget = nullptr;
    uint m_iRTSerial = 0;
};

} // namespace qlr
