// Entity links in the partitioned world: moving and static links, their
// leaf lists, bounds and render batches.
#include "bsp_fixture.h"
#include "support/identity.h"

namespace qlr_test {
namespace {

// A visual object of a given size whose instances carry a skin.
class SizedObject : public VObject {
public:
    explicit SizedObject(float radius) { SetBoundingBox(AAB(-radius, -radius, -radius, radius, radius, radius), radius); }
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override;
    ushort skin = 0;
    uint flags = 0;
};

class SkinInstance : public VObjectInstance {
public:
    SkinInstance(VObject* object, VObjectOwner* owner, ushort skin, uint flags) : VObjectInstance(object, owner)
    {
        m_iSkin = skin;
        m_iFlags = flags;
    }
};

VObjectInstance* SizedObject::AllocInstance(VObjectOwner* owner, CStr)
{
    return new SkinInstance(this, owner, skin, flags);
}

using LinkTest = BSPWorldTest;

TEST_F(LinkTest, EntityWithoutLinkBitsGetsALinkButNoList)
{
    Build8();
    BoxEntity* e = NewBox("a", 0);
    world->Link(e, AAB(40, 40, 40, 100, 50, 50));
    SceneTreeLink* link = e->GetSceneTreeLink();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(identity::SerialOf(link->entity), identity::SerialOf(e));
    EXPECT_NE(link->top, nullptr);
    EXPECT_EQ(link->count, 0u);
    EXPECT_TRUE(LeavesOf(e).empty());
}

TEST_F(LinkTest, MovingEntityOverSixLeavesRecordsFourAndUnlinksAll)
{
    Build8();
    BoxEntity* e = NewBox("a", TFL_VISIBLE);
    // Three cells along x, two along y, one along z.
    world->Link(e, AAB(40, 40, 40, 120, 90, 60));
    EXPECT_EQ(LeavesOf(e).size(), 6u);
    auto* link = static_cast<DynamicSceneLink*>(e->GetSceneTreeLink());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->count, 4u);
    EXPECT_FALSE(link->top->IsLeaf());
    world->Unlink(e, false);
    EXPECT_TRUE(LeavesOf(e).empty());
    EXPECT_EQ(link->count, 0u);
    EXPECT_EQ(link->top, nullptr);
    EXPECT_TRUE(
        identity::IsSameByMember(e->GetSceneTreeLink(), link, &SceneTreeLink::count)); // kept for the next link
    for (uint i = 0; i < world->GetModel().GetNumLeafs(); ++i)
        EXPECT_EQ(world->GetModel().GetLeaf(i)->dynamics, nullptr) << i; // emptied lists are gone

