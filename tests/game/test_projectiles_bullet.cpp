// Bullets: the spawn routine, the ring of 16 streaks, the spread drawn from
// the game's generator, the hit found and processed the moment a shot is
// added, the streak mesh with its tables, and the frame steps that run the
// streaks out and put a stopped bullet to sleep.
#include <gtest/gtest.h>

#include <cmath>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/Projectiles/ProjectileBullet.h"
#include "ZeveDed/Entities/Projectiles/StreakQuads.h"
#include "stream_projectile_bench.h"

namespace stream_test {
namespace {

constexpr int kBulletRow = 320;

class Bullets : public StreamTest {
protected:
    game::ProjectileBullet* MakeBullet(const game::LaunchRecord& launch)
    {
        return dynamic_cast<game::ProjectileBullet*>(Spawn(boundclass::ProjectileBullet, kBulletRow, launch));
    }
    game::ProjectileBullet* MakeBullet()
    {
        return MakeBullet(Shot(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(1000.0f, 0.0f, 0.0f)));
    }
};

TEST_F(Bullets, TheSpawnRoutineMakesNoBulletForAShotWithoutLength)
{
    const qlr::Vector3 at(5.0f, 6.0f, 7.0f);
    EXPECT_EQ(MakeBullet(Shot(at, at)), nullptr);

    game::ProjectileBullet* bullet = MakeBullet();
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->IsContinuous());
    EXPECT_FALSE(bullet->HasEditableData());
    EXPECT_EQ(bullet->GetInfo(), Info(kBulletRow));
    EXPECT_EQ(projectile_test::SerialOf(bullet->GetOwner()), projectile_test::SerialOf(owner.get()));
    EXPECT_EQ(projectile_test::SerialOf(bullet->GetWeapon()), projectile_test::SerialOf(launcher.get()));
    EXPECT_EQ(projectile_test::SerialOf(bullet->GetTarget()), projectile_test::SerialOf(target.get()));
    EXPECT_TRUE(bullet->HasOwnerFlag());
    // Launched, shown and awake; the weapon adds the first shot, so nothing
    // was traced yet.
    EXPECT_EQ(EntityFlags(bullet) & (qlr::TFL_VISIBLE | qlr::TFL_ACTIVE), qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
    EXPECT_EQ(bullet->GetEventMask() & (qlr::EV_FRAME | qlr::EV_INIT), qlr::EV_FRAME | qlr::EV_INIT);
    EXPECT_EQ(bullet->GetNextShot(), 0);
    EXPECT_TRUE(traces->traces.empty());

    // A target on the owner's side is not kept.
    target->side = &ownSide;
    game::ProjectileBullet* friendly = MakeBullet();
    ASSERT_NE(friendly, nullptr);
    EXPECT_EQ(friendly->GetTarget(), nullptr);
}

TEST_F(Bullets, AShotResolvesItsHitInsideAddShot)
{
    game::ProjectileBullet* bullet = MakeBullet();
    ASSERT_NE(bullet, nullptr);
    launcher->spread = 0.0f;
    traces->obstacles.push_back({500.0f, target.get(), 17, false, 3, qlr::Vector3(-1.0f, 0.0f, 0.0f)});
    game::LaunchRecord launch = Shot(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(1000.0f, 0.0f, 0.0f), 2.5f);
    launch.Extra = qlr::Vector3(40.0f, 0.0f, 0.0f);
    bullet->AddShot(launch);

    // The hit was handed on before any frame ran.
    ASSERT_EQ(target->hits.size(), 1u);
    const game::HitInfo& hit = target->hits[0];
    EXPECT_EQ(projectile_test::SerialOf(hit.entity), projectile_test::SerialOf(target.get()));
    EXPECT_EQ(projectile_test::SerialOf(hit.attacker), projectile_test::SerialOf(owner.get()));
    EXPECT_EQ(projectile_test::SerialOf(hit.weapon), projectile_test::SerialOf(launcher.get()));
    EXPECT_EQ(hit.source, Info(kBulletRow));
    EXPECT_TRUE(Near(hit.position, qlr::Vector3(500.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(hit.direction, qlr::Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(hit.normal, qlr::Vector3(-1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(hit.surface, 17);
    EXPECT_EQ(hit.slot, 3);
    EXPECT_EQ(hit.flags, game::HitInfo::FLAG_OWNER);
    EXPECT_TRUE(projectile_test::IsSide(hit.ownerPlayer, ownSide));

    // One trace of the shot: the owner left out, flags 1394, layer 2,
    // fourth word 4.
    ASSERT_EQ(traces->traces.size(), 1u);
    const ObstacleWorld::Trace& trace = traces->traces[0];
    EXPECT_EQ(trace.flags, 1394u);
    EXPECT_EQ(trace.mask, 2u);
    EXPECT_EQ(trace.value, 4u);
    EXPECT_EQ(trace.ignored, projectile_test::SerialOf(owner.get()));

    // The streak ends at the hit.
    const game::BulletShot& shot = bullet->GetShot(0);
    EXPECT_EQ(shot.Progress, 0.0f);
    EXPECT_TRUE(Near(shot.Start, qlr::Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(shot.End, qlr::Vector3(500.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(shot.Dir, qlr::Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(shot.PathLength, 500.0f, 1e-3f);
    EXPECT_TRUE(Near(shot.LauncherVelocity, qlr::Vector3(40.0f, 0.0f, 0.0f)));
    EXPECT_EQ(bullet->GetNextShot(), 1);

    // Surface kinds beyond the tables count as 0; a miss processes nothing
    // and runs the streak to the end point.
    traces->obstacles[0].surface = 18;
    bullet->AddShot(launch);
    ASSERT_EQ(target->hits.size(), 2u);
    EXPECT_EQ(target->hits[1].surface, 0);
    traces->obstacles.clear();
    bullet->AddShot(launch);
    EXPECT_EQ(target->hits.size(), 2u);
    EXPECT_TRUE(Near(bullet->GetShot(2).End, qlr::Vector3(1000.0f, 0.0f, 0.0f)));
}

TEST_F(Bullets, TheSeventeenthShotTakesTheOldestSlot)
{
    game::ProjectileBullet* bullet = MakeBullet();
    ASSERT_NE(bullet, nullptr);
    launcher->spread = 0.0f;
    const qlr::Vector3 from(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < game::ProjectileBullet::SHOTS; ++i)
        bullet->AddShot(Shot(from, qlr::Vector3(100.0f * float(i + 1), 0.0f, 0.0f)));
    EXPECT_EQ(bullet->GetNextShot(), 0);
    for (int i = 0; i < game::ProjectileBullet::SHOTS; ++i)
        EXPECT_TRUE(Near(bullet->GetShot(i).End, qlr::Vector3(100.0f * float(i + 1), 0.0f, 0.0f))) << i;

    bullet->AddShot(Shot(from, qlr::Vector3(0.0f, 250.0f, 0.0f)));
    EXPECT_EQ(bullet->GetNextShot(), 1);
    EXPECT_TRUE(Near(bullet->GetShot(0).End, qlr::Vector3(0.0f, 250.0f, 0.0f)));
    EXPECT_TRUE(Near(bullet->GetShot(0).Dir, qlr::Vector3(0.0f, 1.0f, 0.0f)));
    for (int i = 1; i < game::ProjectileBullet::SHOTS; ++i)
        EXPECT_TRUE(Near(bullet->GetShot(i).End, qlr::Vector3(100.0f * float(i + 1), 0.0f, 0.0f))) << i;
}

TEST_F(Bullets, TheSpreadGrowsWithTheDistanceAngleDrawnFirst)
{
    game::ProjectileBullet* bullet = MakeBullet();
    ASSERT_NE(bullet, nullptr);
    launcher->spread = 40.0f;
    struct Case {
        const char* what;
        float distance;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {"at 3200 units the radius reaches the spread", 3200.0f, 11u},
        {"another seed", 3200.0f, 12345u},
        {"at 1600 units half of it", 1600.0f, 99u},
        {"a shot of no length has none", 0.0f, 7u},
    };
    const qlr::Vector3 from(10.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The draws the shot makes, in its order: angle, then radius.
        SetRandomSeed(c.seed);
        const float angle = -6.28318530718f + 12.5663706144f * float(RandomValue()) / 32768.0f;
        const float radius = c.distance / 3200.0f * 40.0f * float(RandomValue()) / 32768.0f;
        SetRandomSeed(c.seed);
        traces->traces.clear();
        const qlr::Vector3 aim = from + qlr::Vector3(c.distance, 0.0f, 0.0f);
        bullet->AddShot(Shot(from, aim));
        ASSERT_EQ(traces->traces.size(), 1u);
        const qlr::Vector3 offset = traces->traces[0].to - aim;
        // (0, 0, radius) turned about the shot's x axis.
        EXPECT_TRUE(Near(offset, qlr::Vector3(0.0f, -radius * std::sin(angle), radius * std::cos(angle)), 1e-2f));
        EXPECT_LE(offset.Length(), c.distance / 3200.0f * 40.0f + 1e-3f);
    }

    // Over many shots at 3200 units the radius stays below the spread and
    // reaches close to it.
    SetRandomSeed(2024u);
    float largest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        traces->traces.clear();
        const qlr::Vector3 aim(3210.0f, 0.0f, 0.0f);
        bullet->AddShot(Shot(from, aim));
        const float r = (traces->traces[0].to - aim).Length();
        EXPECT_LT(r, 40.0f + 1e-3f);
        largest = std::max(largest, r);
    }
    EXPECT_GT(largest, 36.0f);
}

TEST_F(Bullets, TheStreakMeshHasTheTablesIndicesAndTextureCoordinates)
{
    game::ProjectileBullet* bullet = MakeBullet();
    ASSERT_NE(bullet, nullptr);
    qlr::MeshObject* mesh = bullet->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(MaterialOf(mesh), "streak_b");
    qlr::MeshLOD* lod = mesh->GetLOD(0);
    ASSERT_EQ(lod->GetNumMeshes(), 1u);
    ASSERT_EQ(lod->GetMeshNumVertexes(0), 128u);
    ASSERT_EQ(lod->GetMeshNumFaces(0), 96u);

    const std::uint16_t strip[18] = {0, 3, 2, 2, 1, 0, 1, 2, 7, 7, 4, 1, 4, 7, 6, 6, 5, 4};
    const float uv[8][2] = {{0, 0}, {0, 0.5f}, {1, 0.5f}, {1, 0}, {0, 0.5f}, {0, 1}, {1, 1}, {1, 0.5f}};
    const std::uint16_t* indices = lod->LockMeshIndexBuffer(0, 0, 288, true);
    ASSERT_NE(indices, nullptr);
    for (unsigned streak = 0; streak < 16; ++streak)
        for (unsigned i = 0; i < 18; ++i)
            EXPECT_EQ(indices[streak * 18 + i], strip[i] + 8 * streak) << streak << " " << i;
    lod->UnlockMeshIndexBuffer(0);
    const qlr::XTexCoord* coords = lod->LockMeshTexCoordBuffer(0, 0, 128, true);
    ASSERT_NE(coords, nullptr);
    for (unsigned v = 0; v < 128; ++v) {
        EXPECT_EQ(coords[v].u, static_cast<short>(uv[v % 8][0] * 1024.0f)) << v;
        EXPECT_EQ(coords[v].v, static_cast<short>(uv[v % 8][1] * 1024.0f)) << v;
    }
    lod->UnlockMeshTexCoordBuffer(0);
}

TEST(StreakQuadsGeometry, EightVerticesAroundTheSegmentFacingTheCamera)
{
    // The camera above the middle of the segment sees tail and head at the
    // same distance: the strip lies flat, half its width to either side.
    qlr::Vector3 out[8];
    game::StreakQuads::Build(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(100.0f, 0.0f, 0.0f),
                             qlr::Vector3(50.0f, 0.0f, 100.0f), 8.0f, out);
    // S = (A x V) W / 2 with A = (-1, 0, 0), V = (-50, 0, 100) / 111.8034.
    const float s = 4.0f * 100.0f / 111.803399f;
    const qlr::Vector3 expected[8] = {{108.0f, s, 0.0f}, {100.0f, s, 0.0f}, {100.0f, -s, 0.0f}, {108.0f, -s, 0.0f},
                                      {0.0f, s, 0.0f},   {-8.0f, s, 0.0f},  {-8.0f, -s, 0.0f},  {0.0f, -s, 0.0f}};
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(Near(out[v], expected[v])) << v;
    // A streak of no length collapses onto its point.
    game::StreakQuads::Build(qlr::Vector3(3.0f, 4.0f, 5.0f), qlr::Vector3(3.0f, 4.0f, 5.0f),
                             qlr::Vector3(50.0f, 0.0f, 100.0f), 8.0f, out);
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(Near(out[v], qlr::Vector3(3.0f, 4.0f, 5.0f))) << v;
}

TEST_F(Bullets, FrameStepsGrowRunAndRetireAStreakInTheMesh)
{
    game::ProjectileBullet* bullet = MakeBullet();
    ASSERT_NE(bullet, nullptr);
    launcher->spread = 0.0f;
    // The other slots start as zero records: free them first.
    const float dt = 0.01f; // 32 units of the 3200 a second
    const qlr::Vector3 far(0.0f, 0.0f, 5000.0f);
    for (int i = 0; i < 4; ++i)
        bullet->Step(dt, far);
    for (int i = 0; i < game::ProjectileBullet::SHOTS; ++i)
        EXPECT_FALSE(bullet->GetShot(i).IsLive()) << i;

    bullet->AddShot(Shot(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(1000.0f, 0.0f, 0.0f)));
    const qlr::Vector3 camera(96.0f, 0.0f, 100.0f);
    // Frame 1: a new streak of no length yet; it grows twice as fast.
    bullet->Step(dt, camera);
    EXPECT_FLOAT_EQ(bullet->GetShot(0).Progress, 64.0f);
    // Frame 2: 64 long, tail at the muzzle; it grows once more.
    bullet->Step(dt, camera);
    EXPECT_FLOAT_EQ(bullet->GetShot(0).Progress, 128.0f);
    // Frame 3: head at 128, tail 64 behind it, drawn facing the camera
    // above the streak's middle.
    bullet->Step(dt, camera);
    const float s = 4.0f * 100.0f / std::sqrt(32.0f * 32.0f + 100.0f * 100.0f);
    const qlr::Vector3 expected[8] = {{136.0f, s, 0.0f}, {128.0f, s, 0.0f}, {128.0f, -s, 0.0f}, {136.0f, -s, 0.0f},
                                      {64.0f, s, 0.0f},  {56.0f, s, 0.0f},  {56.0f, -s, 0.0f},  {64.0f, -s, 0.0f}};
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(Near(bullet->GetVertices()[std::size_t(v)], expected[v])) << v;
    // Free slots put their vertices at their start.
    for (std::size_t v = 8; v < game::ProjectileBullet::MESH_VERTICES; ++v)
        EXPECT_TRUE(Near(bullet->GetVertices()[v], bullet->GetShot(int(v / 8)).Start)) << v;
    // The mesh holds what was drawn.
    qlr::MeshObject* mesh = bullet->GetMesh();
    ASSERT_NE(mesh, nullptr);
    const qlr::XPosition* positions = mesh->LockMeshPositionBuffer(0, 0, 0, 8, true);
    ASSERT_NE(positions, nullptr);
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(Near(qlr::Vector3(positions[v].x, positions[v].y, positions[v].z), expected[v])) << v;
    mesh->GetLOD(0)->UnlockMeshPositionBuffer(0);

    // The launcher's speed adds to the streak's own.
    bullet->AddShot([&] {
        game::LaunchRecord launch = Shot(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(1000.0f, 0.0f, 0.0f));
        launch.Extra = qlr::Vector3(100.0f, 0.0f, 0.0f);
        return launch;
    }());
    bullet->Step(dt, camera);
    EXPECT_FLOAT_EQ(bullet->GetShot(1).Progress, 32.0f + 32.0f + 1.0f);

    // At the end the head stays at the end point while the tail catches up,
    // then the slot is free.
    int frames = 0;
    int atEnd = 0;
    while (bullet->GetShot(0).IsLive() && frames < 100) {
        const float progress = bullet->GetShot(0).Progress;
        bullet->Step(dt, camera);
        ++frames;
        if (progress >= 1000.0f && progress < 1064.0f) {
            // Vertices 1 and 2 lie to either side of the head.
            const qlr::Vector3 head = (bullet->GetVertices()[1] + bullet->GetVertices()[2]) * 0.5f;
            EXPECT_TRUE(Near(head, qlr::Vector3(1000.0f, 0.0f, 0.0f))) << progress;
            ++atEnd;
        }
    }
    EXPECT_GT(atEnd, 0);
    EXPECT_FALSE(bullet->GetShot(0).IsLive());
    EXPECT_LT(frames, 100);
    EXPECT_TRUE(Near(bullet->GetShot(0).Start, qlr::Vector3(1000.0f, 0.0f, 0.0f)));
}

TEST_F(Bullets, AfterStopTheStreaksFinishThenTheBulletSleepsUntilTheNextShot)
{
    game::ProjectileBullet* bullet = MakeBullet();
    ASSERT_NE(bullet, nullptr);
    launcher->spread = 0.0f;
    const float dt = 0.01f;
    const qlr::Vector3 camera(0.0f, 0.0f, 500.0f);
    bullet->AddShot(Shot(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(640.0f, 0.0f, 0.0f)));
    bullet->Step(dt, camera);
    EXPECT_TRUE(bullet->Stop());
    EXPECT_EQ(bullet->GetNextShot(), game::ProjectileBullet::STOPPED);

    // The streak in flight runs to its end while the bullet shows.
    int frames = 0;
    while (bullet->GetShot(0).IsLive() && frames < 100) {
        EXPECT_TRUE(EntityFlags(bullet) & qlr::TFL_VISIBLE) << frames;
        bullet->Step(dt, camera);
        ++frames;
    }
    ASSERT_LT(frames, 100);
    // 640 + 64 units at 32 a frame, the first 64 at twice that.
    EXPECT_GE(frames, 19);
    EXPECT_TRUE(EntityFlags(bullet) & qlr::TFL_VISIBLE);
    EXPECT_TRUE(bullet->GetEventMask() & qlr::EV_FRAME);

    // The next frame finds nothing live: hidden, asleep, inactive, every
    // slot and vertex at the first slot's start.
    bullet->Step(dt, camera);
    EXPECT_FALSE(EntityFlags(bullet) & qlr::TFL_VISIBLE);
    EXPECT_FALSE(EntityFlags(bullet) & qlr::TFL_ACTIVE);
    EXPECT_FALSE(bullet->GetEventMask() & qlr::EV_FRAME);
    const qlr::Vector3 rest = bullet->GetShot(0).Start;
    for (int i = 0; i < game::ProjectileBullet::SHOTS; ++i) {
        EXPECT_TRUE(Near(bullet->GetShot(i).End, rest)) << i;
        EXPECT_TRUE(Near(bullet->GetShot(i).Dir, qlr::Vector3(0.0f, 0.0f, 0.0f))) << i;
    }
    for (const qlr::Vector3& v : bullet->GetVertices())
        EXPECT_TRUE(Near(v, rest));

    // A shot wakes it.
    bullet->AddShot(Shot(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(640.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(EntityFlags(bullet) & qlr::TFL_VISIBLE);
    EXPECT_TRUE(bullet->GetEventMask() & qlr::EV_FRAME);
    EXPECT_EQ(bullet->GetNextShot(), 1);
    EXPECT_TRUE(bullet->GetShot(0).IsLive());
}

TEST_F(Bullets, AFrameReadsTheTimeSliceAndTheWorldsCamera)
{
    game::ProjectileBullet* bullet = MakeBullet();
    ASSERT_NE(bullet, nullptr);
    launcher->spread = 0.0f;
    for (int i = 0; i < 4; ++i)
        bullet->Step(0.01f, qlr::Vector3(0.0f, 0.0f, 100.0f));
    bullet->AddShot(Shot(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(1000.0f, 0.0f, 0.0f)));
    qlr::Matrix43 camera(true);
    camera.m[3] = qlr::Vector3(96.0f, 0.0f, 100.0f);
    world->SetCamera(0, camera);
    world->UpdateTimer(0.01, 0.0);
    for (int i = 0; i < 3; ++i)
        bullet->EOnFrame(nullptr, 0);
    const float s = 4.0f * 100.0f / std::sqrt(32.0f * 32.0f + 100.0f * 100.0f);
    EXPECT_TRUE(Near(bullet->GetVertices()[0], qlr::Vector3(136.0f, s, 0.0f)));
    EXPECT_TRUE(Near(bullet->GetVertices()[6], qlr::Vector3(56.0f, -s, 0.0f)));
}

} // namespace
} // namespace stream_test
