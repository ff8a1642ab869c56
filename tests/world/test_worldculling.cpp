// Entity culling of a pass: the walk of the partitioned world with its
// occluders, the static and moving culling jobs, shadow casters, draw
// distance, on-screen size and the visible groups.
#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bsp_fixture.h"
#include "core/qlr_threadmanager.h"
#include "plat_heap.h"
#include "support/identity.h"
#include "support/render_fixture.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_worldculling.h"

namespace qlr_test {
namespace {

class CullWorld : public World {
public:
    using BaseWorld::SetCurrentCamera;
};

// A model of a given radius and draw distance; its instances take the
// flags and camera mask set here.
class CullModel : public VObject {
public:
    explicit CullModel(float radius, int maxDistance = 0x7FFFFFFF)
    {
        SetBoundingBox(AAB(-radius, -radius, -radius, radius, radius, radius), radius);
        SetMaxDistance(maxDistance);
    }
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override
    {
        auto* instance = new VObjectInstance(this, owner);
        instance->SetFlags(flags);
        instance->SetCameraMask(cameraMask);
        return instance;
    }
    uint flags = 0;
    uint cameraMask = 0xFFFFFFFFu;
};

// A world over [-1024, 1024] in cells of 256, seen by camera 0 from
// (-800, 0, 0) along +x (field of view 60, far 2000) through a pipeline of a
// 720-line target.
class CullTest : public BSPWorldTest {
protected:
    void SetUp() override
    {
        BSPWorldTest::SetUp();
        BaseWorld::m_fRadiusLODScale = 1.0f;
        NewWorld();
    }
    void TearDown() override
    {
        for (WorldOccluder* o : occluders)
            world->RemoveOccluder(o);
        occluders.clear();
        ResetOccluderTables();
        BSPWorldTest::TearDown();
    }
    void NewWorld()
    {
        for (WorldOccluder* o : occluders)
            world->RemoveOccluder(o);
        occluders.clear();
        world->Cleanup();
        world->Release();
        world = new CullWorld();
        world->SetCurrent();
        world->Create(CStr("cull"), AAB(-1024, -1024, -1024, 1024, 1024, 1024), Vector3(256, 256, 256), 0xFFFFFF,
                      nullptr, 0, false);
        Matrix43 camera(true);
        camera.m[3] = Vector3(-800, 0, 0);
        world->SetCamera(0, camera);
        static_cast<CullWorld*>(world)->SetCurrentCamera(0);
    }
    BoxEntity* Put(const char* name, const AAB& box, VObject* model, bool isStatic = true)
    {
        BoxEntity* e = NewBox(name, TFL_VISIBLE | (isStatic ? TFL_STATIC : 0u));
        if (!e)
            return nullptr;
        if (model)
            e->SetObject(model, nullptr);
        e->Place(box);
        return e;
    }
    void Occluder(const AAB& box) { occluders.push_back(world->AddOccluder(Matrix43(true), box)); }

    // Culls the view; the names of the listed entities with their flags.
    std::map<std::string, uint> Cull(uint shadowMapSize = 0)
    {
        PipelineDescription d;
        d.shadowMapSize = shadowMapSize;
        pipeline = std::make_unique<Pipeline>(nullptr, d);
        pipeline->SetTargetExtents(1280.0f, 720.0f);
        pipeline->BeginFrame(world, RENDER_NORMAL, 0, world->GetCamera(0).SetupFrustum(1.0f, 2000.0f));
        world->CollectVisible(pipeline.get());
        FinishCulling();
        std::map<std::string, uint> out;
        Array<TVisibleEntity>& visible = world->GetVisibleEntities();
        for (uint i = 0; i < visible.Count(); ++i) {
            const std::string name = static_cast<BoxEntity*>(visible[i].entity)->name;
            EXPECT_EQ(out.count(name), 0u) << name << " listed twice";
            out[name] = visible[i].flags;
        }
        return out;
    }
    // The groups cover the list in order, each entry once.
    void ExpectGroupsCoverTheList()
    {
        const Array<VisibleGroup>& groups = world->GetVisibleGroups();
        uint end = 0;
        for (uint i = 0; i < groups.Count(); ++i) {
            EXPECT_GT(groups[i].end, end) << "group " << i;
            end = groups[i].end;
        }
        EXPECT_EQ(end, world->GetVisibleEntities().Count());
    }
    // The flags of the group holding the named entry.
    uint GroupFlagsOf(const std::string& name)
    {
        Array<TVisibleEntity>& visible = world->GetVisibleEntities();
        const Array<VisibleGroup>& groups = world->GetVisibleGroups();
        for (uint i = 0; i < visible.Count(); ++i) {
            if (static_cast<BoxEntity*>(visible[i].entity)->name != name)
                continue;
            for (uint g = 0; g < groups.Count(); ++g)
                if (i < groups[g].end)
                    return groups[g].flags;
        }
        return 0xFFFFFFFFu;
    }

