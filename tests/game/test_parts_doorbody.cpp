// The door's body over the physics world: a door whose body follows its
// animation ("special" bit 0x10) is made where its model shows the panel,
// stands in the way of a unit's body while it is closed and lets the body
// through once the opening has lifted the panel out of the doorway; closed
// again, it stands in the way again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Entities/Parts/Door2.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_animation.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/xob6_writer.h"
#include "node_model.h"
#include "part_world_test.h"
#include "physics/coll_writer.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "resources/qlr_resourcemanager.h"
#include "support/fs_fixture.h"

namespace {

using game::Door2;

// The panel rises this far at the open end of the door's animation.
constexpr float kLift = 400.0f;

class DoorBodyTest : public part_test::PartWorldTest {
protected:
    std::string ExtraKeys() const override
    {
        return "<key name=\"component\" type=\"int\"/><key name=\"speed\" type=\"float\"/>"
               "<key name=\"special\" type=\"int\"/><key name=\"animation\" type=\"string\"/>"
               "<key name=\"model\" type=\"string\"/>";
    }
    void SetUp() override
    {
        PartWorldTest::SetUp();
        if (HasFatalFailure())
            return;
        animations = new qlr::AnimationSystem();
        animations->SetCurrent();
        fsfix::Write(folder.File("data/anm/gate_skeletons.xml"),
                     "<skeletons><skeleton name='Gate'><bone name='Frame'/><bone name='Panel'/><bone name='Latch'/>"
                     "</skeleton>"
                     "</skeletons>");
        ASSERT_TRUE(animations->LoadSkeletons(qlr::CStr("anm/gate_skeletons.xml")));
        materials = new qlr::IMaterialSystem(nullptr);
        materials->SetCurrent();
        materials->GetMaterial("wood");
        resources = new qlr::IResourceManager();
        resources->SetCurrent();

        manager = new qlr::BulletManager();
        manager->SetCurrent();
        physics = static_cast<qlr::BulletWorld*>(manager->CreatePhysicsWorld(qlr::CStr("doors")));
        ASSERT_NE(physics, nullptr);
        physics->InitWorld(world, false, qlr::AAB(0, 0, 0, 0, 0, 0));
        physics->SetGravity(qlr::Vector3(0.0f, 0.0f, 0.0f));
        world->SetPhysics(physics);
        metal = manager->CloneMaterial(qlr::CStr("metal"), 0, nullptr);

        // The gate's model: the frame with its panel (node 1) and its latch
        // (node 2). Its body: the frame's lintel high above the doorway,
        // bound to no node, and the panel, a box bound to its node, 16
        // thick, 256 wide and 256 high around it.
        xob6::Model m;
        m.nodes.resize(3);
        m.nodes[0].name = m.Name("Frame");
        m.nodes[0].child = 1;
        m.nodes[1].name = m.Name("Panel");
        m.nodes[1].sibling = 2;
        m.nodes[2].name = m.Name("Latch");
        const std::vector<const char*> names = {"Frame", "Panel", "Latch", "metal", nullptr};
        qlr_test::CollWriter coll;
        coll.Header(3, 0, 3, 0, 0.0f, 0.0f, 800.0f).Floats({8.0f, 128.0f, 16.0f});
        coll.Box(1, 3, 8.0f, 128.0f, 128.0f, 1);
        geometry = manager->LoadGeometryData(qlr::CStr("models/gate.xob"), coll.bytes.data(),
                                             static_cast<qlr::uint>(coll.bytes.size()), names.data(),
                                             qlr::Vector3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(geometry, nullptr);
        model = LoadNodeModel(m, "models/gate.xob");
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(resources->AddVObject(model));

        // Its opening: the panel rises by kLift over 30 frames, a key at
        // every frame.
        qlr::AnimationSource source;
        qlr::AnimChannelSource* channel = source.AddChannel("Panel");
        for (unsigned f = 0; f <= 30u; ++f) {
            qlr::QKey key;
            key.SetIdentity();
            key.translation = qlr::Vector3(0.0f, 0.0f, kLift * static_cast<float>(f) / 30.0f);
            channel->AddKeyframe(key, f);
        }
        opening = new qlr::Animation();
        ASSERT_TRUE(opening->Build(&source));
        opening->SetName("anm/gate_open.anm");
        ASSERT_TRUE(resources->AddVObject(opening));
    }
    void TearDown() override
    {
        DeleteParts();
        if (world)
            world->SetPhysics(nullptr);
        if (physics)
            physics->Destroy();
        if (geometry)
            geometry->Release();
        if (resources && opening)
            resources->RemoveVObject(opening);
        if (resources && model)
            resources->RemoveVObject(model);
        if (opening)
            opening->Release();
        if (model)
            model->Release();
        if (manager)
            manager->Release();
        delete resources;
        resources = nullptr;
        delete materials;
        delete animations;
        PartWorldTest::TearDown();
    }
    Door2* MakeGate(const char* special)
    {
        return dynamic_cast<Door2*>(MakeFromText(std::string("$ent Component gate {\n coords \"0 0 0\"\n"
                                                             " model \"models/gate.xob\"\n"
                                                             " animation \"anm/gate_open.anm\"\n speed \"0.5\"\n"
                                                             " special \"") +
                                                     special + "\"\n}\n",
                                                 "Door2"));
    }
    // A unit's body, a sphere of 16, sent from 100 before the doorway
    // through it at 400 a second for a second; answers where it got to
    // along the way.
    float Run()
    {
        if (!runner) {
            runner = MakeFromText("$ent Component runner {\n coords \"-100 0 0\"\n}\n");
            if (!runner)
                return 0.0f;
            qlr::PhysicsGeomDef def;
            def.geometry = physics->CreateSphereGeom(16.0f);
            def.material = metal;
            physics->CreateDynamicBody(runner, qlr::Vector3(0.0f, 0.0f, 0.0f), &def, 1, 80.0f, 0xFFFFFFFFu);
        }
        qlr::PhysicsController* body = runner->GetPhysics();
        if (!body)
            return 0.0f;
        qlr::Matrix43 start(true);
        start.m[3] = qlr::Vector3(-100.0f, 0.0f, 0.0f);
        runner->SetMatrix(start);
        body->SetMatrix(start);
        body->SetAngularVelocity(qlr::Vector3(0.0f, 0.0f, 0.0f));
        for (int i = 0; i < 60; ++i) {
            body->SetVelocity(qlr::Vector3(400.0f, 0.0f, 0.0f));
            physics->Advance(1.0f / 60.0f);
        }
        return body->GetWorldTransform().m[3].x;
    }
    // The door's frames of a sixteenth of a second for dt seconds.
    void Frame(Door2& door, float dt)
    {
        for (float left = dt; left > 0.0f; left -= 0.0625f) {
            world->UpdateTimer(0.0625, 0.0);
            door.EOnFrame(nullptr, 0);
        }
    }

    qlr::AnimationSystem* animations = nullptr;
    qlr::IMaterialSystem* materials = nullptr;
    qlr::IResourceManager* resources = nullptr;
    qlr::BulletManager* manager = nullptr;
    qlr::BulletWorld* physics = nullptr;
    qlr::BulletPhysicsMaterial* metal = nullptr;
    qlr::ObjectGeometry* geometry = nullptr;
    qlr::MeshObject* model = nullptr;
    qlr::Animation* opening = nullptr;
    game::CPart* runner = nullptr;
};

TEST_F(DoorBodyTest, AClosedDoorKeepsAUnitOutAndAnOpenOneLetsItThrough)
{
    // Bit 0x10: the body follows the animation; 0x200 keeps its frames on.
    Door2* gate = MakeGate("16");
    ASSERT_NE(gate, nullptr) << LogText();
    ASSERT_NE(qlr::MeshObjectAnimatedInstance::SafeCast(gate->GetInstance()), nullptr);
    ASSERT_NE(gate->GetPhysics(), nullptr) << "the door's body";
    EXPECT_TRUE(gate->IsObstructing());

    EXPECT_LT(Run(), 0.0f) << "the closed panel stops the unit before the doorway";

    gate->Open();
    Frame(*gate, 1.0f);
    ASSERT_TRUE(gate->IsOpened());
    EXPECT_GT(Run(), 100.0f) << "the lifted panel leaves the doorway free";

    gate->Close();
    Frame(*gate, 1.0f);
    ASSERT_TRUE(gate->IsClosed());
    EXPECT_LT(Run(), 0.0f) << "closed again, the panel is back in the way";
}

TEST_F(DoorBodyTest, ADoorPlacedOpenHasItsBodyWhereItsPanelShows)
{
    // Bit 0x80: open from the start, the pose at the last frame.
    Door2* gate = MakeGate("144");
    ASSERT_NE(gate, nullptr) << LogText();
    ASSERT_TRUE(gate->IsOpened());
    ASSERT_NE(gate->GetPhysics(), nullptr);
    EXPECT_GT(Run(), 100.0f);
}

} // namespace
