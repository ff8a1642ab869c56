// Set-up of the physics tests: the engine's script context (whose globals
// hold the material type constants), a physics manager made current, and a
// partitioned world with a physics world over Bullet whose entities record
// the physics events they receive.
#pragma once
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../world/bsp_fixture.h"
#include "physics/qlr_bulletcontroller.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletmaterials.h"
#include "physics/qlr_bulletworld.h"
#include "support/identity.h"

namespace qlr_test {

class PhysEntity : public Entity {
public:
    PhysEntity(const Class* cls, const EntitySource* source) : Entity(cls, source) {}
    void EOnSimulate(Entity* other, float step) override
    {
        Log("simulate");
        steps.push_back(step);
        simulateOther = other;
        if (onSimulate)
            onSimulate(this);
    }
    void EOnPostSimulate(Entity*, float slice) override
    {
        Log("postsimulate");
        postSlice = slice;
    }
    void EOnPhysicsMove(Entity* other, int) override
    {
        Log("physicsmove");
        moveOther = other;
    }
    void EOnContact(Entity* other, const Contact* contact) override
    {
        Log("contact");
        contacts.push_back(*contact);
        contactOthers.push_back(other);
        if (onContact)
            onContact(this, contact);
    }
    void Log(const std::string& call)
    {
        if (log)
            log->Add(name + ":" + call);
    }