    std::vector<WorldOccluder*> occluders;
    std::unique_ptr<Pipeline> pipeline;
};

// A wall 200 wide at 300 in front of the camera: what lies wholly in its
// shadow is dropped, static or moving; what reaches out of it, lies beside
// it or in front of it is listed; what the view does not see is not.
TEST_F(CullTest, AnOccluderHidesTheEntitiesInItsShadow)
{
    CullModel model(10.0f);
    Occluder(AAB(-500, -100, -100, -480, 100, 100));
    BoxEntity* front = Put("front", AAB(-700, -10, -10, -680, 10, 10), &model);
    front->SetEventMask(EV_VISIBLE);
    Put("behind", AAB(100, -20, -20, 120, 20, 20), &model);
    Put("moving-behind", AAB(100, 40, -10, 120, 60, 10), &model, false);
    Put("aside", AAB(100, 400, -10, 120, 420, 10), &model);
    Put("across", AAB(100, 250, -10, 120, 350, 10), &model);
    Put("moving-across", AAB(300, -20, 250, 320, 20, 450), &model, false);
    Put("outside", AAB(100, -800, -10, 120, -780, 10), &model);

    const std::map<std::string, uint> listed = Cull();
    EXPECT_EQ(GetNumOccluderVolumes(), 1u);
    std::vector<std::string> names;
    for (const auto& [name, flags] : listed) {
        names.push_back(name);
        EXPECT_EQ(flags & 0xC000u, VISIBLE_VIEW) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"across", "aside", "front", "moving-across"}));
    ExpectGroupsCoverTheList();
    EXPECT_EQ(GroupFlagsOf("front") & VGROUP_EVENT, VGROUP_EVENT);
    EXPECT_EQ(GroupFlagsOf("aside") & VGROUP_EVENT, 0u);

    // The next pass starts over: the same answer, each entity once.
    EXPECT_EQ(Cull().size(), 4u);
}

// Above the view (its top plane at 30 degrees) but within the shadow range
// of the sun straight overhead, a shadow caster is drawn only into the
// shadow map; without shadow maps it is not listed. One in the view nearer
// than the caster distance is drawn in both.
TEST_F(CullTest, ShadowCastersOutsideTheViewAreListedForTheShadowOnly)
{
    struct Case {
        bool isStatic;
        uint shadowMapSize;
        uint above;  // flags of the caster above the view, 0: not listed
        uint inView; // of the one in the view
    };
    const Case cases[] = {
        {true, 1024, VISIBLE_SHADOW, VISIBLE_VIEW | VISIBLE_SHADOW},
        {false, 1024, VISIBLE_SHADOW, VISIBLE_VIEW | VISIBLE_SHADOW},
        {true, 0, 0, VISIBLE_VIEW},
        {false, 0, 0, VISIBLE_VIEW},
    };
    CullModel model(10.0f);
    model.flags = VIF_SHADOWCASTER;
    for (const Case& c : cases) {
        NewWorld();
        Put("above", AAB(0, -10, 600, 20, 10, 620), &model, c.isStatic);
        Put("in-view", AAB(-300, -10, -10, -280, 10, 10), &model, c.isStatic);
        std::map<std::string, uint> listed = Cull(c.shadowMapSize);
        const std::string what = std::string(c.isStatic ? "static" : "moving") + " size " +
                                 std::to_string(c.shadowMapSize);
        EXPECT_EQ(listed.count("above") ? listed["above"] & 0xC000u : 0u, c.above) << what;
        EXPECT_EQ(listed.count("in-view") ? listed["in-view"] & 0xC000u : 0u, c.inView) << what;
        ExpectGroupsCoverTheList();
    }
}

