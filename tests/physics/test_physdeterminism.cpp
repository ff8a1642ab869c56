// The simulation is deterministic: 300 boxes piling up over 600 steps end
// in the same transforms in two processes (each with its own addresses).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "physics_fixture.h"
#include "support/temp_folder.h"

namespace qlr_test {
namespace {

class DeterminismTest : public PhysicsWorldTest {
protected:
    // FNV-1a over the bits of every body's final matrix.
    unsigned long long RunPile()
    {
        StaticPlane(New("ground", Vector3(0, 0, 0)));
        std::vector<PhysEntity*> boxes;
        for (int i = 0; i < 300; ++i) {
            const float x = float(i % 5) * 40.0f + float(i % 3);
            const float y = float((i / 5) % 5) * 40.0f;
            const float z = 40.0f + float(i / 25) * 40.0f;
            PhysEntity* e = New("box", Vector3(x, y, z));
            if (!DynamicBox(e, Vector3(32, 32, 32), 1.0f + float(i % 4)))
                return 0;
            boxes.push_back(e);
        }
        Steps(600);
        unsigned long long hash = 1469598103934665603ull;
        for (PhysEntity* e : boxes) {
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&e->IGetMatrix());
            for (size_t i = 0; i < sizeof(Matrix43); ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
        return hash;
    }
};

// Run by the test below in a process of its own.
TEST_F(DeterminismTest, DISABLED_PileInAChildProcess)
{
    const char* out = std::getenv("QLR_PHYSICS_HASH_FILE");
    ASSERT_NE(out, nullptr);
    std::ofstream(out) << RunPile() << "\n";
}

TEST_F(DeterminismTest, PileEndsAlikeInTwoProcesses)
{
    const unsigned long long here = RunPile();
    ASSERT_NE(here, 0ull);
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string hashes[2];
    for (int run = 0; run < 2; ++run) {
        const std::string file = folder.File("hash" + std::to_string(run) + ".txt");
        const std::string command = "QLR_PHYSICS_HASH_FILE='" + file +
                                    "' '" + std::string(self) + "' --gtest_also_run_disabled_tests "
                                    "--gtest_filter=DeterminismTest.DISABLED_PileInAChildProcess >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream(file) >> hashes[run];
    }
    EXPECT_EQ(hashes[0], std::to_string(here));
    EXPECT_EQ(hashes[1], std::to_string(here));
}

} // namespace
} // namespace qlr_test
