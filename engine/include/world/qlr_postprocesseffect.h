// One post-process effect: a named, reference-counted item (type 7000) that
// a world's camera slots hold with a material that sets it up. The effect
// object is shared by every world and camera that uses it; what a slot needs
// of its own lives in the user data the effect makes for the slot's
// material. While it is registered with a manager, the manager's set lists
// it (without a reference); its destructor takes it out of that set.
#pragma once

#include "core/qlr_item.h"

namespace qlr {

class BaseWorld;
class Material;
class Pipeline;
class PostProcessManagerBase;
class TiXmlElement;

// Where an effect runs in its camera's chain this frame: the first, one
// between, or the last of more than one. A chain of one passes the first.
enum PPStage : uint {
    PPSTAGE_FIRST = 0,
    PPSTAGE_MIDDLE = 1,
    PPSTAGE_LAST = 2,
};

class QLR_API PostProcessEffect : public Item {
    QLR_TYPE_INFO(PostProcessEffect, Item, TYPEID_POSTPROCESSEFFECT)
public:
    PostProcessEffect() = default;
    // Copies the item and the manager pointer as they are.
    PostProcessEffect(const PostProcessEffect& other) = default;
    PostProcessEffect& operator=(const PostProcessEffect& other) = default;
    ~PostProcessEffect() override;

    // What a slot keeps for its material; freed with FreeUserData when the
    // slot is refilled or its world goes.
    virtual void* AllocUserData(Material*) { return nullptr; }
    virtual void FreeUserData(void*) {}
    virtual bool OnChangeSettings(TiXmlElement* /*settingsRoot*/) { return true; }
    virtual void OnReloadShaders() {}
    virtual void Set(int, const float*) {}
    // Called by the world's outermost pass of the camera while it files the
    // frame, before the frame is drawn; effects that draw inside the scene
    // queue their draws here.
    virtual void BeforeRender(Pipeline*, uint /*camera*/, BaseWorld*, void* /*userData*/, const Material*) {}
    // Draws the effect over the camera's current render target.
    virtual void Render(PPStage, Pipeline*, uint /*camera*/, BaseWorld*, void* /*userData*/, const Material*) {}
    virtual bool IsMaterialCompatible(const Material*) const { return false; }
    virtual bool IsValid() const { return true; }

    // The manager whose set holds the effect (null: none). Only a manager
    // changes it, as it inserts or removes the effect.
    PostProcessManagerBase* GetManager() const { return m_pManager; }
    void SetManager(PostProcessManagerBase* manager) { m_pManager = manager; }

private:
    PostProcessManagerBase* m_pManager = nullptr;
};

} // namespace qlr