    CallLog* log = nullptr;
    std::string name;
    std::vector<float> steps;
    float postSlice = -1.0f;
    Entity* simulateOther = nullptr;
    Entity* moveOther = nullptr;
    void (*onSimulate)(PhysEntity*) = nullptr;
    std::vector<Contact> contacts;
    std::vector<Entity*> contactOthers;
    void (*onContact)(PhysEntity*, const Contact*) = nullptr;
};

class PhysClass : public EntityClass {
public:
    PhysClass(ScriptModule* module, const char* name) : EntityClass(module, name, sizeof(PhysEntity), nullptr) {}
    void Initialize(Instance* instance, const void* data) const override
    {
        if (!instance)
            return;
        auto* entity = ::new (static_cast<void*>(instance)) PhysEntity(this, static_cast<const EntitySource*>(data));
        AfterConstruct(entity, static_cast<const EntitySource*>(data));
    }
};

// Which material a test sees: the number of its record in the manager (each
// record the manager takes gets the next one); 0 for none, -1 for a material
// that is not Bullet's.
inline int MaterialNumber(const BulletMaterialRecord* record)
{
    return record ? record->number : 0;
}
inline int MaterialNumber(const PhysicsMaterial* material)
{
    if (!material)
        return 0;
    const auto* bullet = dynamic_cast<const BulletPhysicsMaterial*>(material);
    return bullet ? MaterialNumber(bullet->GetRecord()) : -1;
}

// The serial of the entity that owns a body (every body's owner in these
// tests is an entity); 0 for none.
inline unsigned OwnerSerial(PhysicsController* body)
{
    return body ? identity::SerialOf(static_cast<Entity*>(body->GetOwner())) : 0u;
}

// Which Bullet body a test sees: its place in the collision world's list of
// objects (no two objects of the world share one while neither leaves it);
// -1 for none, for one outside the world, and for a controller without a
// collision object of its own.
inline int BodyIndex(const btCollisionObject* object)
{
    return object ? object->getWorldArrayIndex() : -1;
}
inline int BodyIndex(PhysicsController* body)
{
    if (!body || !body->HasType(TYPEID_BULLETCONTROLLER))
        return -1;
    return BodyIndex(static_cast<BulletController*>(body)->GetCollisionObject());
}

// The type constants "MATERIAL_<TYPE>": declared as script ints and given
// their values.
#define QLR_TYPE_CONSTANTS_HELPER                                                                                   \
    void SetTypeConstants(const std::vector<std::pair<std::string, int>>& constants)                               \
    {                                                                                                              \
        std::string text;                                                                                          \
        for (const auto& c : constants)                                                                            \
            text += "int " + c.first + ";\n";                                                                      \
        ASSERT_TRUE(Load(text, true, "scripts/materialtypes.c")) << LogText();                                     \
        for (const auto& c : constants)                                                                            \
            Global(c.first.c_str())->value.i = c.second;                                                           \
    }

class PhysicsWorldTest : public BSPWorldTest {
protected:
    QLR_TYPE_CONSTANTS_HELPER
    void SetUp() override
    {
        BSPWorldTest::SetUp();
        Build8();
        manager = new BulletManager();
        manager->SetCurrent();
        physics = static_cast<BulletWorld*>(manager->CreatePhysicsWorld(CStr("test")));
        ASSERT_NE(physics, nullptr);
        physics->InitWorld(world, false, AAB(0, 0, 0, 0, 0, 0));
        world->SetPhysics(physics);
        classes = new PhysClass(context, "Phys");
        material = manager->CloneMaterial(CStr("material/test"), 0, nullptr);
    }
    void TearDown() override
    {
        for (PhysEntity* e : made)
            if (e->GetPhysics())
                physics->DestroyBody(e);
        world->SetPhysics(nullptr);
        physics->Destroy();
        manager->Release();
        // The entities go with the world, before their class.
        world->Cleanup();
        world->Release();
        world = nullptr;
        delete classes;
        BSPWorldTest::TearDown();
    }
    PhysEntity* New(const char* name, const Vector3& origin, uint events = 0)
    {
        auto* e = static_cast<PhysEntity*>(classes->New(nullptr));
        if (!e)
            return nullptr;
        e->log = &log;
        e->name = name;
        Matrix43 m(true);
        m.m[3] = origin;
        e->ISetMatrix(m);
        if (events)
            e->SetEventMask(events);
        made.push_back(e);
        return e;
    }
    PhysicsGeomDef Box(const Vector3& size, const Vector3& at = Vector3(0, 0, 0))
    {
        PhysicsGeomDef def;
        def.geometry = physics->CreateBoxGeom(size);
        def.material = material;
        def.transform.m[3] = at;
        return def;
    }
    BulletDynamicController* DynamicBox(PhysEntity* e, const Vector3& size, float mass,
                                        const Vector3& center = Vector3(0, 0, 0))
    {
        PhysicsGeomDef def = Box(size);
        return physics->CreateDynamicBody(e, center, &def, 1, mass, 0xFFFFFFFFu);
    }
    BulletController* StaticPlane(PhysEntity* e)
    {
        PhysicsGeomDef def;
        def.geometry = physics->CreatePlaneGeom(Vector3(0, 0, 1), 0.0f);
        def.material = material;
        return physics->CreateStaticBody(e, &def, 1, 0xFFFFFFFFu);
    }
    // Whether a body moves at that velocity (engine units): a velocity set on
    // a body before a call tells it again through another handle after it.
    static bool HasVelocity(PhysicsController* body, const Vector3& v)
    {
        if (!body)
            return false;
        const Vector3 seen = body->GetVelocity();
        return std::fabs(seen.x - v.x) < 1e-3f && std::fabs(seen.y - v.y) < 1e-3f && std::fabs(seen.z - v.z) < 1e-3f;
    }
    static btRigidBody* Body(PhysicsController* c) { return static_cast<BulletDynamicController*>(c)->GetRigidBody(); }
    void Steps(int n, float slice = 1.0f / 60.0f)
    {
        for (int i = 0; i < n; ++i)
            physics->Advance(slice);
    }

    BulletManager* manager = nullptr;
    BulletWorld* physics = nullptr;
    PhysClass* classes = nullptr;
    BulletPhysicsMaterial* material = nullptr;
    std::vector<PhysEntity*> made;
};

class PhysicsManagerTest : public ScriptAPITest {
protected:
    QLR_TYPE_CONSTANTS_HELPER
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        manager = new BulletManager();
        manager->SetCurrent();
    }
    void TearDown() override
    {
        manager->Release();
        ScriptAPITest::TearDown();
    }
    bool Materials(const std::string& text)
    {
        return manager->LoadMaterialsText("physics/materials.xml", text.c_str(), static_cast<int>(text.size()));
    }

    BulletManager* manager = nullptr;
};

} // namespace qlr_test
