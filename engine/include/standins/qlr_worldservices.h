// Stand-ins for what the world and its entities ask of subsystems not built
// yet: the entity source a script class creates an entity from (with a
// plain keyed form for tests and the headless run), the physics body of an
// entity, materials, post-process effects, the pipeline a world renders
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

// Stand-in: the keys an entity is created from, each a name, a script type
// code (int 2, float 3, vector 4, string 5) and a value.
class QLR_API EntitySource {
public:
    virtual ~EntitySource() = default;
    virtual CStr GetName() const = 0;
    virtual uint GetNumKeys() const = 0;
    virtual CStr GetKeyName(uint position) const = 0;
    virtual VType GetKeyType(uint position) const = 0;
    virtual CStr GetString(uint position) const = 0;
    virtual int GetInt(uint position) const = 0;
    virtual float GetFloat(uint position) const = 0;
    virtual const Vector3& GetVector(uint position) const = 0;
};

// A source that holds its keys itself; texts are kept as given (the caller
// keeps them alive).
class QLR_API StandInEntitySource : public EntitySource {
public:
    explicit StandInEntitySource(const char* name = nullptr) : m_pName(name) {}
    void AddInt(const char* key, int value) { m_Keys.push_back({key, VT_INT, value, 0.0f, {}, nullptr}); }
    void AddFloat(const char* key, float value) { m_Keys.push_back({key, VT_FLOAT, 0, value, {}, nullptr}); }
    void AddVector(const char* key, const Vector3& value)
    {
        m_Keys.push_back({key, VT_VECTOR, 0, 0.0f, value, nullptr});
    }
    void AddString(const char* key, const char* value) { m_Keys.push_back({key, VT_STRING, 0, 0.0f, {}, value}); }

    CStr GetName() const override { return CStr(m_pName); }
    uint GetNumKeys() const override { return static_cast<uint>(m_Keys.size()); }
    CStr GetKeyName(uint position) const override { return CStr(m_Keys[position].name); }
    VType GetKeyType(uint position) const override { return m_Keys[position].type; }
    CStr GetString(uint position) const override { return CStr(m_Keys[position].s); }
    int GetInt(uint position) const override { return m_Keys[position].i; }
    float GetFloat(uint position) const override { return m_Keys[position].f; }
    const Vector3& GetVector(uint position) const override { return m_Keys[position].v; }

private:
    struct Key {
        const char* name;
        VType type;
        int i;
        float f;
        Vector3 v;
        const char* s;
    };
    const char* m_pName;
    std::vector<Key> m_Keys;
};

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

class Material;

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

class Pipeline;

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

} // namespace qlr
