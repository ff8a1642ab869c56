// Entity culling of a render pass: the jobs that decide, per entity of a
// leaf list, whether it is drawn in the view, only into the shadow map or
// not at all, choose its level of detail and append it to the world's
// visible entities, closing the groups one model call draws.
//
// All jobs of a pass run one after another on the engine's first job
// thread ("JobManager1"), so they append without a lock; the main thread
// reads the lists only after the queue has drained.
#pragma once
#include "core/qlr_threadmanager.h"
#include "world/qlr_occluders.h"
#include "world/qlr_visibleentity.h"

namespace qlr {

class World;
class Pipeline;
struct StaticEntityList;
struct DynamicEntityList;

// What every culling job of a pass shares, written by the main thread
// before the first job.
struct CullPass {
    World* world = nullptr;
    Pipeline* pipeline = nullptr;
    Vector3 eye = Vector3(0.0f, 0.0f, 0.0f);
    uint camera = 0;
    uint frame = 0;
    int recursion = 0;
    // "MV_TIME" in milliseconds: the clock of level-of-detail blends.
    uint lodTime = 0;
    // The shadow-caster range squared.
    float shadowRangeSq = 0.0f;
    // The smallest on-screen size drawn (the model's radius over its
    // distance + 1).
    float minSize = 0.0f;
};

// Fills the shared pass record for the world's pass over the pipeline's
// view of the camera.
QLR_API void PublishCullPass(World* world, Pipeline* pipeline, uint camera);
QLR_API const CullPass& GetCullPass();

// "MV_SHADOW_MAX_DISTANCE" (the pipeline's 6200 without a material
// system): the shadow-caster range.
QLR_API float ShadowMaxDistance();

// The distance from the point to the box (0 inside).
QLR_API float DistanceToBox(const Vector3& p, const AAB& box);

class QLR_API StaticEntityCullJob : public CThreadJob {
public:
    struct Args {
        uint mask = 0;           // view planes the list's box still straddles
        StaticEntityList* list = nullptr;
        float distance = 0.0f;   // camera to the list's box
        uchar near = 0;          // the list lies within the shadow range
        uint entryMask = 0;      // the mask the leaf was reached with
        uint windMask = 0;       // the leaf's wind mask (0 when stale)
        const OccluderRef* refs = nullptr;
        uint numRefs = 0;
    };
    explicit StaticEntityCullJob(const Args& args) : m_Args(args) {}
    int Run() override
    {
        Cull(m_Args);
        return 0;
    }
    static void Cull(const Args& args);

private:
    Args m_Args;
};

class QLR_API DynamicEntityCullJob : public CThreadJob {
public:
    struct Args {
        uint mask = 0;
        DynamicEntityList* list = nullptr;
        const OccluderRef* refs = nullptr;
        uint numRefs = 0;
    };
    explicit DynamicEntityCullJob(const Args& args) : m_Args(args) {}
    int Run() override
    {
        Cull(m_Args);
        return 0;
    }
    static void Cull(const Args& args);

private:
    Args m_Args;
};

// Hands a list to the job thread; without one the list is culled at once.
// A job that cannot be allocated is kept and culled on the main thread by
// FinishCulling, after the queue has drained, never beside the job thread.
QLR_API void SubmitCullJob(const StaticEntityCullJob::Args& args);
QLR_API void SubmitCullJob(const DynamicEntityCullJob::Args& args);
// Waits until the job thread's queue is empty, then culls the kept lists.
QLR_API void FinishCulling();

} // namespace qlr
