// The engine module that serves every particle effect: the vertex buffers
// the particles are written into each frame (three kinds, one of each per
// frame slot, used round-robin), the emitter parameter textures
// (EmitorTextureGraph), the emitters to draw in the current render pass and
// the instances whose simulation job is queued. Effects, instances and the
// world reach it as the current particle system; the engine makes it
// current when it inserts it.
//
// A render pass: BeginRender takes the pass's pipeline object and empties
// the render list; every visible particle entity adds its drawable emitters
// (AddEffectToRender) with a key of coarse depth and emitter; RenderParticles
// sorts them, far first, and draws runs of one definition at one depth as
// one batch, within a per-frame budget of particles for each kind.
#pragma once

#include "common/qlr_containers.h"
#include "math/qlr_vector.h"
#include "particles/qlr_emitortexturegraph.h"
#include "world/qlr_particlesystembase.h"

namespace qlr {

class Entity;
class IRenderer;
class Material;
class ParticleEffectInstance;
class VertexBuffer;
struct IMesh;

class QLR_API ParticleSystem : public ParticleSystemBase {
    QLR_TYPE_INFO(ParticleSystem, ParticleSystemBase, MODULE_PARTICLESYSTEM)
public:
    // The three kinds of particle batches: point sprites, camera-facing
    // billboards and stretched streaks.
    enum class BatchKind : uint { Point, Sprite, Streak };

    static constexpr uint FRAME_SLOTS = 3;
    static constexpr uint NUM_RANDOM_VECTORS = 256;
    // Particles drawn per frame at most, by kind.
    static constexpr uint POINT_BUDGET = 8192, SPRITE_BUDGET = 10000, STREAK_BUDGET = 8000;
    static constexpr uint POINT_BYTES = 20, SPRITE_BYTES = 24, STREAK_BYTES = 32;
    static constexpr uint POINT_USAGE = 584, SPRITE_USAGE = 520, STREAK_USAGE = 520;
    // The coarse depth below which every entry sorts as the farthest.
    static constexpr int MIN_DEPTH = -6144;
    // The entity flag that has the world's update relink an entity.
    static constexpr uint ENTITY_UPDATE_FLAG = 0x40000000;

    // One emitter to draw: its key (far and low emitter indexes first), the
    // emitter and the entity whose instance holds it.
    struct RenderEntry {
        uint key;
        uint emitter;
        Entity* entity;
    };
    // The camera's right and up axes (z negated, fourth component 0) and
    // the depth row of the view matrix: depth = position · row xyz + row w.
    struct BillboardSort {
        Vector4 right;
        Vector4 up;
        Vector4 depth;
    };
    // An instance whose simulation job is queued, with its entity.
    struct PendingJob {
        ParticleEffectInstance* instance;
        Entity* entity;
    };

    // Buffers and textures come from the renderer; without one given, from
    // the current material system's.
    explicit ParticleSystem(IRenderer* renderer = nullptr);
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // The module and its parameter textures become the current ones.
    void SetCurrent() override;
    // Creates the nine vertex buffers.
    void OnInsert(SettingsElement* settings) override;
    // The next frame slot; its buffers start over with a discarding lock.
    void OnBeginFrame() override;

    void BeginSimulation(BaseWorld* world) override;
    // Waits for the particle job thread, settles every queued instance
    // (deleting those destroyed meanwhile) and forgets the world.
    void EndSimulation(BaseWorld* world) override;
    void BeginRender(Pipeline* pipeline) override;
    // Adds the entity's particle emitters that have live particles and pass
    // their distance class.
    void AddEffectToRender(Pipeline* pipeline, Entity* entity, int unused);
    void RenderParticles(Pipeline* pipeline) override;
    // Draws the entries [first, end) as one batch of one kind.
    void RenderBatch(Pipeline* pipeline, const RenderEntry* first, const RenderEntry* end, BatchKind kind,
                     int sortKey, uint particles, uint primitives, Material* material, const BillboardSort& sort);
    Texture* GetParamTexture(uint row) const override { return m_Graph.GetTexture(row); }
    EmitorTextureGraph& GetTextureGraph() { return m_Graph; }

    // The records of an emitter's live particles, from head to tail, or far
    // to near for a sorted emitter; answer the end of what was written.
    static float* XRenderPS(float* out, const ParticleEffectInstance* instance, uint emitter,
                            const BillboardSort& sort);
    static float* XRenderSprites(float* out, const ParticleEffectInstance* instance, uint emitter,
                                 const BillboardSort& sort);
    static float* XRenderStreaks(float* out, const ParticleEffectInstance* instance, uint emitter,
                                 const BillboardSort& sort);
    // The batch's draw as the particle materials read it from its mesh: a
    // point list of count points from vertex position (20-byte records), or
    // billboards and streaks instanced over their records from byte
    // position, count being their triangles (two a billboard, six a streak).
    // The instance count takes the four bytes from the first matrix.
    static void FillBatchMesh(IMesh& mesh, BatchKind kind, VertexBuffer* buffer, uint position, uint count);
    // The kind an emitter of these definition flags draws as.
    static BatchKind KindOf(uint flags);
    // The sorting axes of the pipeline's camera.
    static BillboardSort MakeBillboardSort(const Pipeline* pipeline);
    // The next of the 256 random directions, cycling.
    static const Vector4& RandVector();

    // A queued simulation job of the instance (job state 1), settled by the
    // next EndSimulation.
    void AddPendingJob(ParticleEffectInstance* instance, Entity* entity);

    BaseWorld* GetCurrentWorld() const { return m_pWorld; }
    int GetObjectId() const { return m_iObjectId; }
    uint GetFrameSlot() const { return m_iFrameSlot; }
    VertexBuffer* GetBuffer(BatchKind kind, uint slot) const;
    const Array<RenderEntry>& GetRenderList() const { return m_RenderList; }
    uint GetNumPending() const { return m_Pending.Count(); }
    // The batches filed since the module was made.
    uint GetNumBatches() const { return m_iBatches; }

private:
    void ReleaseBuffers();

    VertexBuffer* m_pPointBuffers[FRAME_SLOTS] = {};
    VertexBuffer* m_pSpriteBuffers[FRAME_SLOTS] = {};
    VertexBuffer* m_pStreakBuffers[FRAME_SLOTS] = {};
    uint m_iFrameSlot = 0;
    IRenderer* m_pRenderer = nullptr;
    EmitorTextureGraph m_Graph;
    BaseWorld* m_pWorld = nullptr;
    int m_iObjectId = -1;
    Array<RenderEntry> m_RenderList;
    Array<PendingJob> m_Pending;
    uint m_iBatches = 0;

    static Vector4 m_vRandomVector[NUM_RANDOM_VECTORS];
    static uint m_iRandomVector;
};

// A new particle system module.
QLR_API Module* CreateParticleSystem();

} // namespace qlr
