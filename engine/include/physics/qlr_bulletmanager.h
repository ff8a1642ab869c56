// The physics module over Bullet: configures the library once per process
// (its allocations go to the engine's memory manager), creates the physics
// worlds, and owns what they share: the physics materials with their
// records and the 256 base materials, the collision geometry of models and
// a cache of debug shapes for collision shapes.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "core/qlr_thread.h"
#include "physics/qlr_bulletgeometry.h"
#include "physics/qlr_bulletmaterials.h"
#include "physics/qlr_ragdolldef.h"

static_assert(sizeof(btScalar) == 4, "the physics code is built for Bullet in single precision");

class btCollisionShape;
class btDefaultCollisionConfiguration;

namespace qlr {

class Shape;
class CParser;
class ScriptModule;

class QLR_API BulletManager : public PhysicsManager {
    QLR_TYPE_INFO(BulletManager, PhysicsManager, MODULE_BULLETMANAGER)
public:
    static constexpr uint NUM_BASE_MATERIALS = 256;
    static constexpr int POOL_SIZE = 2048;

    BulletManager();
    ~BulletManager() override;

    void SetCurrent() override;

    PhysicsWorld* CreatePhysicsWorld(CStr name) override;
    ObjectGeometry* LoadGeometry(CStr name, IFFInput* input, const char* const* names,
                                 const Vector3& referencePoint) override;
    ObjectGeometry* GetGeometry(CStr name, VObject* object) override;
    BulletPhysicsMaterial* FindMaterial(const char* name) override;
    uint GetAllocatedBlocks() override { return m_iAllocatedBlocks; }
    uint GetAllocation() override { return m_iAllocated; }
    bool LoadRagdolls(const char* file) override;
    bool LoadMaterials(const char* file) override;

    // The reader over text already in memory (the file's name for messages).
    bool LoadMaterialsText(const char* name, const char* text, int length);
    bool LoadRagdollsText(const char* name, const char* text, int length);

    // The ragdoll definitions in file order, and one by name (without regard
    // to case; the first of a name wins), or null.
    const Array<RagdollDef*>& GetRagdolls() const { return m_Ragdolls; }
    const RagdollDef* FindRagdoll(const char* name) const;
    void UnloadRagdolls();
    // Reads a "COLL" body given as bytes (the model reader hands the chunk's
    // body); null, with a level-4 line naming the model, on damaged data.
    ObjectGeometry* LoadGeometryData(CStr name, const uchar* data, uint size, const char* const* names,
                                     const Vector3& referencePoint);

    void InsertMaterial(BulletPhysicsMaterial* material);
    BulletPhysicsMaterial* CloneMaterial(CStr name, uint type, const BulletPhysicsMaterial* source);
    BulletPhysicsMaterial** GetBaseMaterials() { return m_BaseMaterials; }
    BulletPhysicsMaterial* GetBaseMaterial(uint index) const
    {
        return index < NUM_BASE_MATERIALS ? m_BaseMaterials[index] : nullptr;
    }
    uint GetNumMaterials() const { return m_Materials.Count(); }
    // The record a shape's number names, or null.
    BulletMaterialRecord* GetRecord(int number) const;

    btDefaultCollisionConfiguration* GetCollisionConfiguration() const { return m_pConfiguration; }

    Shape* GetCached(const btCollisionShape* shape) const;
    void InsertCached(const btCollisionShape* shape, Shape* debugShape);
    void RemoveCached(const btCollisionShape* shape);

    // The geometry registry (guarded by the section).
    CMutex& GetSection() { return m_Section; }
    void RegisterGeometry(BulletObjectGeometry* geometry);
    void UnregisterGeometry(BulletObjectGeometry* geometry);
    uint GetNumGeometries() const { return m_Geometries.Count(); }

    // Where the type constants "MATERIAL_<TYPE>" are read: the engine's
    // script context unless set.
    static void SetConstantSource(ScriptModule* module) { s_pConstants = module; }
    static ScriptModule* GetConstantSource();

    static uint m_iAllocatedBlocks;
    static uint m_iAllocated;

private:
    struct CachedShape {
        const btCollisionShape* shape;
        Shape* debug;
    };

    static void SetAllocationHooks();
    void UnloadMaterials();
    void CloneMaterialData(BulletPhysicsMaterial* to, const BulletPhysicsMaterial* from);
    // Every line of a parsed materials file, then the base materials.
    bool ReadMaterials(CParser& parser);
    bool ReadMaterialLine(CParser& parser, bool& done);
    bool ReadElement(CParser& parser, bool combiner);
    // Every statement of a parsed ragdolls file, until the first error.
    bool ReadRagdolls(CParser& parser);
    bool SetTypeFromConstant(BulletPhysicsMaterial* material, const char* type, const char* nameForMessage);
    void FillBaseMaterials();
    int AddRecord(BulletMaterialRecord* record);
    int FindCached(const btCollisionShape* shape, uint& at) const;

    CMutex m_Section;
    HashMap<CStr, BulletObjectGeometry*, HashTraitsI> m_GeometryMap;
    Set<BulletObjectGeometry*> m_Geometries;
    HashMap<CStr, BulletPhysicsMaterial*, HashTraitsI> m_MaterialMap;
    Array<BulletPhysicsMaterial*> m_Materials;
    Array<BulletMaterialRecord*> m_Records; // number n at index n - 1
    BulletPhysicsMaterial* m_BaseMaterials[NUM_BASE_MATERIALS] = {};
    btDefaultCollisionConfiguration* m_pConfiguration = nullptr;
    Array<CachedShape> m_Cache;
    Array<RagdollDef*> m_Ragdolls;
    HashMap<CStr, RagdollDef*, HashTraitsI> m_RagdollMap;

    static ScriptModule* s_pConstants;
};

QLR_API extern BulletManager* g_pBulletManager;

} // namespace qlr
