// The world's visible set against Bullet's btDbvt: 50,000 static boxes in a
// built world with 20 wall occluders, seen from 8 views. The world walks its
// tree front to back, builds the occluders' volumes and culls each leaf's
// list through the culling jobs (frustum planes, occluder refs, level of
// detail, visible groups); Bullet's tree of the same boxes is culled with
// collideOCL (front-to-back frustum planes) whose descent drops every node
// an occluder volume of the view holds, the volumes built from the same
// walls with the same size and frustum rule. Time per view.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_occluders.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_world.h"
#include "world/qlr_worldculling.h"

using namespace qlr;

namespace {

constexpr uint kBoxes = 50000;
constexpr uint kOccluders = 20;
constexpr uint kViews = 8;
constexpr uint kModels = 8;
constexpr float kFar = 4000.0f;
constexpr float kAspect = 1280.0f / 720.0f;
const AAB kBounds(0, 0, 0, 8192, 8192, 512);

// Deterministic boxes, walls and views shared by both sides.
struct Layout {
    std::vector<AAB> boxes;
    std::vector<uint> models;
    std::vector<AAB> walls;
    std::vector<Matrix43> views;
    Layout()
    {
        uint seed = 24680;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (uint i = 0; i < kBoxes; ++i) {
            const float h = 2 + next() * 10;
            const Vector3 c(32 + next() * 8128, 32 + next() * 8128, h + next() * 120);
            boxes.push_back(AAB(c - Vector3(h, h, h), c + Vector3(h, h, h)));
            models.push_back(i % kModels);
        }
        for (uint i = 0; i < kOccluders; ++i) {
            const Vector3 c(600 + next() * 6992, 600 + next() * 6992, 150);
            const bool alongX = (i & 1) != 0;
            const Vector3 half(alongX ? 400 : 15, alongX ? 15 : 400, 150);
            walls.push_back(AAB(c - half, c + half));
        }
        for (uint i = 0; i < kViews; ++i) {
            const float yaw = 6.2831853f * static_cast<float>(i) / kViews + 0.3f;
            Matrix43 m(true);
            m.m[0] = Vector3(std::cos(yaw), std::sin(yaw), 0);
            m.m[1] = Vector3(-std::sin(yaw), std::cos(yaw), 0);
            m.m[2] = Vector3(0, 0, 1);
            m.m[3] = Vector3(2048 + next() * 4096, 2048 + next() * 4096, 60);
            views.push_back(m);
        }
    }
};

const Layout& GetLayout()
{
    static Layout layout;
    return layout;
}

// An entity whose box is set exactly.
class BoxEntity : public Entity {
public:
    BoxEntity(const Class* cls, const EntitySource* source) : Entity(cls, source) {}
    AAB GetUserBoundBox() override { return box; }
    AAB box = AAB(0, 0, 0, 0, 0, 0);
};

class BoxClass : public EntityClass {
public:
    explicit BoxClass(ScriptModule* module) : EntityClass(module, "Box", sizeof(BoxEntity), nullptr) {}
    void Initialize(Instance* instance, const void* data) const override
    {
        if (!instance)
            return;
        auto* e = ::new (static_cast<void*>(instance)) BoxEntity(this, static_cast<const EntitySource*>(data));
        AfterConstruct(e, static_cast<const EntitySource*>(data));
    }
};

// A model of one radius, always drawn however small, so that both sides
// decide by planes and occluders alone.
class BoxModel : public VObject {
public:
    explicit BoxModel(float radius) { SetBoundingBox(AAB(-radius, -radius, -radius, radius, radius, radius), radius); }
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override
    {
        auto* instance = new VObjectInstance(this, owner);
        instance->SetFlags(1);
        return instance;
    }
};

ViewFrustum FrustumOf(const Matrix43& view)
{
    ViewFrustum f;
    const float half = 0.5235988f; // 60 degrees across the height
    f.InitPerspective(ViewFrustum::PLANES_ALL, view, std::atan(std::tan(half) * kAspect), half, 1.0f, kFar);
    return f;
}

struct WorldScene {
    StaticBuffer* pool = CreateStaticBuffer(1 << 22, 0);
    ScriptContext* context = new ScriptContext(pool);
    BoxClass* boxes = new BoxClass(context);
    World* world = new World();
    std::vector<std::unique_ptr<BoxModel>> models;
    std::vector<BoxEntity*> entities;
    WorldScene()
    {
        ScriptContext::m_pCurrent = context;
        BaseWorld::m_fRadiusLODScale = 1.0f;
        world->SetCurrent();
        world->Create(CStr("bench"), kBounds, Vector3(256, 256, 256), 0xFFFFFF, nullptr, 0, false);
        const Layout& layout = GetLayout();
        for (uint i = 0; i < kModels; ++i)
            models.push_back(std::make_unique<BoxModel>(4.0f + 2.0f * static_cast<float>(i)));
        for (uint i = 0; i < kBoxes; ++i) {
            auto* e = static_cast<BoxEntity*>(boxes->New(nullptr));
            e->SetFlags(TFL_VISIBLE | TFL_STATIC);
            e->SetObject(models[layout.models[i]].get(), nullptr);
            e->box = layout.boxes[i];
            e->SetFlags(TFL_USERBBOX | TFL_FORCEBBOX);
            e->DirtyFlags(TFL_RELINK);
            e->Update();
            entities.push_back(e);
        }
        for (const AAB& wall : layout.walls)
            world->AddOccluder(Matrix43(true), wall);
    }
};

WorldScene& GetWorldScene()
{
    static WorldScene scene;
    return scene;
}

void BM_VisibleSet_world(benchmark::State& state)
{
    WorldScene& s = GetWorldScene();
    const Layout& layout = GetLayout();
    PipelineDescription d;
    Pipeline pipeline(nullptr, d);
    pipeline.SetTargetExtents(1280.0f, 720.0f);
    std::vector<ViewFrustum> frusta;
    for (const Matrix43& v : layout.views)
        frusta.push_back(FrustumOf(v));
    uint visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (uint v = 0; v < kViews; ++v) {
            s.world->SetCamera(0, layout.views[v]);
            pipeline.BeginFrame(s.world, RENDER_NORMAL, 0, frusta[v]);
            s.world->CollectVisible(&pipeline);
            FinishCulling();
            visible += s.world->GetVisibleEntities().Count();
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kViews);
    state.counters["visible_per_view"] = static_cast<double>(visible) / kViews;
}

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

// Drops the nodes an occluder volume holds, counts the leaves reached.
struct OccluderCollide : btDbvt::ICollide {
    const std::vector<OccluderVolume>* volumes = nullptr;
    uint found = 0;
    bool Hidden(const btDbvtVolume& v) const
    {
        const btVector3 c = v.Center(), e = v.Extents();
        const Vector3 centre(c.x(), c.y(), c.z()), extent(e.x(), e.y(), e.z());
        for (const OccluderVolume& o : *volumes) {
            uint p = 0;
            while (p < o.numPlanes && BoxInsidePlane(o.planes[p], centre, extent))
                ++p;
            if (p == o.numPlanes)
                return true;
        }
        return false;
    }
    bool Descent(const btDbvtNode* node) override { return !Hidden(node->volume); }
    void Process(const btDbvtNode*) override { ++found; }
};

void BM_VisibleSet_bullet(benchmark::State& state)
{
    const Layout& layout = GetLayout();
    btDbvt tree;
    for (uint i = 0; i < kBoxes; ++i)
        tree.insert(btDbvtVolume::FromMM(Bt(layout.boxes[i].min), Bt(layout.boxes[i].max)), nullptr);
    tree.optimizeTopDown();
    std::vector<ViewFrustum> frusta;
    for (const Matrix43& v : layout.views)
        frusta.push_back(FrustumOf(v));
    std::vector<OccluderVolume> volumes;
    volumes.reserve(kOccluders);
    WorldOccluder occluder;
    occluder.transform = Matrix43(true);
    uint visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (uint v = 0; v < kViews; ++v) {
            const ViewFrustum& f = frusta[v];
            const Vector3 eye = layout.views[v].m[3];
            // The same walls as volumes: large enough for their distance
            // and not outside the view.
            volumes.clear();
            for (const AAB& wall : layout.walls) {
                const Vector3 centre = (wall.min + wall.max) * 0.5f;
                const float halfDiagonal = (wall.max - wall.min).Length() * 0.5f;
                if (halfDiagonal / (Vector3::Distance(eye, centre) + 1.0f) < 0.25f || !f.TestAABB(wall))
                    continue;
                occluder.box = wall;
                volumes.emplace_back();
                BuildOccluderVolume(occluder, volumes.back(), layout.views[v]);
            }
            btVector3 normals[ViewFrustum::MAX_PLANES];
            btScalar offsets[ViewFrustum::MAX_PLANES];
            for (uint p = 0; p < f.numPlanes; ++p) {
                normals[p] = btVector3(f.planes[p].x, f.planes[p].y, f.planes[p].z);
                offsets[p] = -f.planes[p].w;
            }
            OccluderCollide collide;
            collide.volumes = &volumes;
            // g++ sees Bullet's box classification take a corner choice
            // outside the eight its plane signs can give, and warns of
            // corners never set on that path.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
            btDbvt::collideOCL(tree.m_root, normals, offsets, Bt(layout.views[v].m[0]), static_cast<int>(f.numPlanes),
                               collide, false);
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            visible += collide.found;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kViews);
    state.counters["visible_per_view"] = static_cast<double>(visible) / kViews;
}

BENCHMARK(BM_VisibleSet_world)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisibleSet_bullet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"Visible set of 50,000 boxes with 20 occluders, per view, World / btDbvt", "BM_VisibleSet_world",
         "BM_VisibleSet_bullet"},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
