// What the world asks of the visual object an entity shows: playing its
// animations, drawing its instances, taking dynamic lights, pivots, clipping
// and tracing, occluders and decals. The objects the world draws implement
// it beside VObject (mesh models, brush models, sprites, the decal terrain);
// the world finds it through Of, and an object without it answers as the
// defaults here do: drawn as nothing, lit, no pivots, clipped by its box,
// no occlusion and no decals.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {

class Entity;
class VObject;
class VObjectInstance;
class DynamicLight;
class BaseTrace;
class Pipeline;
class TraceContact;
struct DecalBase;
struct TVisibleEntity;
struct VisibleGroup;

// Movement of the layer node between two frames of the animation slot that
// drives it: a translation and three angle deltas in degrees, of which only
// the middle one (the change of heading) is ever filled.
struct AnimMovement {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float angles[3] = {0.0f, 0.0f, 0.0f};

    void Clear() { *this = AnimMovement(); }
};

class QLR_API WorldVisual {
public:
    // The face of a visual object: its own, else the neutral one that
    // answers with the defaults below; null for a null object.
    static WorldVisual* Of(VObject* object);
    static const WorldVisual* Of(const VObject* object);

    // Plays the instance's animations; the default clears the movement
    // (when given) and answers 1.
    virtual int UpdateAnim(Entity*, VObjectInstance*, float dt, uint flags, AnimMovement* movement);
    // Whether the entity takes the dynamic light in this frame.
    virtual bool MarkDLight(Entity*, DynamicLight*, uint, uint) { return true; }
    // Files one visible entity, or the visible entities from `first` to
    // the group's end, into the pipeline.
    virtual bool Render(const TVisibleEntity&, Pipeline*) { return true; }
    virtual bool RenderGroup(TVisibleEntity*, uint, VisibleGroup*, Pipeline*) { return true; }
    // The entity's matrix times the pivot's; no pivots here: false, out
    // untouched.
    virtual bool MultiplyPivot(const Entity*, uint, Matrix43&) const { return false; }
    // The trace against the object: 0 not handled (the world clips the
    // box), 1 hit (the trace filled), 2 no hit.
    virtual int ClipMovement(Entity*, BaseTrace*) { return 0; }
    virtual int ClipBox(Entity*, BaseTrace*) { return 0; }
    virtual bool TraceLine(const Entity*, const Vector3&, const Vector3&, TraceContact*) { return false; }
    virtual void DrawOccluders(Entity*) {}
    // How much of the segment the object's occluders cover, times weight.
    virtual float TraceOccluders(Entity*, const Vector3&, const Vector3&, float) { return 0.0f; }
    virtual void* GetShadowVolumeAdjacency(void*) { return nullptr; }
    virtual void* GetShadowIndices(void*) { return nullptr; }
    virtual bool DecalsSupport() const { return false; }
    // Projects the decal onto the entity; answers the decal made, or null.
    virtual void* AddDecal(DecalBase&, Entity*) { return nullptr; }

protected:
    // A group drawn one entry at a time: Render for each entry in the view,
    // false when one of them filed nothing.
    bool RenderEachInView(TVisibleEntity* entries, uint first, VisibleGroup* group, Pipeline* pipeline);

    WorldVisual() = default;
    WorldVisual(const WorldVisual&) = default;
    WorldVisual& operator=(const WorldVisual&) = default;
    ~WorldVisual() = default;
};

} // namespace qlr
