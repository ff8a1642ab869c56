// The visual object of a sprite file ("spr"): one small quad per entity,
// drawn with the material of its first frame. The file names the quad's
// size, a direction and one material per frame line; every entity that
// shows the sprite gets a VSpriteInstance carrying its own size and
// direction. All entities of one sprite go into one instanced mesh a
// pipeline frame, and line traces meet the quad turned toward the segment.
#pragma once

#include <vector>

#include "math/qlr_vector.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

class LoadSpriteResource;
class Material;

class QLR_API Sprite : public VObject, public WorldVisual {
    QLR_TYPE_INFO(Sprite, VObject, TYPEID_SPRITE)
public:
    // Mesh flags of the frame's instanced quad.
    static constexpr uint MESH_FLAGS = 1024;
    // Entities one mesh of the quad carries at most.
    static constexpr uint INSTANCE_LIMIT = 1024;

    Sprite();
    ~Sprite() override;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // An empty sprite: no frames or materials, zero bounds, the longest
    // drawing distance, no frame's slot.
    void Init();
    // Unloads and releases every material; the frames go with them.
    void Unload() override;
    // The background loader of this sprite; null when memory is refused.
    LoadResource* CreateResourceLoader() override;
    // Reads a definition and takes it at once; false (the sprite as Init
    // left it) when the file is refused.
    bool Load(CInputStream* stream) override;
    // A sprite instance with the sprite's half sizes and direction.
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr name) override;

    int UpdateAnim(Entity*, VObjectInstance*, float, uint, AnimMovement*) override { return 0; }
    // Files the entity as one more instance of the frame's quad; false when
    // the sprite has no material or the pipeline no room.
    bool Render(const TVisibleEntity& entry, Pipeline* pipeline) override;
    // Every entry of the group seen in the view.
    bool RenderGroup(TVisibleEntity* entries, uint first, VisibleGroup* group, Pipeline* pipeline) override;
    // The segment against the entity's quad turned toward it.
    bool TraceLine(const Entity* entity, const Vector3& start, const Vector3& end, TraceContact* contact) override;

    uint GetNumMaterials() const override { return uint(m_Materials.size()); }
    // Material i (the skin index is ignored); null past the last.
    SkinMaterial* GetMaterial(uint i) const override;
    SkinMaterial* GetMaterial(uint skin, uint i) const override;

    uint GetNumFrames() const { return uint(m_Frames.size()); }
    // The material index of a frame line.
    uint GetFrame(uint i) const { return m_Frames[i]; }
    // The material of frame 0, the one drawn; null without frames.
    Material* GetFrameMaterial() const;
    float GetHalfWidth() const { return m_fHalfWidth; }
    float GetHalfHeight() const { return m_fHalfHeight; }
    const Vector3& GetDirection() const { return m_Direction; }
    // The pipeline's instanced-mesh slot of the frame the sprite was last
    // drawn in (-1 before), and that frame's number.
    int GetBatchSlot() const { return m_iBatchSlot; }
    uint GetBatchFrame() const { return m_iBatchFrame; }

protected:
    friend class LoadSpriteResource;
    // Takes what the loader read: bounds, distance, sizes, direction, and
    // its frame and material lists in exchange for the sprite's.
    void Apply(LoadSpriteResource& loader);

private:
    std::vector<uint> m_Frames;
    std::vector<Material*> m_Materials;
    float m_fHalfWidth = 0.0f;
    float m_fHalfHeight = 0.0f;
    Vector3 m_Direction = Vector3(0.0f, 0.0f, 1.0f);
    int m_iBatchSlot = -1;
    uint m_iBatchFrame = 0;
    // The pipeline the slot belongs to.
    const Pipeline* m_pBatchPipeline = nullptr;
};

} // namespace qlr
