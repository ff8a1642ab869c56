// The aim's traces of the controlled unit's heads-up target (the session's
// aim trace over the engine world, as the game object answers them) over a
// scene of 1,000 static boxes, each a solid entity with a static Bullet box
// body of the engine's physics world, against plain Bullet's
// btCollisionWorld::rayTest with the closest-hit callback over the same
// boxes as static collision objects: 10,000 lines of 32,000 units from eye
// points above the scene, in traces per second (the ratio is the time per
// trace, ours over the peer's). Both sides must find the same lines
// blocked, but for lines that graze a box within Bullet's tolerance.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ZeveDed/Session/SessionGroundTrace.h"
#include "physics/qlr_bulletworld.h"
#include "bench_bare_bullet.h"
#include "bench_bullet_scene.h"
#include "bench_common.h"
#include "bench_crates.h"

using namespace qlr;

namespace {

constexpr unsigned kHudBoxes = 1000;
constexpr unsigned kHudRays = 10000;
constexpr float kHudReach = 32000.0f;
const AAB kHudBounds(0, 0, 0, 4096, 4096, 512);

unsigned g_hudSeed = 24680;
float NextHud() { return benchcrates::NextUnit(g_hudSeed); }

// Deterministic boxes and aim lines shared by both sides: the eyes stand
// above every box (a line that starts inside a box is met at once by the
// world's trace, never by Bullet's) and look out at most 20 degrees below
// the horizon.
struct HudInput {
    std::vector<AAB> boxes;
    std::vector<Vector3> from, to;
    HudInput()
    {
        for (unsigned i = 0; i < kHudBoxes; ++i) {
            const Vector3 c(64 + NextHud() * 3968, 64 + NextHud() * 3968, 16 + NextHud() * 112);
            const Vector3 h(16 + NextHud() * 48, 16 + NextHud() * 48, 16 + NextHud() * 48);
            boxes.push_back(AAB(c - h, c + h));
        }
        for (unsigned i = 0; i < kHudRays; ++i) {
            const Vector3 eye(NextHud() * 4096, NextHud() * 4096, 200 + NextHud() * 256);
            const float heading = NextHud() * 6.2831853f;
            const float pitch = -NextHud() * 0.34906585f;
            const Vector3 u(std::cos(heading) * std::cos(pitch), std::sin(heading) * std::cos(pitch),
                            std::sin(pitch));
            from.push_back(eye + u * 64.0f);
            to.push_back(eye + u * kHudReach);
        }
    }
};

const HudInput& GetHudInput()
{
    static HudInput input;
    return input;
}

btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

struct HudScene {
    benchscene::BulletScene scene{"bench_hudtrace", "hudtrace", kHudBounds, Vector3(128, 128, 128), true};
    benchcrates::CrateClass* crates = new benchcrates::CrateClass(scene.context);
    benchscene::BareBulletWorld bare{scene.manager->GetCollisionConfiguration(), 0.0f};
    BulletWorld* physics = static_cast<BulletWorld*>(scene.manager->CreatePhysicsWorld(CStr("hudtrace")));
    HudScene()
    {
        physics->InitWorld(scene.world, false, AAB(0, 0, 0, 0, 0, 0));
        for (const AAB& b : GetHudInput().boxes) {
            const Vector3 half = (b.max - b.min) * 0.5f;
            benchcrates::Crate* crate = crates->Place(b);
            Matrix43 at(true);
            at.m[3] = (b.min + b.max) * 0.5f;
            crate->ISetMatrix(at);
            crate->DirtyFlags(TFL_RELINK);
            crate->Update();
            PhysicsGeomDef box;
            box.geometry = physics->CreateBoxGeom(b.max - b.min);
            box.material = scene.material;
            physics->CreateStaticBody(crate, &box, 1, ~0u);
            btCollisionObject* object = bare.AddStatic(new btBoxShape(ToBt(half)), btCollisionObject::CF_STATIC_OBJECT);
            object->getWorldTransform().setOrigin(ToBt((b.min + b.max) * 0.5f));
            bare.World()->updateSingleAabb(object);
        }
    }
};

HudScene& GetHudScene()
{
    static HudScene scene;
    return scene;
}

unsigned OurHits()
{
    HudScene& s = GetHudScene();
    const HudInput& in = GetHudInput();
    unsigned hits = 0;
    for (unsigned i = 0; i < kHudRays; ++i) {
        game::InteractiveSession::AimHit hit;
        hits += SessionGroundTrace::RunAim(s.scene.world, in.from[i], in.to[i], nullptr, nullptr, hit) ? 1 : 0;
    }
    return hits;
}

unsigned PeerHits()
{
    HudScene& s = GetHudScene();
    const HudInput& in = GetHudInput();
    unsigned hits = 0;
    for (unsigned i = 0; i < kHudRays; ++i) {
        btCollisionWorld::ClosestRayResultCallback callback(ToBt(in.from[i]), ToBt(in.to[i]));
        s.bare.World()->rayTest(ToBt(in.from[i]), ToBt(in.to[i]), callback);
        hits += callback.hasHit() ? 1 : 0;
    }
    return hits;
}

void BM_HudTraces_ours(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OurHits());
    state.SetItemsProcessed(state.iterations() * kHudRays);
}