    // Two leaves: recorded and removed through the record. Linking twice
    // lists the entity once.
    world->Link(e, AAB(40, 40, 40, 80, 50, 50));
    world->Link(e, AAB(40, 40, 40, 80, 50, 50));
    EXPECT_EQ(LeavesOf(e).size(), 2u);
    world->Unlink(e, true);
    EXPECT_EQ(e->GetSceneTreeLink(), nullptr);
    EXPECT_TRUE(LeavesOf(e).empty());
}

TEST_F(LinkTest, StaticLinksKeepEveryLeaf)
{
    Build8();
    BoxEntity* one = NewBox("one", TFL_VISIBLE | TFL_STATIC);
    one->Place(AAB(40, 40, 40, 50, 50, 50));
    auto* link = static_cast<StaticSceneLink*>(one->GetSceneTreeLink());
    ASSERT_NE(link, nullptr);
    const std::vector<uint> leaves = LeavesOf(one);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(link->count, leaves[0] | 0x80000000u);
    EXPECT_EQ(link->indices, nullptr);
    EXPECT_TRUE(IsSameNode(link->top, world->GetModel().GetLeaf(leaves[0])->parent));

    BoxEntity* wide = NewBox("wide", TFL_SOLID | TFL_STATIC);
    wide->Place(AAB(40, 40, 40, 120, 90, 60));
    auto* wideLink = static_cast<StaticSceneLink*>(wide->GetSceneTreeLink());
    EXPECT_EQ(wideLink->count, 6u);
    ASSERT_NE(wideLink->indices, nullptr);
    EXPECT_EQ(LeavesOf(wide).size(), 6u);

    // Moving it relinks it: the old leaves forget it.
    wide->Place(AAB(200, 200, 200, 210, 210, 210));
    EXPECT_EQ(LeavesOf(wide).size(), 1u);
    world->Unlink(wide, true);
    EXPECT_TRUE(LeavesOf(wide).empty());

    // Turning an entity static changes its link's form.
    BoxEntity* mover = NewBox("mover", TFL_VISIBLE);
    world->Link(mover, AAB(40, 40, 40, 50, 50, 50));
    mover->SetFlags(TFL_STATIC);
    EXPECT_EQ(mover->GetSceneTreeLink(), nullptr);
    mover->Place(AAB(40, 40, 40, 50, 50, 50));
    EXPECT_EQ(static_cast<StaticSceneLink*>(mover->GetSceneTreeLink())->count & 0x80000000u, 0x80000000u);
}

TEST_F(LinkTest, StaticListBoundsFollowTheirEntities)
{
    Build8();
    BoxEntity* big = NewBox("big", TFL_VISIBLE | TFL_STATIC);
    big->Place(AAB(33, 33, 33, 63, 63, 63));
    BoxEntity* small = NewBox("small", TFL_VISIBLE | TFL_STATIC);
    small->Place(AAB(40, 40, 40, 50, 50, 50));
    const std::vector<uint> leaves = LeavesOf(small);
    ASSERT_EQ(leaves.size(), 1u);
    const StaticEntityList* list = world->GetModel().GetLeaf(leaves[0])->statics;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->entities.Count(), 2u);
    EXPECT_EQ(list->bounds.min.x, 33.0f);
    EXPECT_EQ(list->centre.x, 48.0f);
    world->Unlink(big, true);
    EXPECT_EQ(list->entities.Count(), 1u);
    EXPECT_EQ(list->bounds.min.x, 40.0f);
    EXPECT_EQ(list->bounds.max.z, 50.0f);
    EXPECT_EQ(list->centre.y, 45.0f);
    EXPECT_FLOAT_EQ(list->radius, std::sqrt(300.0f) / 2);
    world->Unlink(small, true);
    EXPECT_EQ(world->GetModel().GetLeaf(leaves[0])->statics, nullptr);
}

TEST_F(LinkTest, BatchesPutLargerObjectsFirstAndGroupObjectAndSkin)
{
    Build8();
    SizedObject large(20.0f), smallObj(5.0f);
    struct Spec {
        const char* name;
        SizedObject* object;
        ushort skin;
        uint flags;
    };
    const Spec specs[] = {{"s1", &smallObj, 0, 0x1}, {"bare", nullptr, 0, 0},  {"l1", &large, 1, 0x10},
                          {"s2", &smallObj, 0, 0x2}, {"l0", &large, 0, 0x20}, {"l1b", &large, 1, 0x40}};
    std::vector<BoxEntity*> entities;
    for (const Spec& s : specs) {
        BoxEntity* e = NewBox(s.name, TFL_VISIBLE | TFL_STATIC);
        if (s.object) {
            s.object->skin = s.skin;
            s.object->flags = s.flags;
            e->SetObject(s.object, s.name);
        }
        e->Place(AAB(40, 40, 40, 50, 50, 50));
        entities.push_back(e);
    }
    const std::vector<uint> leaves = LeavesOf(entities[0]);
    ASSERT_EQ(leaves.size(), 1u);
    StaticEntityList* list = world->GetModel().GetLeaf(leaves[0])->statics;
    ASSERT_EQ(list->entities.Count(), 6u);
    list->RebuildBatches();
    // Without an instance first, then the large object by skin, then the
    // small one.
    std::vector<std::string> order;
    for (Entity* e : list->entities)
        order.push_back(static_cast<BoxEntity*>(e)->name);
    EXPECT_EQ(order[0], "bare");
    EXPECT_EQ(order[1], "l0");
    EXPECT_TRUE((order[2] == "l1" && order[3] == "l1b") || (order[2] == "l1b" && order[3] == "l1"));
    ASSERT_EQ(list->batches.Count(), 4u);
    EXPECT_EQ(list->batches[0].object, nullptr);
    EXPECT_EQ(list->batches[0].end, 1u);
    // Placing marks every instance's light interactions stale.
    const uint stale = VIF_INTERACTIONSDIRTY;
    ASSERT_NE(identity::SerialOf(&large), 0u);
    EXPECT_EQ(identity::SerialOf(list->batches[1].object), identity::SerialOf(&large));
    EXPECT_EQ(list->batches[1].flags, 0x20u | stale);
    EXPECT_EQ(list->batches[2].end, 4u);
    EXPECT_EQ(list->batches[2].flags, 0x50u | stale);
    EXPECT_EQ(identity::SerialOf(list->batches[3].object), identity::SerialOf(&smallObj));
    EXPECT_EQ(list->batches[3].flags, 0x3u | stale);
    EXPECT_EQ(list->batches[3].end, 6u);
    // Any change asks for a rebuild.
    world->Unlink(entities[0], true);
    EXPECT_EQ(list->batches.Count(), 0u);
    for (BoxEntity* e : entities)
        e->SetObject(nullptr, nullptr);
}