// Draw distance against the rounded distance, on-screen size against the
// always-visible flag, the camera mask, and entities that show nothing.
TEST_F(CullTest, DistanceSizeCameraMaskAndMissingModelsDecideTheListing)
{
    // Draw distances are given against the rounded distance of the probe's
    // own box (moving boxes are widened to a grid); "none" is unlimited.
    constexpr int none = 1 << 20;
    struct Case {
        const char* what;
        float radius;
        int maxDistance;
        uint flags;
        uint cameraMask;
        float nearX; // the box's near side; the eye is at x = -800
        bool hasModel;
        bool listed;
    };
    const Case cases[] = {
        {"draw distance below the rounded distance (499.6 static)", 5.0f, -1, 0, ~0u, -300.4f, true, false},
        {"draw distance equal to the rounded distance", 5.0f, 0, 0, ~0u, -300.4f, true, true},
        {"too small on screen", 1.0f, none, 0, ~0u, 700.0f, true, false},
        {"too small but always visible", 1.0f, none, 1, ~0u, 700.0f, true, true},
        {"large enough", 10.0f, none, 0, ~0u, 700.0f, true, true},
        {"not shown to camera 0", 10.0f, none, 0, 2u, 0.0f, true, false},
        {"no visual instance", 10.0f, none, 0, ~0u, 0.0f, false, false},
    };
    for (const bool isStatic : {true, false}) {
        for (const Case& c : cases) {
            // Only static lists read the camera mask.
            if (!isStatic && c.cameraMask != ~0u)
                continue;
            NewWorld();
            CullModel model(c.radius);
            model.flags = c.flags;
            model.cameraMask = c.cameraMask;
            CullModel other(10.0f);
            BoxEntity* probe =
                Put("probe", AAB(c.nearX, -5, -5, c.nearX + 10, 5, 5), c.hasModel ? &model : nullptr, isStatic);
            const long rounded = std::lround(DistanceToBox(Vector3(-800, 0, 0), probe->GetBBox()));
            if (c.maxDistance != none)
                model.SetMaxDistance(static_cast<int>(rounded) + c.maxDistance);
            // A listed neighbour in the same leaf: one probe does not take
            // its list down with it.
            Put("neighbour", AAB(c.nearX, 20, -5, c.nearX + 10, 30, 5), &other, isStatic);
            const std::map<std::string, uint> listed = Cull();
            EXPECT_EQ(listed.count("probe") == 1, c.listed) << c.what << (isStatic ? " (static)" : " (moving)");
            EXPECT_EQ(listed.count("neighbour"), 1u) << c.what << (isStatic ? " (static)" : " (moving)");
            ExpectGroupsCoverTheList();
            world->Cleanup();
        }
    }
}

// With a job thread, a list whose culling job cannot be allocated is kept
// and culled on the main thread once the queue has drained: the view lists
// the same entities, each once, static or moving.
TEST_F(CullTest, ListsWhoseJobCannotBeAllocatedAreCulledAtTheEnd)
{
    CullModel model(10.0f);
    for (int i = 0; i < 3; ++i) {
        const float x = -500.0f + 300.0f * static_cast<float>(i);
        Put(("static" + std::to_string(i)).c_str(), AAB(x, -5, -5, x + 10, 5, 5), &model, true);
        Put(("moving" + std::to_string(i)).c_str(), AAB(x, 20, -5, x + 10, 30, 5), &model, false);
    }
    const std::map<std::string, uint> expected = Cull();
    ASSERT_EQ(expected.size(), 6u);

    struct JobEngine : render_fixture::FakeEngine {
        CThreadManager jobs{256};
        JobEngine() { jobs.Start(0, "JobManager1"); }
        CThreadManager* GetThreadManager(uint slot) const override
        {
            return slot == 0 ? const_cast<CThreadManager*>(&jobs) : nullptr;
        }
    } engine;
    // Both job sizes have a page already. With the heap refusing
    // everything, take their blocks until the pages are used up; the
    // requests refused then (the new pages) stay refused, so that no job
    // can be made.
    for (size_t size : {sizeof(StaticEntityCullJob), sizeof(DynamicEntityCullJob)})
        SmallBlockDelete(SmallBlockNew(size, nullptr, 0), size);
    struct Refusals {
        bool all = true;
        std::set<size_t> last, pages;
    } refusals;
    plat::SetHeapFaultHook(
        [](size_t size, void* user) {
            auto* r = static_cast<Refusals*>(user);
            if (r->all)
                r->last.insert(size);
            return r->all || r->pages.count(size) != 0;
        },
        &refusals);
    std::vector<std::pair<void*, size_t>> taken;
    for (size_t size : {sizeof(StaticEntityCullJob), sizeof(DynamicEntityCullJob)})
        for (int i = 0; i < 1 << 16; ++i) {
            refusals.last.clear();
            void* block = SmallBlockNew(size, nullptr, 0);
            if (!block) {
                refusals.pages.insert(refusals.last.begin(), refusals.last.end());
                break;
            }
            taken.emplace_back(block, size);
        }
    refusals.all = false;
    EXPECT_EQ(SmallBlockNew(sizeof(StaticEntityCullJob), nullptr, 0), nullptr);
    const std::map<std::string, uint> kept = Cull();
    plat::SetHeapFaultHook(nullptr, nullptr);
    for (const auto& block : taken)
        SmallBlockDelete(block.first, block.second);
    EXPECT_EQ(kept, expected);
    ExpectGroupsCoverTheList();
}

