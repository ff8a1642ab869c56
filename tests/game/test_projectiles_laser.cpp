// Lasers: the beam set in the game's world and clipped to its hit and to the
// weapon's range, firing along it through water and up to ten traces, the
// kinds whose hits parts ignore, and the beam shown, hidden and redrawn
// facing the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "ZeveDed/Entities/Projectiles/ProjectileLaser.h"
#include "ZeveDed/Entities/Projectiles/StreakQuads.h"
#include "stream_projectile_bench.h"
#include "support/log_capture.h"

using namespace stream_test;

namespace {

constexpr int kStopsAtHit = 321;  // kind 7
constexpr int kThroughKind8 = 322;
constexpr int kThroughKind7 = 323;
constexpr int kNoTracerSetUp = 303; // kind 8

class Lasers : public StreamTest {
protected:
    // A laser of the row as a weapon spawns it, kept to be deleted.
    game::ProjectileLaser* Fire(int row, const qlr::Vector3& to, game::GameEntity* weapon = nullptr)
    {
        game::Projectile* made = game::Projectile::SpawnProjectile(
            owner.get(), weapon ? weapon : launcher.get(), target.get(), row, Shot(qlr::Vector3(0.0f, 0.0f, 0.0f), to));
        if (made)
            projectiles.push_back(made);
        return dynamic_cast<game::ProjectileLaser*>(made);
    }
    Struck* Obstacle(float x, int surface = 1, bool water = false, int bone = -1)
    {
        Struck* struck = Extra();
        traces->obstacles.push_back({x, struck, surface, water, bone});
        return struck;
    }
};

TEST_F(Lasers, TheBeamEndsAtItsHitOrTheWeaponsRange)
{
    // The laser item's weapon reaches 6400 units (range 100 m, RangeMod 2).
    game::Weapon* weapon = MakeWeapon(907);
    ASSERT_NE(weapon, nullptr);
    ASSERT_FLOAT_EQ(weapon->GetRange(), 6400.0f);
    struct Case {
        const char* what;
        int row;
        float aim;
        float obstacle; // 0: none
        float end;
    };
    const Case cases[] = {
        {"a beam shorter than the range and free", kStopsAtHit, 2000.0f, 0.0f, 2000.0f},
        {"a beam longer than the range is cut at it", kStopsAtHit, 10000.0f, 0.0f, 6400.0f},
        {"a beam that hits before the range ends at the hit", kStopsAtHit, 10000.0f, 3000.0f, 3000.0f},
        {"a hit beyond the range: cut at the range", kStopsAtHit, 10000.0f, 8000.0f, 6400.0f},
        {"traced through, the obstacle does not cut it", kThroughKind7, 10000.0f, 3000.0f, 6400.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        traces->obstacles.clear();
        traces->traces.clear();
        if (c.obstacle > 0.0f)
            Obstacle(c.obstacle);
        game::ProjectileLaser* laser = Fire(c.row, qlr::Vector3(c.aim, 0.0f, 0.0f), weapon);
        ASSERT_NE(laser, nullptr);
        EXPECT_EQ(laser->StopsAtHit(), c.row == kStopsAtHit);
        EXPECT_TRUE(Near(laser->GetStart(), qlr::Vector3(0.0f, 0.0f, 0.0f)));
        EXPECT_TRUE(Near(laser->GetEnd(), qlr::Vector3(c.end, 0.0f, 0.0f), 1e-2f));
        EXPECT_TRUE(Near(laser->GetDir(), qlr::Vector3(1.0f, 0.0f, 0.0f)));
        EXPECT_NEAR(laser->GetMaxLength(), c.end, 1e-2f);
        EXPECT_NEAR(laser->GetLength(), c.end, 1e-2f);
        // The beam's trace: in the game's world, ignoring nothing, flags
        // 112, layer 2, fourth word 512; nothing fired yet.
        ASSERT_EQ(traces->traces.size(), 1u);
        EXPECT_EQ(traces->traces[0].flags, 112u);
        EXPECT_EQ(traces->traces[0].mask, 2u);
        EXPECT_EQ(traces->traces[0].value, 512u);
        EXPECT_EQ(traces->traces[0].ignored, 0u);
        EXPECT_TRUE(Near(traces->traces[0].to, qlr::Vector3(c.aim, 0.0f, 0.0f)));
        for (const auto& extra : extras)
            EXPECT_TRUE(extra->hits.empty());
    }
}

TEST_F(Lasers, FiringTracedThroughStillStopsAtTheFirstSolidHit)
{
    Struck* first = Obstacle(3000.0f, 2, false, 4);
    Struck* second = Obstacle(5000.0f);
    game::ProjectileLaser* laser = Fire(kThroughKind7, qlr::Vector3(10000.0f, 0.0f, 0.0f));
    ASSERT_NE(laser, nullptr);
    ASSERT_TRUE(Near(laser->GetEnd(), qlr::Vector3(3200.0f, 0.0f, 0.0f), 1e-2f)) << "the launcher's range";
    traces->traces.clear();
    laser->AddShot(game::LaunchRecord());

    ASSERT_EQ(first->hits.size(), 1u);
    EXPECT_TRUE(second->hits.empty());
    const game::HitInfo& hit = first->hits[0];
    EXPECT_TRUE(Near(hit.position, qlr::Vector3(3000.0f, 0.0f, 0.0f), 1e-2f));
    EXPECT_TRUE(Near(hit.direction, qlr::Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(hit.surface, 2);
    EXPECT_EQ(hit.slot, 4);
    EXPECT_EQ(projectile_test::SerialOf(hit.attacker), projectile_test::SerialOf(owner.get()));
    EXPECT_EQ(projectile_test::SerialOf(hit.weapon), projectile_test::SerialOf(launcher.get()));
    EXPECT_EQ(hit.source, Info(kThroughKind7));
    // The firing trace runs 32 units past the beam's end, leaving the
    // weapon out, with flags 1394.
    ASSERT_EQ(traces->traces.size(), 1u);
    EXPECT_EQ(traces->traces[0].flags, 1394u);
    EXPECT_EQ(traces->traces[0].mask, 2u);
    EXPECT_EQ(traces->traces[0].value, 512u);
    EXPECT_EQ(traces->traces[0].ignored, projectile_test::SerialOf(launcher.get()));
    EXPECT_TRUE(Near(traces->traces[0].to, qlr::Vector3(3232.0f, 0.0f, 0.0f), 1e-2f));
    EXPECT_EQ(laser->GetLastTraceCount(), 1);
}

TEST_F(Lasers, WaterIsHitAtItsSurfaceAndTheBeamGoesOnBelow)
{
    struct Case {
        const char* what;
        bool seaEntity;
    };
    const Case cases[] = {{"a water entity", true}, {"the world's water plane", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        traces->obstacles.clear();
        target->hits.clear();
        Struck* sea = c.seaEntity ? Extra() : nullptr;
        // The beam's own trace does not stop at water; the solid target
        // behind it ends the beam.
        traces->obstacles.push_back({1000.0f, sea, 5, true, -1, qlr::Vector3(0.0f, 0.0f, 1.0f)});
        traces->obstacles.push_back({2500.0f, target.get(), 1, false, 2});
        game::ProjectileLaser* laser = Fire(kStopsAtHit, qlr::Vector3(6000.0f, 0.0f, 0.0f));
        ASSERT_NE(laser, nullptr);
        ASSERT_TRUE(Near(laser->GetEnd(), qlr::Vector3(2500.0f, 0.0f, 0.0f), 1e-2f));
        traces->traces.clear();
        laser->AddShot(game::LaunchRecord());

        ASSERT_EQ(traces->traces.size(), 2u);
        // First the surface, stopping at water.
        EXPECT_EQ(traces->traces[0].flags, 1394u);
        if (sea) {
            ASSERT_EQ(sea->hits.size(), 1u);
            EXPECT_TRUE(Near(sea->hits[0].position, qlr::Vector3(1000.0f, 0.0f, 0.0f), 1e-2f));
            EXPECT_EQ(sea->hits[0].surface, 5);
            EXPECT_TRUE(Near(sea->hits[0].normal, qlr::Vector3(0.0f, 0.0f, 1.0f)));
        }
        // Then on from the surface, no longer stopping at water, leaving
        // the owner out, toward 3200 units beyond the beam's end and 3200
        // along the trace.
        EXPECT_EQ(traces->traces[1].flags, 1394u & ~qlr::TRACE_WATER);
        EXPECT_EQ(traces->traces[1].ignored, projectile_test::SerialOf(owner.get()));
        EXPECT_TRUE(Near(traces->traces[1].from, qlr::Vector3(1000.0f, 0.0f, 0.0f), 1e-2f));
        EXPECT_TRUE(Near(traces->traces[1].to, qlr::Vector3(2500.0f + 6400.0f, 0.0f, 0.0f), 1e-1f));
        ASSERT_EQ(target->hits.size(), 1u);
        EXPECT_TRUE(Near(target->hits[0].position, qlr::Vector3(2500.0f, 0.0f, 0.0f), 1e-2f));
        EXPECT_EQ(target->hits[0].surface, 1);
        EXPECT_EQ(target->hits[0].slot, 2);
        EXPECT_EQ(laser->GetLastTraceCount(), 2);
    }
}

TEST_F(Lasers, FiringMakesTenTracesAtMostEachWaterHitLeftOutOfTheNext)
{
    // Twelve entities of the water kind along the beam, which does not
    // stop at them (it traces through).
    std::vector<Struck*> row;
    for (int i = 0; i < 12; ++i)
        row.push_back(Obstacle(100.0f * float(i + 1), 5));
    game::ProjectileLaser* laser = Fire(kThroughKind7, qlr::Vector3(1300.0f, 0.0f, 0.0f));
    ASSERT_NE(laser, nullptr);
    traces->traces.clear();
    laser->AddShot(game::LaunchRecord());

    EXPECT_EQ(traces->traces.size(), 10u);
    EXPECT_EQ(laser->GetLastTraceCount(), 10);
    // Each of the first ten is hit once: the one a trace met is never met
    // again by the next one, which starts on it.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(row[std::size_t(i)]->hits.size(), 1u) << i;
    EXPECT_TRUE(row[10]->hits.empty());
    EXPECT_TRUE(row[11]->hits.empty());
}

TEST_F(Lasers, KindEightMarksItsHitsForPartsToIgnore)
{
    struct Case {
        int row;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {kThroughKind8, game::HitInfo::FLAG_IGNORE_PARTS | game::HitInfo::FLAG_OWNER},
        {kThroughKind7, game::HitInfo::FLAG_OWNER},
    };
    traces->obstacles.push_back({500.0f, target.get(), 1, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        target->hits.clear();
        game::ProjectileLaser* laser = Fire(c.row, qlr::Vector3(1000.0f, 0.0f, 0.0f));
        ASSERT_NE(laser, nullptr);
        laser->AddShot(game::LaunchRecord());
        ASSERT_EQ(target->hits.size(), 1u);
        EXPECT_EQ(target->hits[0].flags, c.flags);
    }
    // Without the owner flag (an owner that is no unit) only the kind's
    // bit is left.
    owner->unit = false;
    target->hits.clear();
    game::ProjectileLaser* laser = Fire(kThroughKind8, qlr::Vector3(1000.0f, 0.0f, 0.0f));
    ASSERT_NE(laser, nullptr);
    laser->AddShot(game::LaunchRecord());
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].flags, game::HitInfo::FLAG_IGNORE_PARTS);
}

TEST_F(Lasers, StopHidesTheBeamAShotShowsItAndTheRedrawFacesTheCamera)
{
    game::ProjectileLaser* laser = Fire(kStopsAtHit, qlr::Vector3(100.0f, 0.0f, 0.0f));
    ASSERT_NE(laser, nullptr);
    EXPECT_TRUE(laser->IsContinuous());
    EXPECT_FALSE(laser->HasEditableData());
    EXPECT_TRUE(laser->IsActive());
    EXPECT_EQ(EntityFlags(laser) & (qlr::TFL_VISIBLE | qlr::TFL_ACTIVE), qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);

    EXPECT_TRUE(laser->Stop());
    EXPECT_FALSE(laser->IsActive());
    EXPECT_EQ(EntityFlags(laser) & (qlr::TFL_VISIBLE | qlr::TFL_ACTIVE), 0u);
    EXPECT_TRUE(laser->GetLaserFlags() & game::ProjectileLaser::STOPPED);
    laser->AddShot(game::LaunchRecord());
    EXPECT_TRUE(laser->IsActive());
    EXPECT_EQ(EntityFlags(laser) & (qlr::TFL_VISIBLE | qlr::TFL_ACTIVE), qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);

    // The mesh: one strip of the tracer set-up's material.
    qlr::MeshObject* mesh = laser->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(MaterialOf(mesh), "laser_red");
    ASSERT_EQ(mesh->GetLOD(0)->GetMeshNumVertexes(0), 8u);
    const std::uint16_t* indices = mesh->GetLOD(0)->LockMeshIndexBuffer(0, 0, 18, true);
    ASSERT_NE(indices, nullptr);
    for (unsigned i = 0; i < 18; ++i)
        EXPECT_EQ(indices[i], game::StreakQuads::Indices[i]) << i;
    mesh->GetLOD(0)->UnlockMeshIndexBuffer(0);

    // Redrawn from the start to its length, 16 wide, facing the world's
    // camera 0 above the beam's middle.
    qlr::Matrix43 camera(true);
    camera.m[3] = qlr::Vector3(50.0f, 0.0f, 100.0f);
    world->SetCamera(0, camera);
    laser->AdvanceStream(nullptr, 0.25f);
    const float s = 8.0f * 100.0f / 111.803399f;
    const qlr::Vector3 expected[8] = {{116.0f, s, 0.0f}, {100.0f, s, 0.0f}, {100.0f, -s, 0.0f}, {116.0f, -s, 0.0f},
                                      {0.0f, s, 0.0f},   {-16.0f, s, 0.0f}, {-16.0f, -s, 0.0f}, {0.0f, -s, 0.0f}};
    const qlr::XPosition* positions = mesh->LockMeshPositionBuffer(0, 0, 0, 8, true);
    ASSERT_NE(positions, nullptr);
    for (int v = 0; v < 8; ++v) {
        EXPECT_TRUE(Near(laser->GetVertices()[std::size_t(v)], expected[v])) << v;
        EXPECT_TRUE(Near(qlr::Vector3(positions[v].x, positions[v].y, positions[v].z), expected[v])) << v;
    }
    mesh->GetLOD(0)->UnlockMeshPositionBuffer(0);
}

TEST_F(Lasers, ARowWithoutATracerSetUpFiresUnseen)
{
    traces->obstacles.push_back({500.0f, target.get(), 1, false});
    LogCapture log;
    game::ProjectileLaser* laser = Fire(kNoTracerSetUp, qlr::Vector3(1000.0f, 0.0f, 0.0f));
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->GetMesh(), nullptr);
    EXPECT_TRUE(laser->StopsAtHit());
    laser->AdvanceStream(nullptr, 0.25f);
    laser->AddShot(game::LaunchRecord());
    EXPECT_EQ(target->hits.size(), 1u);
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find("material"), std::string::npos) << line;
}

} // namespace
