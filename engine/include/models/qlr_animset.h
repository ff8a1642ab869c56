// Animation sets: resources (type "aset") that fill the anim-IDs of one
// animation-set definition with animations. Each anim-ID is a slot holding
// an ordered list of references; a reference names an animation resource and
// carries its playback information (frame rate, blend times, attribute
// values, frame hooks).
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "models/qlr_animation.h"
#include "models/qlr_animhooks.h"
#include "models/qlr_animsetdef.h"
#include "resources/qlr_resource.h"
#include "resources/qlr_vobjectresource.h"

namespace qlr {

class CInputStream;

// One animation of a slot with its playback information.
class QLR_API AnimRef : public AnimInfo, public ListNode<AnimRef> {
public:
    QLR_SMALLBLOCK_OPERATORS
    // Takes over the caller's reference on the animation (which may be
    // null); the name is not kept.
    AnimRef(CStr name, Animation* animation);
    // A copy takes its own reference and is in no list.
    AnimRef(const AnimRef& other);
    AnimRef& operator=(const AnimRef& other);
    ~AnimRef();

    Animation* GetAnimation() const { return m_pAnimation; }
    CStr GetAnimationName() const { return CStr(""); }
    // Takes over the caller's reference; the old animation is released.
    void SetAnimation(Animation* animation);

private:
    Animation* m_pAnimation;
};

class QLR_API Animset : public VObjectResource {
    QLR_TYPE_INFO(Animset, VObjectResource, TYPEID_ANIMSET)
public:
    Animset() = default;
    // A set built in code: one reference on the definition (not null) and
    // on the parent, one empty slot per anim-ID.
    Animset(AnimsetDef* def, Animset* parent);
    ~Animset() override;
    // Slots own their references: a set is not copied.
    Animset(const Animset&) = delete;
    Animset& operator=(const Animset&) = delete;

    // Releases everything, as Unload.
    void Init();
    void Unload() override;
    // Reads a set file at once (animations loaded at once too).
    bool Load(CInputStream* stream) override;
    bool Save() { return true; }
    LoadResource* CreateResourceLoader() override;
    // The sizes of the referenced animations.
    uint GetSize() override;

    uint GetIDIndex(CStr id) const;
    // -1 for an undeclared id; 0 for a slot beyond the slots.
    int GetNumAnims(CStr id) const;
    int GetNumAnims(uint slot) const { return slot < m_iNumSlots ? static_cast<int>(m_pSlots[slot].Count()) : 0; }
    uint GetNumSlots() const { return m_iNumSlots; }

    AnimRef* GetAnimation(CStr id, uint n);
    const AnimRef* GetAnimation(CStr id, uint n) const;
    AnimRef* GetAnimation(uint slot, uint n);
    const AnimRef* GetAnimation(uint slot, uint n) const;
    List<AnimRef>* GetAnimations(CStr id);
    List<AnimRef>* GetAnimations(uint slot) { return &m_pSlots[slot]; }

    // The set owns the reference from now on.
    void AddAnimation(uint slot, AnimRef* ref);
    // Replaces the n-th reference's animation, taking over the caller's
    // reference; nothing when there is no such reference or it is the same.
    void SetAnimation(uint slot, uint n, CStr name, Animation* animation);
    void RemoveAnimation(uint slot, uint n);

    AnimsetDef* GetAnimsetDef() const { return m_pDef; }
    Animset* GetParent() const { return m_pParent; }

    // Exchanges slots, parent and definition.
    void Swap(Animset& other);
    // Resolves the hook parameters of a set read in the background (script
    // constants are made on the main thread only).
    void ResolveHooks();

private:
    friend class LoadAnimsetResource;
    bool Load(CInputStream* stream, bool background);
    bool ResizeSlots(uint count);
    void FreeSlots();

    List<AnimRef>* m_pSlots = nullptr;
    uint m_iNumSlots = 0;
    Animset* m_pParent = nullptr; // counted
    AnimsetDef* m_pDef = nullptr; // counted
    bool m_bHooksPending = false;  // hooks read without their parameters resolved
};

// The background load of a set: reads into a private set on the loader
// thread; on the main thread resolves its hooks and swaps it into the target.
class QLR_API LoadAnimsetResource : public LoadVObjectResource {
public:
    static constexpr uint TYPE_ID = TYPEID_LOADANIMSETRESOURCE;
    // Also a visual-object load (9006), so that the manager counts it
    // among the objects loading.
    bool HasType(uint id) const override { return id == TYPE_ID || LoadVObjectResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadAnimsetResource"; }

    explicit LoadAnimsetResource(Animset* target);
    ~LoadAnimsetResource() override;

    CStr GetName() override;
    bool DoLoad() override;
    void Apply() override;
    uint GetDataSize() override;
    Animset* GetAnimset() const { return m_pTarget; }

private:
    Animset* m_pTarget;
    Animset m_Staging;
    bool m_bLoaded = false;
};

} // namespace qlr