// A static run's groups want the visible event when an entity of the run
// that wants it passed the frustum and the occluders, even when the size
// test then drops it; one the camera may not see, the view does not hold
// or an occluder hides lends nothing. Probe and neighbour share a model and
// a leaf (x in [-768, -512], y and z in [0, 256]); the neighbour is listed.
TEST_F(CullTest, OnlyEntitiesThatPassTheBoxTestsLendTheirRunTheVisibleEvent)
{
    struct Case {
        const char* what;
        AAB probe;
        bool hiddenFromCamera;
        bool wall;
        bool probeListed;
        bool event;
    };
    // Radius 1: at distance 100 large enough on screen (3 / 720), at 270 not.
    const AAB nearProbe(-700, 40, 20, -690, 50, 30);
    const AAB farProbe(-530, 20, 20, -520, 30, 30);
    const Case cases[] = {
        {"listed", nearProbe, false, false, true, true},
        {"dropped by its size", farProbe, false, false, false, true},
        {"not shown to camera 0", nearProbe, true, false, false, false},
        {"outside the view", AAB(-700, 200, 20, -690, 210, 30), false, false, false, false},
        {"behind a wall", AAB(-560, 25, 25, -550, 35, 35), false, true, false, false},
    };
    for (const Case& c : cases) {
        NewWorld();
        CullModel model(1.0f);
        if (c.wall)
            Occluder(AAB(-640, -20, -20, -630, 80, 80));
        BoxEntity* probe = Put("probe", c.probe, &model);
        probe->SetEventMask(EV_VISIBLE);
        if (c.hiddenFromCamera)
            probe->GetInstance()->SetCameraMask(2u);
        Put("neighbour", AAB(-700, 20, 20, -690, 30, 30), &model);
        const std::map<std::string, uint> listed = Cull();
        EXPECT_EQ(listed.count("probe") == 1, c.probeListed) << c.what;
        ASSERT_EQ(listed.count("neighbour"), 1u) << c.what;
        EXPECT_EQ(GetNumOccluderVolumes(), c.wall ? 1u : 0u) << c.what;
        EXPECT_EQ((GroupFlagsOf("neighbour") & VGROUP_EVENT) != 0, c.event) << c.what;
        ExpectGroupsCoverTheList();
        world->Cleanup();
    }
}

// An entity over a split lies in two leaves and is listed once; its
// rounded distance is kept.
TEST_F(CullTest, AnEntityInTwoLeavesIsListedOnce)
{
    CullModel model(10.0f);
    BoxEntity* a = Put("static", AAB(-10, -10, -10, 10, 10, 10), &model, true);
    BoxEntity* b = Put("moving", AAB(-10, 20, -10, 10, 40, 10), &model, false);
    ASSERT_GE(LeavesOf(a).size(), 2u);
    ASSERT_GE(LeavesOf(b).size(), 2u);
    const std::map<std::string, uint> listed = Cull();
    EXPECT_EQ(listed.size(), 2u); // Cull checks each is there once
    Array<TVisibleEntity>& visible = world->GetVisibleEntities();
    for (uint i = 0; i < visible.Count(); ++i)
        EXPECT_EQ(visible[i].distance, std::lround(DistanceToBox(Vector3(-800, 0, 0), visible[i].entity->GetBBox())));
    EXPECT_EQ(static_cast<BoxEntity*>(visible[0].entity)->name == "static" ? visible[0].distance : visible[1].distance,
              790);
}

