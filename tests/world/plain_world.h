// A world without spatial structure, for tests and benchmarks of what the
// world base does on its own: it keeps every entity the world base keeps and
// answers every spatial question neutrally (nothing linked, nothing found,
// traces that hit nothing).
#pragma once
#include "world/qlr_baseworld.h"

namespace qlr {

class PlainWorld : public BaseWorld {
public:
    PlainWorld() = default;

    bool Create(CStr name, const AAB&, const Vector3&, uint, const Array<BSPCreateObstacleInfo>*, bool) override
    {
        SetName(name.cstr() ? name.cstr() : "");
        return true;
    }
    void ApplyWorldLight(SkyRenderer*) override {}
    bool QueryEntitiesByLine(_WNode*, const Vector3&, const Vector3&, EntityIterator*, uint) override { return true; }
    bool QueryEntitiesByAABB(_WNode*, const AAB&, EntityIterator*, uint) override { return true; }
    bool QueryEntitiesBySphere(_WNode*, const Vector3&, float, EntityIterator*, uint) override { return true; }
    bool QueryEntitiesByBeveledLine(_WNode*, const Vector3&, const Vector3&, const Vector3&, EntityIterator*,
                                    uint) override
    {
        return true;
    }
    bool QueryEntitiesByOBB(_WNode*, const AAB&, const Matrix43&, EntityIterator*, uint) override { return true; }
    bool QuerySceneByLine(_WNode*, const Vector3&, const Vector3&, SceneIterator*) override { return true; }
    bool QuerySceneByAABB(_WNode*, const AAB&, SceneIterator*) override { return true; }
    bool QuerySceneBySphere(_WNode*, const Vector3&, float, SceneIterator*) override { return true; }
    bool QuerySceneByBeveledLine(_WNode*, const Vector3&, const Vector3&, const Vector3&, SceneIterator*) override
    {
        return true;
    }
    bool QuerySceneByOBB(_WNode*, const AAB&, const Matrix43&, SceneIterator*) override { return true; }
    bool QuerySceneByCone(_WNode*, const Vector3&, const Vector3&, float, float, SceneIterator*) override
    {
        return true;
    }
    bool QuerySceneByFrustum(_WNode*, const ViewFrustum&, SceneIterator*) override { return true; }
    void FreeSceneLink(Entity*) override {}
    void AllocSceneLink(Entity*) override {}
    bool TraceMove(_WNode*, const Vector3&, const Vector3&, MTrace*) override { return false; }
    bool TraceLine(_WNode*, const Vector3&, const Vector3&, uint, EntityTraceFilter*, float*, uint) override
    {
        return false;
    }
    _WNode* FindBBoxTopNode(_WNode*, const AAB&) override { return nullptr; }
    const _WNode* GetRootNode() const override { return nullptr; }
    _WNode* GetRootNode() override { return nullptr; }
    WorldOccluder* AddOccluder(const Matrix43&, const AAB&) override { return nullptr; }
    void RemoveOccluder(WorldOccluder*) override {}
};

} // namespace qlr
