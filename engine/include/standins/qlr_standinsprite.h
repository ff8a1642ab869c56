// Stand-in: the visual object of sprite entities until the particle and
// sprite subsystem exists. It draws one material as the unit quad of the
// sprite material classes: the first entity drawn with the sprite in a
// pipeline frame opens one mesh item (no buffers of its own, 4 vertices, 2
// triangles, up to 1,024 instances), and the later ones of that frame join
// it as further instances, each object carrying the instance's direction
// and whether the entity hangs from a parent. Its instances are
// StandInVSpriteInstance. Nothing in the engine makes it: the "spr" files
// load as StandInVObject; tests and benchmarks make it.
#pragma once
#include "resources/qlr_vobject.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

class Material;
class Pipeline;
struct MeshItem;

class QLR_API StandInSprite : public VObject, public WorldVisual {
public:
    static constexpr uint INSTANCE_LIMIT = 1024;

    // The sprite holds a reference to its material (null: draws nothing).
    explicit StandInSprite(Material* material = nullptr);
    ~StandInSprite() override;
    StandInSprite(const StandInSprite&) = delete;
    StandInSprite& operator=(const StandInSprite&) = delete;

    Material* GetSpriteMaterial() const { return m_pMaterial; }

    // Instances of a sprite are sprite instances (size and direction).
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr name) override;
    // False without a material, or when the pipeline has no room for the
    // object or the mesh item.
    bool Render(const TVisibleEntity& entry, Pipeline* pipeline) override;
    // Every entry of the group seen in the view.
    bool RenderGroup(TVisibleEntity* entries, uint first, VisibleGroup* group, Pipeline* pipeline) override;

private:
    Material* m_pMaterial;
    // The mesh item of the current frame: its pipeline, frame and index.
    const Pipeline* m_pPipeline = nullptr;
    uint m_iFrame = 0;
    uint m_iMesh = 0xFFFFFFFFu;
};

} // namespace qlr