// A direct caller's classification is taken as it is: no occluder test,
// the size test only when asked for, an entity already stamped listed
// again.
TEST_F(CullTest, AddVisibleEntityTakesTheCallersClassification)
{
    CullModel tiny(1.0f);
    Occluder(AAB(-500, -100, -100, -480, 100, 100));
    BoxEntity* e = Put("hidden-tiny", AAB(700, -1, -1, 702, 1, 1), &tiny);
    Cull();
    EXPECT_EQ(world->GetVisibleEntities().Count(), 0u);
    const float minSize = 3.0f / 720.0f;
    EXPECT_FALSE(world->AddVisibleEntity(pipeline.get(), e, BaseWorld::ENTITY_VISIBLE, 5, true, 0, minSize));
    EXPECT_TRUE(world->AddVisibleEntity(pipeline.get(), e, BaseWorld::ENTITY_SHADOW_ONLY, 5, false, 0, minSize));
    EXPECT_EQ(e->GetRenderFrame(), world->GetFrameCount());
    ASSERT_EQ(world->GetVisibleEntities().Count(), 1u);
    EXPECT_EQ(world->GetVisibleEntities()[0].flags, 5u | VISIBLE_SHADOW);
    EXPECT_EQ(world->GetVisibleEntities()[0].distance, 1500);
}

// A model with levels 0 .. levels - 1 loaded and the coarsest level
// `levels` beyond the last factor.
class LevelModel : public CullModel {
public:
    LevelModel(float radius, std::initializer_list<float> factors) : CullModel(radius)
    {
        uint i = 0;
        for (float f : factors)
            SetLODFactor(i++, f);
        m_iMinLoaded = 0;
        m_iMaxLoaded = static_cast<ushort>(i);
    }
};

// The level follows the on-screen size (radius over distance + 1) through
// the factors; a child showing its parent's model takes the parent's level
// however near it is, a child of another model its own.
TEST_F(CullTest, LevelOfDetailFollowsTheSizeOrTheParent)
{
    // Radius 10: level 0 up to distance 99, 1 up to 249, 2 up to 999.
    LevelModel model(10.0f, {0.1f, 0.04f, 0.01f});
    LevelModel other(10.0f, {0.1f, 0.04f, 0.01f});
    // A clock well past the blend time: a new level is taken at once.
    const uint time = 5000;
    struct Case {
        const char* what;
        float distance;
        uint level;
    };
    const Case cases[] = {
        {"near", 40.0f, 0}, {"middle", 150.0f, 1}, {"far", 500.0f, 2}, {"beyond the last factor", 1500.0f, 3}};
    for (const Case& c : cases) {
        const float x = -800.0f + c.distance;
        BoxEntity* e = Put(c.what, AAB(x, -5, -5, x + 10, 5, 5), &model);
        ASSERT_TRUE(world->AddVisibleEntity(nullptr, e, BaseWorld::ENTITY_VISIBLE, 0, false, time, 0.0f)) << c.what;
        const TVisibleEntity& v = world->GetVisibleEntities()[world->GetVisibleEntities().Count() - 1];
        EXPECT_EQ(v.lod.target, c.level) << c.what;
        // Every level is kept as the instance's level, the coarsest too.
        EXPECT_EQ(e->GetInstance()->GetLOD(), c.level) << c.what;
    }

    BoxEntity* parent = Put("parent", AAB(600, -5, -5, 610, 5, 5), &model);
    VisibleLOD ignored;
    parent->GetInstance()->SetLOD(2, ignored, time);
    ASSERT_EQ(parent->GetInstance()->GetLOD(), 2u);
    BoxEntity* child = Put("child", AAB(-760, -5, -5, -750, 5, 5), &model);
    BoxEntity* stranger = Put("child of another model", AAB(-760, 20, -5, -750, 30, 5), &other);
    ASSERT_TRUE(parent->AddChild(child, 0));
    ASSERT_TRUE(parent->AddChild(stranger, 0));
    child->Place(AAB(-760, -5, -5, -750, 5, 5));
    stranger->Place(AAB(-760, 20, -5, -750, 30, 5));
    ASSERT_TRUE(world->AddVisibleEntity(nullptr, child, BaseWorld::ENTITY_VISIBLE, 0, false, time, 0.0f));
    EXPECT_EQ(world->GetVisibleEntities()[world->GetVisibleEntities().Count() - 1].lod.target, 2u);
    ASSERT_TRUE(world->AddVisibleEntity(nullptr, stranger, BaseWorld::ENTITY_VISIBLE, 0, false, time, 0.0f));
    EXPECT_EQ(world->GetVisibleEntities()[world->GetVisibleEntities().Count() - 1].lod.target, 0u);

    // The parent drawn at its coarsest level: the child follows it there.
    parent->GetInstance()->SetLOD(3, ignored, time + 1000);
    ASSERT_TRUE(world->AddVisibleEntity(nullptr, child, BaseWorld::ENTITY_VISIBLE, 0, false, time + 1000, 0.0f));
    EXPECT_EQ(world->GetVisibleEntities()[world->GetVisibleEntities().Count() - 1].lod.target, 3u);
}

