// Entity placement: angles, matrices and their clamping, the hierarchy, the
// update that derives world matrices and bound boxes, and the save form.
#include <cmath>
#include <limits>

#include "world_fixture.h"
#include "support/identity.h"

namespace qlr_test {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

Matrix43 Translation(float x, float y, float z)
{
    Matrix43 m(true);
    m.m[3] = Vector3(x, y, z);
    return m;
}

TEST_F(WorldTest, AnglesReadBackWithTheFirstTwoSwapped)
{
    HookEntity* e = NewHook();
    EXPECT_TRUE(e->SetAngles(10.0f, 20.0f, 30.0f));
    ExpectNear(e->GetAngles(), Vector3(20.0f, 10.0f, 30.0f));
    EXPECT_FALSE(e->SetAngles(10.0f, 20.0f, 30.0f));
    EXPECT_NEAR(e->GetPitchAngle(), 20.0f, 1e-3f);
    EXPECT_NEAR(e->GetYawAngle(), 10.0f, 1e-3f);
    EXPECT_NEAR(e->GetRollAngle(), 30.0f, 1e-3f);
    // Zero angles on a scaled matrix: the identity rotation, flag cleared.
    Matrix43 scaled(true);
    scaled.m[0] = Vector3(2.0f, 0.0f, 0.0f);
    e->SetMatrix(scaled);
    ASSERT_TRUE(e->IsFlagSet(TFL_SCALED));
    EXPECT_TRUE(e->SetAngles(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(e->IGetMatrix(), Matrix43(true));
    EXPECT_FALSE(e->IsFlagSet(TFL_SCALED));
}

TEST_F(WorldTest, ScaledFlagFollowsTheAxisLengths)
{
    HookEntity* e = NewHook();
    const struct {
        float length;
        bool scaled;
    } cases[] = {{1.0f, false}, {1.00004f, false}, {1.0001f, true}, {0.5f, true}};
    for (const auto& c : cases) {
        Matrix43 m(true);
        m.m[1] = Vector3(0.0f, c.length, 0.0f);
        e->SetMatrix(m);
        EXPECT_EQ(e->IsFlagSet(TFL_SCALED), c.scaled) << c.length;
    }
    // Scaled: the inverse transforms use the full inverse.
    ExpectNear(e->CoordToLocal(Vector3(0.0f, 1.0f, 0.0f)), Vector3(0.0f, 2.0f, 0.0f));
    ExpectNear(e->IGetNormalizedMatrix().m[1], Vector3(0.0f, 1.0f, 0.0f));
}

TEST_F(WorldTest, OriginsAreClampedOnRootsNotInLocalMatrices)
{
    HookEntity* root = NewHook();
    EXPECT_TRUE(root->SetOrigin(5000000.0f, 0.0f, -5000000.0f));
    EXPECT_EQ(root->GetOrigin(), Vector3(3276800.0f, 0.0f, -3276800.0f));

    HookEntity* parent = NewHook();
    HookEntity* child = NewHook();
    ASSERT_TRUE(parent->AddChild(child, 0));
    EXPECT_TRUE(child->SetOrigin(5000000.0f, 0.0f, 0.0f));
    EXPECT_EQ(child->GetLocalMatrix().m[3].x, 5000000.0f);
    EXPECT_EQ(child->GetOrigin().x, 3276800.0f);

    // An unchanged origin: false, and the update bit stays clear.
    root->Update();
    ASSERT_FALSE(root->IsFlagSet(TFL_UPDATE));
    EXPECT_FALSE(root->SetOrigin(3276800.0f, 0.0f, -3276800.0f));
    EXPECT_FALSE(root->IsFlagSet(TFL_UPDATE));
}

TEST_F(WorldTest, HierarchyAddAndRemoveChildren)
{
    HookEntity* p = NewHook();
    HookEntity* a = NewHook();
    HookEntity* b = NewHook();
    EXPECT_EQ(a->GetParentPivot(), 0xFFFFFFFFu);
    EXPECT_FALSE(p->AddChild(p, 0));
    ASSERT_TRUE(p->AddChild(b, 0));
    ASSERT_TRUE(p->AddChild(a, 3));
    EXPECT_FALSE(p->AddChild(a, 3));
    EXPECT_EQ(identity::SerialOf(p->GetChildren()), identity::SerialOf(b));
    EXPECT_EQ(identity::SerialOf(b->GetSibling()), identity::SerialOf(a));
    EXPECT_EQ(a->GetParentPivot(), 3u);
    EXPECT_EQ(p->GetParentPivot(), 0u);
    EXPECT_TRUE(a->IsHierarchy(b));
    EXPECT_FALSE(b->AddChild(p, 0)); // no cycles

    // The child moves with the parent: its world matrix is parent x local.
    p->SetOrigin(100.0f, 0.0f, 0.0f);
    a->SetOrigin(1.0f, 2.0f, 3.0f);
    a->Update(); // from the root: the whole tree
    EXPECT_EQ(a->GetOrigin(), Vector3(101.0f, 2.0f, 3.0f));
    EXPECT_FALSE(p->IsFlagSet(TFL_UPDATE));
    EXPECT_FALSE(b->IsFlagSet(TFL_UPDATE));

    // Keeping the world placement, or taking the local one as world.
    EXPECT_TRUE(p->RemoveChild(a, true));
    EXPECT_EQ(a->GetOrigin(), Vector3(101.0f, 2.0f, 3.0f));
    EXPECT_EQ(a->GetParentPivot(), 0xFFFFFFFFu);
    b->SetOrigin(7.0f, 0.0f, 0.0f);
    b->Update();
    EXPECT_TRUE(p->RemoveChild(b, false));
    EXPECT_EQ(b->IGetMatrix(), Translation(7.0f, 0.0f, 0.0f));
    EXPECT_FALSE(p->RemoveChild(b, false));
    EXPECT_EQ(p->GetParentPivot(), 0xFFFFFFFFu); // its record went with the last child
}

TEST_F(WorldTest, DeletedParentLeavesRootChildrenAtTheirPlace)
{
    HookEntity* p = NewHook();
    HookEntity* c = NewHook();
    HookEntity* g = NewHook();
    p->AddChild(c, 0);
    c->AddChild(g, 0);
    p->SetOrigin(10.0f, 0.0f, 0.0f);
    p->Update();
    const Vector3 where = c->GetOrigin();
    p->Delete();
    EXPECT_EQ(c->GetParent(), nullptr);
    ASSERT_NE(identity::SerialOf(g), 0u);
    EXPECT_EQ(identity::SerialOf(c->GetChildren()), identity::SerialOf(g)); // keeps its own children
    EXPECT_EQ(c->GetOrigin(), where);
    EXPECT_TRUE(c->IsFlagSet(TFL_UPDATE));
}

TEST_F(WorldTest, BoxesGrowToTheGridAndRelinkOnlyWhenOutside)
{
    HookEntity* e = NewHook();
    e->SetFlags(TFL_VISIBLE);
    e->SetOrigin(5.0f, 5.0f, 5.0f);
    e->Update();
    EXPECT_EQ(e->GetBBox().min, Vector3(-16.0f, -16.0f, -16.0f));
    EXPECT_EQ(e->GetBBox().max, Vector3(48.0f, 48.0f, 48.0f));
    EXPECT_EQ(log.Count("Link"), 1);
    e->SetOrigin(5.5f, 5.0f, 5.0f);
    e->Update();
    EXPECT_EQ(log.Count("Link"), 1); // inside the grown box: not relinked
    e->SetOrigin(60.0f, 5.0f, 5.0f);
    e->Update();
    EXPECT_EQ(log.Count("Link"), 2);

    HookEntity* s = NewHook();
    s->SetFlags(TFL_STATIC | TFL_SOLID);
    s->SetOrigin(5.0f, 5.0f, 5.0f);
    s->Update();
    s->SetOrigin(5.5f, 5.0f, 5.0f);
    s->Update();
    EXPECT_EQ(s->GetBBox().min, Vector3(5.5f, 5.0f, 5.0f));
    EXPECT_EQ(s->GetBBox().max, Vector3(5.5f, 5.0f, 5.0f));
    EXPECT_TRUE(s->IsPointSize());
}

TEST_F(WorldTest, ObjectsGiveTheBoxAndHearOfUpdates)
{
    RecordingObject object(&log);
    object.SetBoundingBox(AAB(-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f), 4.0f);
    HookEntity* e = NewHook();
    e->SetFlags(TFL_STATIC);
    e->SetOrigin(10.0f, 0.0f, 0.0f);
    e->SetObject(&object, nullptr);
    ASSERT_NE(identity::SerialOf(&object), 0u);
    EXPECT_EQ(identity::SerialOf(e->GetVObject()), identity::SerialOf(&object));
    ExpectNear(e->GetBBox().min, Vector3(8.9f, -2.1f, -3.1f));
    ExpectNear(e->GetBBox().max, Vector3(11.1f, 2.1f, 3.1f));
    log.calls.clear();
    e->DirtyFlags(TFL_UPDATEINSTANCE);
    EXPECT_EQ(e->Update(), static_cast<uint>(TFL_UPDATE | TFL_UPDATEINSTANCE));
    EXPECT_EQ(log.Count("InstanceUpdate"), 1);
    e->SetObject(nullptr, nullptr);
    EXPECT_EQ(e->GetInstance(), nullptr);
}

TEST_F(WorldTest, SavedEntitiesReload)
{
    HookEntity* p = NewHook();
    HookEntity* c = NewHook();
    p->AddChild(c, 2);
    p->SetOrigin(10.0f, 20.0f, 30.0f);
    c->SetOrigin(1.0f, 0.0f, 0.0f);
    p->Update();
    p->SetEventMask(EV_TOUCH | EV_FRAME);
    p->SetFlags(TFL_SOLID);
    const std::vector<uchar> bytes = SaveEntities({p, c}, pool);

    MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<uint>(bytes.size()));
    buffer.Seek(0);
    CMemoryInputStream stream(&buffer);
    IStaticBuffer readPool(1 << 16, false);
    EntityReader in(&stream, &readPool, hooks);
    ASSERT_TRUE(in.IsValid());
    ASSERT_TRUE(in.CreateAllObjects());
    ASSERT_TRUE(in.RestoreAllObjects());
    ASSERT_EQ(in.created.size(), 2u);
    Entity* p2 = in.created[0];
    Entity* c2 = in.created[1];
    EXPECT_EQ(p2->GetEventMask(), static_cast<uint>(EV_TOUCH | EV_FRAME));
    EXPECT_TRUE(p2->IsFlagSet(TFL_SOLID));
    EXPECT_TRUE(p2->IsFlagSet(TFL_RELINK | TFL_UPDATEINSTANCE));
    EXPECT_EQ(identity::SerialOf(p2->GetChildren()), identity::SerialOf(c2));
    EXPECT_EQ(identity::SerialOf(c2->GetParent()), identity::SerialOf(p2));
    EXPECT_EQ(c2->GetParentPivot(), 2u);
    EXPECT_EQ(c2->GetOrigin(), Vector3(11.0f, 20.0f, 30.0f));
    EXPECT_EQ(c2->GetLocalMatrix(), Matrix43(true)); // the local matrix is not saved
    EXPECT_EQ(p2->GetBBox().min, p->GetBBox().min);
}

// A save with a box that is not finite, a matrix that is not finite and a
// translation past the world's bounds.
TEST_F(WorldTest, SavedValuesThatCannotBeStoredAreMended)
{
    MemoryBuffer buffer;
    CMemoryOutputStream ostream(&buffer);
    SerializeOutputAdapter out(MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, &ostream);
    out.SetStaticBuffer(pool);
    const char* name = pool->AddString("Entity");
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int keys[2];
    const struct {
        AAB box;
        Matrix43 matrix;
    } saved[] = {{AAB(0, 0, 0, inf, 1, 1), Matrix43(nan, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)},
                 {AAB(1, 2, 3, 4, 5, 6), Matrix43(1, 0, 0, 0, 1, 0, 0, 0, 1, 9e9f, 0, -9e9f)}};
    for (int i = 0; i < 2; ++i) {
        out.BeginObject(kEntityType, name, &keys[i]);
        out.WriteUInt16(0); // no script members
        out.WriteUInt16(0); // no threads
        out.WriteUInt32(0);
        out.WriteBool(true);
        // A parent reference to an object of the save that is no entity.
        out.WriteReference(kEntityType, i == 0 ? &keys[1] : nullptr);
        out.WriteUInt32(0);
        out.WriteReference(kEntityType, nullptr);
        out.WriteReference(kEntityType, nullptr);
        out.WriteAAB(saved[i].box);
        out.WriteMatrix43(saved[i].matrix);
        out.WriteUInt32(0);
        out.EndObject();
    }
    out.Close();

    buffer.Seek(0);
    CMemoryInputStream stream(&buffer);
    IStaticBuffer readPool(1 << 16, false);
    struct Reader : EntityReader {
        using EntityReader::EntityReader;
        int other = 0;
        // The second object of the save is read as something else.
        void* CreateObject(uint address, uint type, const char* cls) override
        {
            return created.empty() ? EntityReader::CreateObject(address, type, cls) : &other;
        }
        void RestoreObject(void* object, uint type, const char* cls) override
        {
            if (object != &other)
                EntityReader::RestoreObject(object, type, cls);
        }
    } in(&stream, &readPool, hooks);
    ASSERT_TRUE(in.CreateAllObjects());
    ASSERT_TRUE(in.RestoreAllObjects());
    ASSERT_EQ(in.created.size(), 1u);
    Entity* e = in.created[0];
    EXPECT_EQ(e->GetParent(), nullptr);
    EXPECT_EQ(e->GetParentPivot(), 0xFFFFFFFFu); // the record was dropped
    EXPECT_EQ(e->GetBBox().min, Vector3(0, 0, 0));
    EXPECT_EQ(e->GetBBox().max, Vector3(0, 0, 0));
    EXPECT_EQ(e->IGetMatrix(), Matrix43(true));

    // The clamped translation, read by a plain reader.
    buffer.Seek(0);
    CMemoryInputStream again(&buffer);
    EntityReader plain(&again, &readPool, hooks);
    ASSERT_TRUE(plain.CreateAllObjects());
    ASSERT_TRUE(plain.RestoreAllObjects());
    ASSERT_EQ(plain.created.size(), 2u);
    EXPECT_EQ(plain.created[1]->GetOrigin(), Vector3(3276800.0f, 0.0f, -3276800.0f));
    ASSERT_NE(identity::SerialOf(plain.created[1]), 0u);
    EXPECT_EQ(identity::SerialOf(plain.created[0]->GetParent()),
              identity::SerialOf(plain.created[1])); // entities of the save are kept
}

} // namespace
} // namespace qlr_test
