// The simulation is deterministic: 300 boxes piling up over 600 steps end
// in the same transforms in two processes (each with its own addresses),
// also with interaction layers, blocks and contact handlers that push their
// own bodies, whose events come in the same order with the same numbers.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "physics_fixture.h"
#include "support/temp_folder.h"

namespace qlr_test {
namespace {

// FNV-1a steps.
unsigned long long Mix(unsigned long long hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// The contact events of a busy pile: who heard, from whom, with what
// numbers, in order.
unsigned long long s_ContactLog = 0;
size_t s_ContactCount = 0;

class DeterminismTest : public PhysicsWorldTest {
protected:
    // The hash of every body's final matrix; a busy pile puts the boxes on
    // three layers (the first two apart), blocks every box against the box
    // five after it, and lets every seventh box hear its contacts and push
    // itself up on each. Its hash takes in the contact log.
    unsigned long long RunPile(bool busy)
    {
        StaticPlane(New("ground", Vector3(0, 0, 0)));
        std::vector<PhysEntity*> boxes;
        s_ContactLog = 1469598103934665603ull;
        s_ContactCount = 0;
        if (busy)
            physics->SetInteractionLayer(1, 2, false);
        for (int i = 0; i < 300; ++i) {
            const float x = float(i % 5) * 40.0f + float(i % 3);
            const float y = float((i / 5) % 5) * 40.0f;
            const float z = 40.0f + float(i / 25) * 40.0f;
            PhysEntity* e = New(("box" + std::to_string(i)).c_str(), Vector3(x, y, z));
            BulletDynamicController* c = DynamicBox(e, Vector3(32, 32, 32), 1.0f + float(i % 4));
            if (!c)
                return 0;
            boxes.push_back(e);
            if (!busy)
                continue;
            c->SetInteractionLayer(1u << (i % 3), -1);
            if (i >= 5 && !physics->CreateInteractionBlock(boxes[static_cast<size_t>(i - 5)], e))
                return 0;
            if (i % 7 == 0) {
                e->SetEventMask(EV_CONTACT);
                e->onContact = [](PhysEntity* self, const Contact* contact) {
                    s_ContactLog = Mix(s_ContactLog, self->name.data(), self->name.size());
                    s_ContactLog = Mix(s_ContactLog, &contact->m_Normal, sizeof contact->m_Normal);
                    s_ContactLog = Mix(s_ContactLog, &contact->m_fImpulse, sizeof contact->m_fImpulse);
                    s_ContactLog = Mix(s_ContactLog, &contact->m_RelVelocityBefore, sizeof(Vector3));
                    ++s_ContactCount;
                    self->GetPhysics()->ApplyImpulse(Vector3(0, 0, 4));
                };
            }
        }
        Steps(600);
        if (busy && s_ContactCount == 0)
            return 0;
        unsigned long long hash = busy ? s_ContactLog : 1469598103934665603ull;
        for (PhysEntity* e : boxes)
            hash = Mix(hash, &e->IGetMatrix(), sizeof(Matrix43));
        return hash;
    }
    // The pile's hash here and in two child processes of this program.
    void ExpectAlikeInTwoProcesses(bool busy)
    {
        const unsigned long long here = RunPile(busy);
        ASSERT_NE(here, 0ull);
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        std::string hashes[2];
        for (int run = 0; run < 2; ++run) {
            const std::string file = folder.File("hash" + std::to_string(run) + ".txt");
            const std::string command = "QLR_PHYSICS_HASH_FILE='" + file + "' QLR_PHYSICS_PILE=" +
                                        (busy ? "busy" : "plain") + " '" + std::string(self) +
                                        "' --gtest_also_run_disabled_tests "
                                        "--gtest_filter=DeterminismTest.DISABLED_PileInAChildProcess >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::ifstream(file) >> hashes[run];
        }
        EXPECT_EQ(hashes[0], std::to_string(here));
        EXPECT_EQ(hashes[1], std::to_string(here));
    }
};

// Run by the tests below in a process of its own.
TEST_F(DeterminismTest, DISABLED_PileInAChildProcess)
{
    const char* out = std::getenv("QLR_PHYSICS_HASH_FILE");
    const char* pile = std::getenv("QLR_PHYSICS_PILE");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(pile, nullptr);
    std::ofstream(out) << RunPile(std::string(pile) == "busy") << "\n";
}

TEST_F(DeterminismTest, PileEndsAlikeInTwoProcesses)
{
    ExpectAlikeInTwoProcesses(false);
}

TEST_F(DeterminismTest, PileWithLayersBlocksAndContactHandlersEndsAlikeInTwoProcesses)
{
    ExpectAlikeInTwoProcesses(true);
}

} // namespace
} // namespace qlr_test

#include "coll_writer.h"
#include "geometry_model.h"
#include "physics/qlr_bulletvehicle.h"
#include "ragdoll_fixture.h"

namespace qlr_test {
namespace {

// Four vehicles driving over a bumpy mesh and four ragdolls falling onto it.
class MixedDeterminismTest : public RagdollTest {
protected:
    void TearDown() override
    {
        for (PhysEntity* e : made) {
            physics->DestroyBody(e);
            e->SetObject(nullptr, nullptr);
        }
        delete groundModel;
        delete carModel;
        for (ObjectGeometry* g : geometries)
            g->Release();
        RagdollTest::TearDown();
    }
    // A 9 x 9 grid over 1024 units with bumps up to 8 high.
    static CollWriter Ground()
    {
        CollWriter w;
        w.Header(5, 0, 1);
        w.U16(81);
        w.U16(128);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                w.Floats({float(x) * 128.0f - 512.0f, float(y) * 128.0f - 512.0f, float((x * 7 + y * 3) % 5) * 2.0f});
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const unsigned a = unsigned(y * 9 + x);
                for (unsigned i : {a, a + 1, a + 10, a, a + 10, a + 9})
                    w.U16(i);
            }
        }
        return w;
    }
    ObjectGeometry* Load(const char* name, const CollWriter& w)
    {
        static const char* const names[] = {"part", "material/test", nullptr};
        ObjectGeometry* g = manager->LoadGeometryData(CStr(name), w.bytes.data(), static_cast<uint>(w.bytes.size()),
                                                      names, Vector3(0, 0, 0));
        if (g)
            geometries.push_back(g);
        return g;
    }
    unsigned long long RunMixed()
    {
        ObjectGeometry* ground = Load("models/ground.xob", Ground());
        CollWriter chassis;
        chassis.Box(0, 1, 64, 32, 8);
        ObjectGeometry* car = Load("models/car.xob", chassis);
        if (!ground || !car)
            return 0;
        groundModel = new GeometryModel("models/ground.xob", ground);
        carModel = new GeometryModel("models/car.xob", car);
        PhysEntity* floor = New("ground", Vector3(0, 0, 0));
        floor->SetObject(groundModel, nullptr);
        if (!physics->CreateStaticBody(floor, ~0u))
            return 0;
        std::vector<PhysEntity*> tracked;
        for (int i = 0; i < 4; ++i) {
            PhysEntity* e = New("car", Vector3(-384.0f, -300.0f + float(i) * 150.0f, 64.0f));
            e->SetObject(carModel, nullptr);
            BulletVehicleController* v = physics->CreateVehicle(e, Vector3(0, 0, 0), 100.0f, ~0u);
            if (!v)
                return 0;
            for (float x : {48.0f, -48.0f})
                for (float y : {32.0f, -32.0f})
                    v->AddWheel(Vector3(x, y, 0), Vector3(0, 0, -32), Vector3(0, 1, 0), 16.0f, VehicleWheelParams(),
                                material);
            for (uint w = 0; w < 4; ++w)
                v->ApplyEngineForce(w, 20.0f + float(i) * 10.0f);
            v->SetSteering(0, 0.05f * float(i));
            tracked.push_back(e);
        }
        std::vector<BulletRagdollController*> ragdolls;
        for (int i = 0; i < 4; ++i) {
            PhysEntity* man = Man(Vector3(200.0f, -300.0f + float(i) * 150.0f, 100.0f));
            Matrix43 m(true);
            m.m[1] = Vector3(0, 0.6f, 0.8f);
            m.m[2] = Vector3(0, -0.8f, 0.6f);
            m.m[3] = man->IGetMatrix().m[3];
            man->ISetMatrix(m);
            BulletRagdollController* r = physics->CreateRagdoll(man, CStr("Human"), 80.0f, ~0u);
            if (!r)
                return 0;
            ragdolls.push_back(r);
            tracked.push_back(man);
        }
        Steps(600);
        // Vehicles by their entity's matrix, ragdolls by their nodes.
        unsigned long long hash = 1469598103934665603ull;
        auto add = [&hash](const Matrix43& m) {
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&m);
            for (size_t i = 0; i < sizeof(Matrix43); ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ull;
        };
        for (PhysEntity* e : tracked) {
            if (e->GetPhysics()->HasType(TYPEID_BULLETRAGDOLLCONTROLLER)) {
                for (uint n = 0; n < 3; ++n)
                    add(Instance(e)->GetNodeTransform(n));
            } else {
                add(e->IGetMatrix());
            }
        }
        return hash;
    }