void BM_HudTraces_bullet(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PeerHits());
    state.SetItemsProcessed(state.iterations() * kHudRays);
}

BENCHMARK(BM_HudTraces_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HudTraces_bullet)->Unit(benchmark::kMillisecond);

} // namespace

// Whether line i meets a box grown by `grow` on every side (shrunk when
// negative), by slabs in double precision.
bool ExactlyBlocked(unsigned i, double grow)
{
    const HudInput& in = GetHudInput();
    const double from[3] = {in.from[i].x, in.from[i].y, in.from[i].z};
    const double to[3] = {in.to[i].x, in.to[i].y, in.to[i].z};
    for (const AAB& b : in.boxes) {
        double enter = 0.0, leave = 1.0;
        for (int k = 0; k < 3 && enter <= leave; ++k) {
            const double lo = b.min[k] - grow, hi = b.max[k] + grow, d = to[k] - from[k];
            if (d == 0.0) {
                if (from[k] < lo || from[k] > hi)
                    leave = -1.0;
                continue;
            }
            const double a = (lo - from[k]) / d, c = (hi - from[k]) / d;
            enter = std::max(enter, std::min(a, c));
            leave = std::min(leave, std::max(a, c));
        }
        if (enter <= leave)
            return true;
    }
    return false;
}

// Bullet's ray test against convex shapes stops within a tolerance of the
// surface, so a line that grazes a box's edge closer than that may be
// blocked for Bullet and clear for the exact answer, or the other way
// round. Such a line counts as agreeing when our answer is the exact one;
// any other difference refuses the run.
constexpr double kBulletTolerance = 0.05;

bool SidesAgree()
{
    HudScene& s = GetHudScene();
    const HudInput& in = GetHudInput();
    unsigned ours = 0, peer = 0, grazing = 0;
    bool agree = true;
    for (unsigned i = 0; i < kHudRays; ++i) {
        game::InteractiveSession::AimHit hit;
        const bool a = SessionGroundTrace::RunAim(s.scene.world, in.from[i], in.to[i], nullptr, nullptr, hit);
        btCollisionWorld::ClosestRayResultCallback callback(ToBt(in.from[i]), ToBt(in.to[i]));
        s.bare.World()->rayTest(ToBt(in.from[i]), ToBt(in.to[i]), callback);
        const bool b = callback.hasHit();
        ours += a ? 1 : 0;
        peer += b ? 1 : 0;
        if (a == b)
            continue;
        if (a == ExactlyBlocked(i, 0.0) &&
            ExactlyBlocked(i, -kBulletTolerance) != ExactlyBlocked(i, kBulletTolerance)) {
            ++grazing;
            continue;
        }
        agree = false;
        std::fprintf(stderr, "line %u from %.9g %.9g %.9g to %.9g %.9g %.9g: ours %s, Bullet %s\n", i, in.from[i].x,
                     in.from[i].y, in.from[i].z, in.to[i].x, in.to[i].y, in.to[i].z, a ? "blocked" : "clear",
                     b ? "blocked" : "clear");
    }
    std::printf("aim lines blocked: ours %u, Bullet %u of %u (%u grazing within Bullet's tolerance, where ours is "
                "the exact answer)\n",
                ours, peer, kHudRays, grazing);
    return agree;
}

int main(int argc, char** argv)
{
    if (!SidesAgree()) {
        std::fprintf(stderr, "bench_hudtrace: the two sides disagree on the blocked lines\n");
        return 1;
    }
    const std::vector<RatioPair> pairs = {
        {"10,000 aim traces over 1,000 static boxes, session aim trace / btCollisionWorld::rayTest",
         "BM_HudTraces_ours", "BM_HudTraces_bullet", 1.2},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
