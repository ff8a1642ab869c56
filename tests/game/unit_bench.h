// Set-up of the unit tests: the interactive bench with a store whose unit
// style (11, list 617) has an afterburner, a collision row, a land row with
// its shakes, a vehicle row and two armour items, a unit whose physics is a
// fake body and whose sounds and sparks are noted, and the units' services
// reset to the stand-in's first state.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Control/CameraUnitServices.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"
#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"
#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "interactive_bench.h"
#include "world/qlr_waterdecaldesc.h"

namespace unit_test {

using interactive_test::FakeBody;

// A fake body that also keeps its mass and the torques it was given.
class UnitBody : public FakeBody {
public:
    float GetMass() override { return mass; }
    bool IsDynamic() override { return dynamic; }
    void ApplyTorque(const qlr::Vector3& torque) override { torques.push_back(torque); }
    void ApplyForce(const qlr::Vector3& force) override { forces.push_back(force); }
    void ApplyImpulse(const qlr::Vector3& impulse) override { impulses.push_back(impulse); }
    float mass = 4.0f;
    bool dynamic = false;
    std::vector<qlr::Vector3> torques;
    std::vector<qlr::Vector3> forces;
    std::vector<qlr::Vector3> impulses;
};

// A unit (or vehicle) of list 617 with a fake body, whose set sounds, sparks
// and class hooks are the test's.
template <class Base> class BenchUnitOf : public Base {
public:
    BenchUnitOf() : Base(nullptr, nullptr) {}
    ~BenchUnitOf() override { DestroyPhysics(); }
    int GetTemplateListId() override { return 617; }
    void CreatePhysics(int layer) override
    {
        if (this->GetPhysics())
            return;
        auto* body = new UnitBody();
        body->active = true;
        this->SetPhysicsPointer(body);
        createdLayer = layer;
    }
    void DestroyPhysics() override
    {
        delete this->GetPhysics();
        this->SetPhysicsPointer(nullptr);
    }
    bool PlaySetSound(const char* name) override
    {
        sounds.push_back(name);
        return true;
    }
    qlr::Entity* MakeSparkEntity() override
    {
        // Made outside the world, which would otherwise keep it listed.
        qlr::BaseWorld* current = qlr::BaseWorld::Current();
        qlr::BaseWorld::MakeCurrent(nullptr);
        sparks.push_back(std::make_unique<game::GameEntity>(nullptr, nullptr));
        qlr::BaseWorld::MakeCurrent(current);
        return sparks.back().get();
    }
    void ReleaseSparkEntity(qlr::Entity*) override { ++sparksReleased; }
    bool CanForsage() override { return canForsage; }
    bool IsAircraft() override { return aircraft; }
    void OnWaterLanding() override { ++waterLandings; }
    void OnImpactShake(float remaining) override { impactShakes.push_back(remaining); }
    const CCameraTemplate* GetCameraDefinition() override { return camera; }
    UnitBody* Body() const { return static_cast<UnitBody*>(this->GetPhysics()); }

    std::vector<std::string> sounds;
    std::vector<std::unique_ptr<game::GameEntity>> sparks;
    int sparksReleased = 0;
    bool canForsage = true;
    bool aircraft = false;
    int waterLandings = 0;
    std::vector<float> impactShakes;
    const CCameraTemplate* camera = nullptr;
    int createdLayer = -1;
};

using BenchUnit = BenchUnitOf<game::Unit>;
using BenchVehicle = BenchUnitOf<game::Vehicle>;

// A character of list 617 whose capsule is a fake body, whose ragdoll is a
// list of bones (as many as the test says) and whose toe bones and ground
// traces are the test's.
class BenchCharacter : public game::Character {
public:
    struct Bone {
        qlr::Matrix43 transform = qlr::Matrix43(true);
        qlr::Vector3 linear = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 angular = qlr::Vector3(0.0f, 0.0f, 0.0f);
        std::vector<qlr::Vector3> impulses;
    };
    struct Capsule {
        float radius = 0.0f;
        float halfLength = 0.0f;
        qlr::Vector3 offset = qlr::Vector3(0.0f, 0.0f, 0.0f);
        float mass = 0.0f;
        int layer = 0;
    };

    BenchCharacter() : Character(nullptr, nullptr) {}
    ~BenchCharacter() override { DestroyPhysics(); }
    int GetTemplateListId() override { return 617; }
    void DestroyPhysics() override
    {
        delete GetPhysics();
        SetPhysicsPointer(nullptr);
        bones.clear();
    }
    bool PlaySetSound(const char* name) override
    {
        sounds.push_back(name);
        return true;
    }
    UnitBody* Body() const { return static_cast<UnitBody*>(GetPhysics()); }

