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
