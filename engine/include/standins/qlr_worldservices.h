// Stand-ins for what the world and its entities ask of subsystems not built
// yet: the physics body of an entity, materials, post-process effects, the pipeline a world renders
// with and the two shared values of the material system the world reads.
// Each carries only what the world calls; the real subsystems replace them.
#pragma once
#include <vector>

#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"
#include "math/qlr_viewfrustum.h"
#include "script/qlr_scriptvariable.h"

namespace qlr {

class Entity;
class BaseWorld;

// Stand-in: the physics body of an entity, with the answers of the base
// class (active, not dynamic, activation accepted).
class QLR_API PhysicsController {
public:
    virtual ~PhysicsController() = default;
    virtual AAB GetBoundBox() { return AAB(0, 0, 0, 0, 0, 0); }
    virtual void ForceUpdateFrame(const Matrix43&) {}
    virtual bool SetActive(int) { return true; }
    virtual bool IsActive() { return true; }
    virtual bool IsDynamic() { return false; }
    virtual void SetAngularVelocity(const Vector3&) {}
    virtual void SetVelocity(const Vector3&) {}
    virtual void UpdateEntityEvents(Entity*, uint, uint) {}
};

// Stand-in: the physics world of a world.
class QLR_API PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;
};

// Stand-in: a material, reference counted, with a load count.
class QLR_API Material : public RefCountObject {
public:
    QLR_MEMORY_OPERATORS
    explicit Material(const char* name = nullptr) : m_Name(name) {}
    virtual void Load() { ++m_iLoadCount; }
    virtual void Unload() { --m_iLoadCount; }
    int GetLoadCount() const { return m_iLoadCount; }
    const char* GetName() const { return m_Name.cstr(); }

private:
    BaseString<CStrTraits> m_Name;
    int m_iLoadCount = 0;
};

// Stand-in: the material system's lookup by name (with a reference) and
// the two values the world reads each render: the LOD-scale setting and
// the current projection matrix.
class QLR_API MaterialLibrary {
public:
    virtual ~MaterialLibrary() = default;
    // The material with one reference for the caller, or null.
    virtual Material* GetMaterial(CStr name) = 0;
    float m_fLODScale = 1.0f;
    Matrix44 m_Projection = IdentityProjection();

    static MaterialLibrary* m_pCurrent;

private:
    static Matrix44 IdentityProjection()
    {
        Matrix44 m;
        m.SetIdentity();
        return m;
    }
};

struct Pipeline;

// Stand-in: a post-process effect, reference counted; it makes a handle per
// material and runs its pass with stage 0 first, 1 between and 2 last.
class QLR_API PostProcessEffect : public RefCountObject {
public:
    QLR_MEMORY_OPERATORS
    virtual uint CreateInstance(Material*) { return 0; }
    virtual void ReleaseInstance(uint) {}
    virtual void PostProcess(uint stage, Pipeline*, uint camera, BaseWorld*, uint handle, Material*) = 0;
};

// Stand-in: the post-process manager's lookup by name (with a reference).
class QLR_API PostProcessLibrary {
public:
    virtual ~PostProcessLibrary() = default;
    virtual PostProcessEffect* FindOrCreate(CStr name) = 0;
    static PostProcessLibrary* m_pCurrent;
};

class ILight;

// Stand-in: the pipeline a world renders with: the camera it draws, its
// frustum, the target size the world sets, the dynamic lights gathered for
// the frame and the per-object light set (InsertLight answers the light's
// index in the set, or -1 when it refuses it).
struct QLR_API Pipeline {
    virtual ~Pipeline() = default;
    virtual int InsertLight(const ILight* light)
    {
        if (insertedLights.size() >= lightSetCapacity)
            return -1;
        insertedLights.push_back(light);
        return static_cast<int>(insertedLights.size() - 1);
    }

    uint cameraIndex = 0;
    ViewFrustum frustum;
    uint targetWidth = 0;
    uint targetHeight = 0;
    std::vector<const ILight*> dynamicLights;
    std::vector<const ILight*> insertedLights;
    size_t lightSetCapacity = 1024;
};

// Stand-in: the per-object context the pipeline fills while it prepares a
// model; the world marks when the object's lights are set.
class QLR_API ModelContext {
public:
    void MarkLightsSet() { m_bLightsSet = true; }
    bool AreLightsSet() const { return m_bLightsSet; }

private:
    bool m_bLightsSet = false;
};

} // namespace qlr