    GeometryModel* groundModel = nullptr;
    GeometryModel* carModel = nullptr;
    std::vector<ObjectGeometry*> geometries;
};

// Run by the test below in a process of its own.
TEST_F(MixedDeterminismTest, DISABLED_VehiclesAndRagdollsInAChildProcess)
{
    const char* out = std::getenv("QLR_PHYSICS_HASH_FILE");
    ASSERT_NE(out, nullptr);
    std::ofstream(out) << RunMixed() << "\n";
}

TEST_F(MixedDeterminismTest, VehiclesAndRagdollsEndAlikeInTwoProcesses)
{
    const unsigned long long here = RunMixed();
    ASSERT_NE(here, 0ull) << LogText();
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string hashes[2];
    for (int run = 0; run < 2; ++run) {
        const std::string file = folder.File("mixed" + std::to_string(run) + ".txt");
        const std::string command = "QLR_PHYSICS_HASH_FILE='" + file +
                                    "' '" + std::string(self) + "' --gtest_also_run_disabled_tests "
                                    "--gtest_filter=MixedDeterminismTest.DISABLED_VehiclesAndRagdollsInAChildProcess "
                                    ">/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream(file) >> hashes[run];
    }
    EXPECT_EQ(hashes[0], std::to_string(here));
    EXPECT_EQ(hashes[1], std::to_string(here));
}

} // namespace
} // namespace qlr_test