// Entries of one leaf list are grouped so that one model call draws one
// model at one level: near and far entities of one model in one leaf,
// listed alternately, make two groups, each holding only its level; a
// static list also parts a second model at the same level.
TEST_F(CullTest, LevelsOfDetailPartTheGroupsOfALeaf)
{
    for (const bool isStatic : {true, false}) {
        NewWorld();
        // Radius 10: level 0 up to distance 199, beyond it the coarsest, 1.
        LevelModel model(10.0f, {0.05f});
        LevelModel second(10.0f, {0.05f});
        // One leaf: x in [-768, -512], y and z in [0, 256]; the eye is at
        // x = -800.
        Put("near-a", AAB(-700, 20, 20, -690, 30, 30), &model, isStatic);
        Put("far-a", AAB(-560, 20, 20, -550, 30, 30), &model, isStatic);
        Put("near-b", AAB(-690, 20, 20, -680, 30, 30), &model, isStatic);
        Put("far-b", AAB(-550, 20, 20, -540, 30, 30), &model, isStatic);
        if (isStatic)
            Put("near-second", AAB(-695, 20, 20, -685, 30, 30), &second, isStatic);
        const std::map<std::string, uint> listed = Cull();
        const std::string what = isStatic ? "static" : "moving";
        ASSERT_EQ(listed.size(), isStatic ? 5u : 4u) << what;
        ExpectGroupsCoverTheList();

        const Array<TVisibleEntity>& visible = world->GetVisibleEntities();
        const Array<VisibleGroup>& groups = world->GetVisibleGroups();
        std::map<std::string, uint> groupOf;
        uint start = 0;
        for (uint g = 0; g < groups.Count(); ++g) {
            for (uint i = start; i < groups[g].end; ++i) {
                const std::string name = static_cast<BoxEntity*>(visible[i].entity)->name;
                groupOf[name] = g;
                EXPECT_EQ(visible[i].lod.target, visible[start].lod.target) << what << " " << name;
                EXPECT_EQ(visible[i].lod.target, name.rfind("far", 0) == 0 ? 1u : 0u) << what << " " << name;
                if (isStatic) {
                    EXPECT_EQ(identity::SerialOf(visible[i].entity->GetInstance()->GetVObject()),
                              identity::SerialOf(visible[start].entity->GetInstance()->GetVObject()))
                        << what << " " << name;
                }
            }
            start = groups[g].end;
        }
        EXPECT_EQ(groupOf["near-a"], groupOf["near-b"]) << what;
        EXPECT_EQ(groupOf["far-a"], groupOf["far-b"]) << what;
        EXPECT_NE(groupOf["near-a"], groupOf["far-a"]) << what;
        EXPECT_EQ(groups.Count(), isStatic ? 3u : 2u) << what;
        world->Cleanup();
    }
}

} // namespace
} // namespace qlr_test
