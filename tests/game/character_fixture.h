// Set-up of the character animation and lip-sync tests: the animation
// system with a soldier's skeleton (the spine bones, the hit bones) and the
// bone group "gesture", a resource manager, a material system holding
// "wood", writer-made models (a soldier with its bones, faces with morph
// targets), entities of a bare native class that show them, and an owner of
// the controller whose answers the test sets.
#pragma once
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Characters/UnitAnimOwner.h"
#include "materials/qlr_materialsystem.h"
#include "models/models_fixture.h"
#include "models/qlr_animation.h"
#include "models/qlr_meshobject.h"
#include "models/slots_fixture.h"
#include "models/xob6_writer.h"

namespace character_test {

// The owner's answers are the test's to set.
class TestOwner : public game::UnitAnimOwner {
public:
    qlr::Entity* GetAnimEntity() const override { return entity; }
    float GetAnimTimeSlice() const override { return dt; }
    float GetAnimWorldClock() const override { return clockMs; }
    bool GetAimPart(qlr::Vector3& m, qlr::Vector3& r, qlr::Vector3& f) const override
    {
        if (!hasWeapon)
            return false;
        m = muzzle;
        r = rear;
        f = front;
        return true;
    }
    qlr::Entity* GetWeaponEntity() const override { return weapon; }
    void SetAnimMoveSpeed(float speed, bool isKneeling) override
    {
        moveSpeed = speed;
        kneeling = isKneeling;
        ++speedCalls;
    }
    bool IsLocalPlayerUnit() const override { return localPlayer; }

    qlr::Entity* entity = nullptr;
    qlr::Entity* weapon = nullptr;
    float dt = 0.05f;
    float clockMs = 0.0f;
    bool hasWeapon = false;
    qlr::Vector3 muzzle{true}, rear{true}, front{true};
    float moveSpeed = -1.0f;
    bool kneeling = false;
    int speedCalls = 0;
    bool localPlayer = false;
};

class CharacterTest : public qlr_test::AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        objectsBefore = qlr::MemoryManager::GetUsage(qlr::MEMUSAGE_OBJECTS);
        materials = new qlr::IMaterialSystem(nullptr);
        materials->SetCurrent();
        materials->GetMaterial("wood");
        std::string bones;
        for (const char* bone : kBones)
            bones += std::string("<bone name='") + bone + "'/>";
        Skeletons("<skeleton name='Soldier'>" + bones + "</skeleton>");
        ASSERT_TRUE(system->LoadSkeletons("anm/skeletons.xml"));
        Write("anm/bonegroups.xml", "<groups><bonegroup name='gesture'><bone name='spine2' weight='1'/>"
                                    "<bone name='spine3' weight='1'/><bone name='righthand' weight='1'/>"
                                    "</bonegroup></groups>");
        ASSERT_TRUE(system->LoadBoneGroups("anm/bonegroups.xml"));
        Manager();
        actors = new qlr_test::ActorClass(context, "Actor");
    }
    void TearDown() override
    {
        for (qlr::Entity* e : entities) {
            e->SetObject(nullptr, nullptr);
            e->Delete();
        }
        for (qlr::Animation* a : animations)
            a->Release();
        for (qlr::MeshObject* m : models)
            delete m;
        delete actors;
        EXPECT_EQ(qlr::MemoryManager::GetUsage(qlr::MEMUSAGE_OBJECTS), objectsBefore); // balanced
        delete materials;
        AnimTest::TearDown();
    }

    // The soldier's nodes, one per bone, in a chain up the spine with the
    // arms and hands beside the neck.
    static constexpr const char* kBones[] = {"Layer1", "spine",    "spine1",   "spine2",  "spine3",
                                             "neck",   "head",     "leftarm",  "lefthand", "rightarm",
                                             "righthand"};

    // A model of the soldier's nodes with the given morph targets.
    static xob6::Model Soldier(const std::vector<std::string>& morphs = {})
    {
        xob6::Model m;
        const int n = static_cast<int>(sizeof kBones / sizeof kBones[0]);
        m.nodes.resize(n);
        for (int i = 0; i < n; ++i) {
            m.nodes[i].name = m.Name(kBones[i]);
            m.nodes[i].translation[2] = i == 0 ? 0.0f : 0.25f;
        }
        for (int i = 0; i < 5; ++i)
            m.nodes[i].child = static_cast<uint16_t>(i + 1); // Layer1 .. neck
        m.nodes[5].child = 6;                                 // neck: head
        m.nodes[5].sibling = 7;                               // the arms beside it
        m.nodes[7].child = 8;
        m.nodes[7].sibling = 9;
        m.nodes[9].child = 10;
        for (const std::string& morph : morphs)
            m.morphNames.push_back(m.Name(morph));
        xob6::Lod lod;
        lod.meshes.push_back(xob6::Quad(m, "wood"));
        m.lods.push_back(lod);
        return m;
    }
    qlr::MeshObject* LoadModel(const xob6::Model& model, const char* name = "models/soldier.xob")
    {
        auto* object = new qlr::MeshObject();
        object->SetName(name);
        models.push_back(object);
        const xob6::Bytes bytes = xob6::Write(model);
        qlr::CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_TRUE(object->Load(&stream)) << LogText();
        return object;
    }
    // An entity showing the model.
    qlr::Entity* Spawn(qlr::MeshObject* object)
    {
        auto* e = static_cast<qlr::Entity*>(actors->New(nullptr));
        if (!e)
            return nullptr;
        entities.push_back(e);
        EXPECT_TRUE(!object || e->SetObject(object, ""));
        return e;
    }
    static qlr::MeshObjectAnimatedInstance* Shown(const qlr::Entity* e)
    {
        return e ? qlr::MeshObjectAnimatedInstance::SafeCast(e->GetInstance()) : nullptr;
    }
    // An animation of `frames` frames moving the layer node forward by
    // `step` a frame (the fixture releases it).
    qlr::Animation* MakeAnimation(unsigned frames, float step = 0.0f)
    {
        qlr::AnimationSource source;
        qlr::AnimChannelSource* channel = source.AddChannel("Layer1");
        for (unsigned f : {0u, frames}) {
            qlr::QKey k;
            k.SetIdentity();
            k.translation = qlr::Vector3(step * static_cast<float>(f), 0.0f, 0.0f);
            channel->AddKeyframe(k, f);
        }
        auto* a = new qlr::Animation();
        EXPECT_TRUE(a->Build(&source));
        animations.push_back(a);
        return a;
    }

    qlr::IMaterialSystem* materials = nullptr;
    qlr_test::ActorClass* actors = nullptr;
    std::vector<qlr::MeshObject*> models;
    std::vector<qlr::Entity*> entities;
    std::vector<qlr::Animation*> animations;
    int objectsBefore = 0;
};

} // namespace character_test