TEST_F(LinkTest, DynamicVisibleBounds)
{
    Build8();
    BoxEntity* seen = NewBox("seen", TFL_VISIBLE);
    BoxEntity* solid = NewBox("solid", TFL_SOLID);
    world->Link(seen, AAB(40, 40, 40, 50, 50, 50));
    world->Link(solid, AAB(34, 34, 34, 60, 60, 60));
    const std::vector<uint> leaves = LeavesOf(seen);
    ASSERT_EQ(leaves.size(), 1u);
    DynamicEntityList* list = world->GetModel().GetLeaf(leaves[0])->dynamics;
    EXPECT_EQ(list->boundsValid, 0);
    // Only visible entities count, by their own boxes.
    EXPECT_TRUE(list->ComputeVisibleBounds());
    EXPECT_EQ(list->bounds.min.x, seen->GetBBox().min.x);
    EXPECT_EQ(list->bounds.max.x, seen->GetBBox().max.x);
    world->Unlink(seen, true);
    EXPECT_FALSE(list->ComputeVisibleBounds());
}

} // namespace
} // namespace qlr_test

namespace qlr_test {
namespace {

TEST_F(LinkTest, LinkingAgainMovesTheEntity)
{
    Build8();
    // Without an unlink between, a second link replaces the first: no
    // leaf keeps the entity from before (a moving link records only four
    // leaves below its first top node, a static one its latest leaves).
    for (uint flags : {uint(TFL_VISIBLE), uint(TFL_VISIBLE | TFL_STATIC)}) {
        SCOPED_TRACE(flags);
        BoxEntity* e = NewBox("e", flags);
        world->Link(e, AAB(40, 40, 40, 80, 50, 50));
        world->Link(e, AAB(140, 140, 140, 240, 200, 150));
        const std::vector<uint> now = LeavesOf(e);
        for (uint i : now)
            EXPECT_GE(world->GetModel().GetLeaf(i)->bounds.max.x, 140.0f);
        EXPECT_EQ(now.size(), 4u * 3u * 1u);
        world->Unlink(e, true);
        EXPECT_TRUE(LeavesOf(e).empty());
    }
}

} // namespace
} // namespace qlr_test

namespace qlr_test {
namespace {

TEST_F(LinkTest, BuildingAgainLeavesNothingInTheOldTree)
{
    Build8();
    BoxEntity* moving = NewBox("moving", TFL_VISIBLE);
    world->Link(moving, AAB(10, 10, 10, 200, 200, 200));
    BoxEntity* fixed = NewBox("fixed", TFL_VISIBLE | TFL_STATIC);
    fixed->Place(AAB(40, 40, 40, 50, 50, 50));
    world->InsertEnvMap(Vector3(100, 100, 100), nullptr);
    world->Create(CStr("again"), AAB(0, 0, 0, 128, 128, 128), Vector3(64, 64, 64), 0xFFFFFF, nullptr, 0, false);
    world->SetCurrent();
    EXPECT_EQ(moving->GetSceneTreeLink(), nullptr);
    EXPECT_EQ(fixed->GetSceneTreeLink(), nullptr);
    EXPECT_TRUE(LeavesOf(fixed).empty());
    EXPECT_TRUE(
        IsSameNode(world->GetEnvMap(0)->leaf, world->GetModel().FindPointLeaf(nullptr, Vector3(100, 100, 100))));
    // The next update links them into the new tree.
    fixed->Update();
    EXPECT_EQ(LeavesOf(fixed).size(), 1u);
}

} // namespace
} // namespace qlr_test