    std::vector<Capsule> capsules;
    std::vector<Bone> bones;
    unsigned ragdollBones = 3;
    std::vector<std::string> ragdolls;
    std::map<std::string, qlr::Vector3> toes;
    // The ground height under a trace (none: no hit), and whether a trace
    // starts inside geometry.
    std::function<bool(const qlr::Vector3&, float&)> ground;
    bool startSolid = false;
    std::vector<std::string> sounds;
    // The mesh box the capsule is made from (a 32 by 16 by 64 man).
    bool hasMesh = true;
    qlr::AAB meshBox = qlr::AAB(-16.0f, -8.0f, 0.0f, 16.0f, 8.0f, 64.0f);
    // The face: whether the mesh has its four lids, and the world matrices
    // of its bones (by the character's bone numbers).
    bool lids = true;
    std::map<unsigned, qlr::Matrix43> faceNodes;
    // Where the ground probe flattened the grass.
    std::vector<qlr::Vector3> flattened;
    // The water step decals laid, and the decal materials asked for.
    struct StepDecal {
        qlr::WaterDecalDesc desc;
        float lifetime = 0.0f;
    };
    std::vector<StepDecal> stepDecals;
    std::vector<std::string> decalMaterials;
    // What the first-person camera's look ahead hits (nothing unless set).
    bool viewBlocked = false;
    ViewHit viewHit;
    void SetForwardInput(float forward) { m_inputForward = forward; }

protected:
    qlr::PhysicsController* MakeCapsuleBody(float radius, float halfLength, const qlr::Vector3& offset, float mass,
                                            const char*, int layer) override
    {
        capsules.push_back({radius, halfLength, offset, mass, layer});
        auto* body = new UnitBody();
        body->mass = mass;
        SetPhysicsPointer(body);
        return body;
    }
    bool MakeRagdoll(const char* name, float) override
    {
        ragdolls.push_back(name);
        if (ragdollBones == 0)
            return false;
        if (!GetPhysics())
            SetPhysicsPointer(new UnitBody());
        bones.assign(ragdollBones, Bone());
        for (unsigned i = 0; i < ragdollBones; ++i)
            bones[i].transform.m[3] = qlr::Vector3(0.0f, 0.0f, float(i) * 10.0f);
        return true;
    }
    unsigned GetRagdollBoneCount() override { return IsRagdoll() ? unsigned(bones.size()) : 0u; }
    bool GetRagdollBone(unsigned index, qlr::Matrix43& transform, qlr::Vector3& linear, qlr::Vector3& angular) override
    {
        if (index >= bones.size())
            return false;
        transform = bones[index].transform;
        linear = bones[index].linear;
        angular = bones[index].angular;
        return true;
    }
    void SetRagdollBone(unsigned index, const qlr::Matrix43& transform, const qlr::Vector3* linear,
                        const qlr::Vector3* angular) override
    {
        if (index >= bones.size())
            return;
        bones[index].transform = transform;
        if (linear)
            bones[index].linear = *linear;
        if (angular)
            bones[index].angular = *angular;
    }
    void PushRagdollBone(unsigned index, const qlr::Vector3& impulse, const qlr::Vector3&) override
    {
        if (index < bones.size())
            bones[index].impulses.push_back(impulse);
    }
    bool GetBonePosition(const char* bone, qlr::Vector3& position) override
    {
        const auto it = toes.find(bone);
        if (it == toes.end())
            return false;
        position = it->second;
        return true;
    }
    bool GetMeshBox(qlr::AAB& box) override
    {
        box = meshBox;
        return hasMesh;
    }
    bool HasFaceMesh() const override { return hasMesh; }
    bool HasAllLids() const override { return lids; }
    bool FaceNodeWorld(unsigned bone, qlr::Matrix43& world) const override
    {
        const auto it = faceNodes.find(bone);
        if (!hasMesh || it == faceNodes.end())
            return false;
        world = it->second;
        return true;
    }
    void FlattenGrassAt(const qlr::Vector3& point) override { flattened.push_back(point); }
    qlr::Material* LoadDecalMaterial(const char* name) override
    {
        decalMaterials.push_back(name);
        return nullptr;
    }
    bool TraceView(const qlr::Vector3&, const qlr::Vector3&, ViewHit& hit) override
    {
        hit = viewHit;
        return viewBlocked;
    }
    void AddStepDecal(const qlr::WaterDecalDesc& desc, float lifetime) override
    {
        stepDecals.push_back({desc, lifetime});
    }
    bool TraceDown(const qlr::Vector3& from, const qlr::Vector3&, float& height, bool& solid) override
    {
        solid = startSolid;
        return ground && ground(from, height);
    }
};

class UnitTest : public interactive_test::SidedInteractiveTest {
protected:
    void SetUp() override
    {
        SidedInteractiveTest::SetUp();
        Services().Reset();
        game::Unit::ResetDefaultView();
        game::Unit::ResetBallisticSpread();
        Store(Tables());
    }
    void TearDown() override
    {
        Services().Reset();
        if (framework)
            ShutdownFramework();
        framework = nullptr;
        SidedInteractiveTest::TearDown();
    }
    // The impact manager's records of the store's rows (a weapon's
    // projectile record), for weapons set up after it.
    void WithImpacts()
    {
        if (!framework)
            framework = CreateFramework(nullptr);
        ASSERT_NE(GetImpactManager(), nullptr);
        GetImpactManager()->Init(*store, nullptr);
    }
    Framework* framework = nullptr;
    static game::StandInUnitServices& Services()
    {
        return static_cast<game::StandInUnitServices&>(
            static_cast<game::CameraUnitServices&>(game::UnitServices::Get()).GetRest());
    }
    // The store's tables; a test may change them before Store.
    static std::map<std::string, Rows> Tables()
    {
        return {{"Constant",
                 {{4369, {{"FloatValue", 1.0f}}},
                  {4368, {{"FloatValue", 1.0f}}},
                  {4370, {{"FloatValue", 1.0f}}},
                  {4371, {{"FloatValue", 1.0f}}}}},
                {"Entity", {{617, {{"DefaultStyle", 11}, {"Land", 40}}}}},
                {"EntityStyle",
                 {{11, {{"Entity", 617}, {"BaseHP", 100.0f}, {"PlayerHP", 100.0f}, {"AfterBurner", 30},
                        {"Collision", 20}, {"IDVehicle", 50}, {"ExpireTime", 10.0f}, {"Model", 95}}},
                  {12, {{"Entity", 617}, {"BaseHP", 100.0f}, {"PlayerHP", 100.0f}, {"AfterBurner", 30}}}}},
                {"Component", {{95, {}}}},
                {"AfterBurner", {{30, {{"Depletion", 2.0f}, {"Charge", 4.0f}}}}},
                {"Collision",
                 {{20, {{"AFront", 90.0f}, {"ARear", 90.0f}, {"ATop", 90.0f}, {"ABottom", 90.0f}, {"DFront", 1.0f},
                        {"DRear", 0.5f}, {"DTop", 0.25f}, {"DBottom", 0.8f}, {"DSide", 0.6f}, {"StrengthMin", 10.0f},
                        {"StrengthMax", 110.0f}, {"SoundStrengthMin", 5.0f}, {"SoundStrengthHeavy", 20.0f},
                        {"WeightToIgnore", 3.0f}, {"IntervalLimit", 0.5f}, {"ContactKillOutOfFuel", 1.0f}}}}},
                {"EntityLand",
                 {{40, {{"LowFall", 32.0f}, {"HighFall", 160.0f}, {"DeathFall", 640.0f}, {"ParticleWater", 61},
                        {"ParticleDust", 62}, {"ParticleSnow", 63}, {"WaterDecal", 64}, {"LowShake", 71},
                        {"HighShake", 72}}}}},
                {"Particles", {{61, {}}, {62, {}}, {63, {}}}},
                {"Decal", {{64, {}}}},
                {"Shake",
                 {{71, {{"Priority", 81}, {"3rdPower", 2.0f}, {"3rdTime", 0.5f}, {"1stPower", 7.0f}}},
                  {72, {{"Priority", 82}, {"3rdPower", 1.0f}, {"3rdTime", 0.25f}}}}},
                {"ShakePriority", {{81, {{"Priority", 1}}}, {82, {{"Priority", 2}}}}},
                {"Vehicle",
                 {{50, {{"TelemetryTimeout", 2.0f}, {"TelemetryReaction", 3.0f}, {"TNoiseBefore", 10.0f},
                        {"TNoiseAfter", 10.0f}, {"FuelWarning", 20.0f}}}}},
                {"Equipment", {{91, {{"Health", 25.0f}, {"EntityStyle", 12}}}, {92, {{"Count", 1}}}}},
                {"ItemSort", {{4108, {}}, {4109, {}}, {4110, {}}}},
                {"MountPoint", {{70, {{"Bone", 2.0f}}}}},
                {"EntityMountPoint", {{1, {{"Entity", 617}, {"MountPoint", 70}}}}},
                {"ItemMountPoint", {{1, {{"Item", 501}, {"MountPoint", 70}}}}},
                {"Item",
                 {{501, {{"Selectable", 1.0f}}},
                  {507, {{"Selectable", 1.0f}, {"Equipment", 92}, {"IsDisposable", 1.0f}}},
                  {601, {{"Equipment", 91}, {"Sort", 4108}}},
                  {602, {{"Equipment", 91}, {"Sort", 4109}}},
                  {603, {{"Equipment", 91}, {"Sort", 4110}}}}}};
    }
    // A unit of style 11 for player 1 (not the local side unless the test
    // says; the key "player" names the number below the side's), made
    // outside the world and initialised from an entry.
    template <class U = BenchUnit> std::unique_ptr<U> MakeUnit(const std::string& keys = "")
    {
        qlr::EntityData* data = LoadEntities("$ent InteractiveEntity {\n" + keys + "}\n");
        EXPECT_NE(data, nullptr) << LogText();
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto unit = std::make_unique<U>();
        world->SetCurrent();
        unit->InitFromSource(data ? data->GetEntity(0) : nullptr);
        return unit;
    }
    // One tick of the world clock of that slice.
    void Tick(float slice)
    {
        clock += double(slice) * 1000.0;
        world->UpdateTimer(slice, clock);
    }
    double clock = 1000.0;
};

} // namespace unit_test
