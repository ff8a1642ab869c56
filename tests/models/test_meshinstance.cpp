// Mesh instances: the object's instance list and the reference each
// instance holds, reloading an object under live instances, showing the
// skin, bounds, and on animated instances the bone-addressed additional
// transforms, morph weights and the node update.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_serialize.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshanimator.h"
#include "models/qlr_meshobjectinstance.h"
#include "models/xob6_fixture.h"
#include "support/identity.h"
#include "world/qlr_rttexturesource.h"

namespace qlr_test {

namespace {

// An object whose loads succeed or fail on demand and whose instances note
// what the object asks of them, in one shared journal.
struct Journal {
    std::vector<std::string> calls;
};

class NotingInstance : public MeshObjectInstance {
public:
    NotingInstance(VObject* object, Journal& journal) : MeshObjectInstance(object, nullptr), m_Journal(journal) {}
    bool Init() override
    {
        m_Journal.calls.push_back("init");
        return true;
    }
    void Unload() override { m_Journal.calls.push_back("unload"); }

private:
    Journal& m_Journal;
};

class NotingObject : public VObject {
public:
    explicit NotingObject(Journal& journal) : m_Journal(journal) {}
    bool Load(CInputStream*) override
    {
        m_Journal.calls.push_back("load");
        return loads;
    }
    void Unload() override { m_Journal.calls.push_back("object unload"); }
    bool loads = true;

private:
    Journal& m_Journal;
};

// The object's instance list, each instance told by the camera mask the
// test marked it with.
std::vector<uint> MarksOf(const VObject& object)
{
    std::vector<uint> marks;
    for (VObjectInstance* i = object.GetFirstInstance(); i; i = i->m_pNext)
        marks.push_back(i->GetCameraMask());
    return marks;
}

// Whether the object lists exactly the one instance given.
bool ListsOnly(const VObject& object, VObjectInstance* instance)
{
    VObjectInstance* first = object.GetFirstInstance();
    return first && !first->m_pNext && identity::IsSameByCameraMask<VObjectInstance>(first, instance);
}

} // namespace

// Instances own their skin reference, decal lists and node tables, and an
// animator its transforms: none of them may be copied (a copy would let go
// of them twice).
TEST(MeshInstanceOwnership, InstancesAndAnimatorsAreNotCopied)
{
    static_assert(!std::is_copy_constructible_v<MeshObjectInstance>);
    static_assert(!std::is_copy_assignable_v<MeshObjectInstance>);
    static_assert(!std::is_copy_constructible_v<MeshObjectAnimatedInstance>);
    static_assert(!std::is_copy_assignable_v<MeshObjectAnimatedInstance>);
    static_assert(!std::is_copy_constructible_v<DefaultMeshObjectAnimator>);
    static_assert(!std::is_copy_assignable_v<DefaultMeshObjectAnimator>);
    SUCCEED();
}

TEST(MeshInstanceList, InstancesHoldTheObjectAndLeaveTheListInAnyOrder)
{
    MeshObject object;
    auto* a = new MeshObjectInstance(&object, nullptr);
    auto* b = new MeshObjectInstance(&object, nullptr);
    auto* c = new MeshObjectInstance(&object, nullptr);
    a->SetCameraMask(1u);
    b->SetCameraMask(2u);
    c->SetCameraMask(4u);
    EXPECT_EQ(object.RefCount(), 4);
    EXPECT_EQ(MarksOf(object), (std::vector<uint>{1u, 2u, 4u})); // newest last
    EXPECT_EQ(object.GetNumInstances(), 3u);

    b->Destroy(); // from the middle
    EXPECT_EQ(MarksOf(object), (std::vector<uint>{1u, 4u}));
    EXPECT_TRUE(identity::IsSameByCameraMask<VObjectInstance>(c->m_pPrev, a));
    c->Destroy(); // the last
    EXPECT_EQ(MarksOf(object), (std::vector<uint>{1u}));
    auto* d = new MeshObjectInstance(&object, nullptr);
    d->SetCameraMask(8u);
    EXPECT_EQ(MarksOf(object), (std::vector<uint>{1u, 8u}));
    a->Destroy(); // the first
    EXPECT_EQ(MarksOf(object), (std::vector<uint>{8u}));
    d->Destroy();
    EXPECT_EQ(object.GetNumInstances(), 0u);
    EXPECT_EQ(object.GetFirstInstance(), nullptr);
    EXPECT_EQ(object.RefCount(), 1);

    // An instance of no object touches no list.
    MeshObjectInstance empty;
    EXPECT_EQ(empty.GetVObject(), nullptr);
}

TEST(MeshInstanceList, TheLastInstanceReleasesAnUnnamedObject)
{
    auto* object = new MeshObject();
    VObjectInstance* instance = object->AllocInstance(nullptr, CStr());
    EXPECT_EQ(object->Release(), 1); // the creator's reference
    instance->Destroy();             // the instance's: the object goes (the leak check sees it)
}

// A render-to-texture source that counts the askings for its texture.
class CountingSource : public RTTextureSource {
public:
    Texture* GetTexture() override
    {
        ++asked;
        return nullptr;
    }
    int asked = 0;
};

// An instance lets go of the source it was given once the source ends, also
// when another source is made in its memory.
TEST(MeshInstanceRTSource, ASourceMadeWhereTheGivenOneLayIsNotAsked)
{
    MeshObjectInstance instance;
    alignas(CountingSource) unsigned char place[sizeof(CountingSource)];
    auto* old = new (place) CountingSource();
    instance.SetRTTexture(old);
    instance.GetRTTexture();
    ASSERT_EQ(old->asked, 1);
    old->~CountingSource();
    auto* next = new (place) CountingSource();
    EXPECT_EQ(instance.GetRTTexture(), nullptr);
    EXPECT_EQ(next->asked, 0);
    EXPECT_EQ(instance.GetRTWidget(), nullptr);
    next->~CountingSource();
}

TEST(VObjectReload, InstancesAreUnloadedBeforeAndInitialisedAfterASuccessfulLoad)
{
    struct Case {
        bool loads;
        std::vector<std::string> calls;
        bool result;
    };
    const Case cases[] = {
        {true, {"unload", "unload", "object unload", "load", "init", "init"}, true},
        {false, {"unload", "unload", "object unload", "load"}, false},
    };
    for (const Case& c : cases) {
        Journal journal;
        NotingObject object(journal);
        object.loads = c.loads;
        auto* first = new NotingInstance(&object, journal);
        auto* second = new NotingInstance(&object, journal);
        CBufferInputStream stream("x", 1);
        EXPECT_EQ(object.Reload(&stream), c.result);
        EXPECT_EQ(journal.calls, c.calls);
        first->Destroy();
        second->Destroy();
    }

    // Without a stream the object's own file is read; a missing one fails
    // before anything is loaded.
    Journal journal;
    NotingObject object(journal);
    object.SetName("no/such/model.xob");
    EXPECT_FALSE(object.Reload(nullptr));
    EXPECT_EQ(journal.calls, std::vector<std::string>{"object unload"});
}

using MeshInstanceTest = Xob6Test;

TEST_F(MeshInstanceTest, ReloadKeepsTheInstancesOfAModel)
{
    xob6::Model flat;
    xob6::Lod lod;
    lod.meshes.push_back(xob6::Quad(flat, "wood"));
    flat.lods.push_back(lod);
    const xob6::Bytes bytes = xob6::Write(flat);
    ASSERT_TRUE(Load(bytes)) << LogText();
    VObjectInstance* instance = object->AllocInstance(nullptr, CStr());
    ASSERT_EQ(instance->GetTypeID(), 1003u);
    EXPECT_EQ(object->RefCount(), 2);

    instance->SetVisible(true);
    VObjectSkin* before = object->GetSkin(0);
    before->AddRef(); // kept to watch it
    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(object->Reload(&stream)) << LogText();
    EXPECT_TRUE(ListsOnly(*object, instance));
    EXPECT_EQ(object->GetNumLODs(), 1u);
    // The old skin is let go of, unloaded; the new one is taken and loaded.
    EXPECT_EQ(before->RefCount(), 1);
    EXPECT_FALSE(before->IsLoaded());
    before->Release();
    EXPECT_EQ(instance->GetSkinIndex(), 0u);
    EXPECT_EQ(object->GetSkin(0)->RefCount(), 2);
    EXPECT_TRUE(object->GetSkin(0)->IsLoaded());

    // A damaged file fails the reload; the instance stays listed.
    const xob6::Bytes cut(bytes.begin(), bytes.begin() + 12);
    CBufferInputStream broken(cut.data(), static_cast<int>(cut.size()));
    EXPECT_FALSE(object->Reload(&broken));
    EXPECT_TRUE(ListsOnly(*object, instance));
    EXPECT_EQ(instance->GetSkinIndex(), 0xFFFFu); // no skin to show until a load succeeds
    instance->Destroy();
    EXPECT_EQ(object->RefCount(), 1);
}

TEST_F(MeshInstanceTest, TypeShowingBoundsAndTextures)
{
    xob6::Model flat;
    xob6::Lod lod;
    lod.meshes.push_back(xob6::Quad(flat, "wood"));
    flat.lods.push_back(lod);
    ASSERT_TRUE(Load(xob6::Write(flat))) << LogText();
    auto* instance = static_cast<MeshObjectInstance*>(object->AllocInstance(nullptr, CStr()));
    EXPECT_TRUE(instance->HasType(1003));
    EXPECT_TRUE(instance->HasType(1002));
    EXPECT_FALSE(instance->HasType(1004));
    EXPECT_STREQ(instance->GetTypeName(), "MeshObjectInstance");
    EXPECT_TRUE(identity::IsSameByCameraMask(MeshObjectInstance::SafeCast(instance), instance));
    EXPECT_EQ(identity::SerialOf(instance->GetMeshObject()), identity::SerialOf(object));
    EXPECT_NE(identity::SerialOf(object), 0u);

    // Showing loads the skin once; hiding unloads nothing.
    VObjectSkin* skin = object->GetSkin(0);
    ASSERT_FALSE(skin->IsLoaded());
    instance->SetVisible(true);
    EXPECT_TRUE(instance->IsFlagSet(VIF_SHOWN));
    EXPECT_TRUE(skin->IsLoaded());
    EXPECT_EQ(skin->Unload(), 0u); // a single load was taken
    instance->SetVisible(true);
    EXPECT_FALSE(skin->IsLoaded()); // no second load
    skin->Load();                   // give back the load the destructor lets go of
    instance->SetVisible(false);
    EXPECT_TRUE(skin->IsLoaded());

    // No widget: no texture. No decal lists, and empty ones, mean no decals.
    EXPECT_EQ(instance->GetRTTexture(), nullptr);
    EXPECT_FALSE(instance->HasDecals());
    ASSERT_NE(instance->AllocDecalLists(), nullptr);
    EXPECT_EQ(instance->GetDecalLists()[0], nullptr);
    EXPECT_FALSE(instance->HasDecals());

    // Flag 0x80 moves the box without turning it; otherwise it is carried
    // by the whole transform. The local box is the model's.
    const AAB box = object->GetBoundingBox();
    Matrix43 turn(true);
    turn.m[0] = Vector3(0, 1, 0);
    turn.m[1] = Vector3(-1, 0, 0);
    turn.m[3] = Vector3(10, 20, 30);
    const AAB moved = instance->ComputeWorldBoundBox(turn, 0x80);
    EXPECT_EQ(moved.min, box.min + Vector3(10, 20, 30));
    EXPECT_EQ(moved.max, box.max + Vector3(10, 20, 30));
    const AAB carried = instance->ComputeWorldBoundBox(turn, 0);
    const AAB expected = AAB::Transform(box, turn);
    EXPECT_EQ(carried.min, expected.min);
    EXPECT_EQ(carried.max, expected.max);
    EXPECT_EQ(instance->ComputeLocalBoundBox(turn, 0).max, box.max);
    instance->Destroy();
}

TEST_F(MeshInstanceTest, AdditionalTransformsAreAddressedByBone)
{
    ASSERT_TRUE(Load(xob6::Write(Basic()))) << LogText();
    auto* instance = static_cast<MeshObjectAnimatedInstance*>(object->AllocInstance(nullptr, CStr()));
    const Skeleton& skeleton = object->GetSkeleton();
    const int headBone = skeleton.ExternNodeIndex(1);
    ASSERT_GE(headBone, 0);
    ASSERT_EQ(skeleton.InternNodeIndex(static_cast<uint>(headBone)), 1);
    const uint unmapped = 90;
    ASSERT_EQ(skeleton.InternNodeIndex(unmapped), -1);
    const uint head = static_cast<uint>(headBone);

    Matrix43 shift(true);
    shift.m[3] = Vector3(0, 0, 1);
    Matrix43 out;
    EXPECT_FALSE(instance->GetAdditionalTransform(unmapped, out));
    EXPECT_FALSE(instance->SetAdditionalLocalTransform(nullptr, unmapped, shift));
    EXPECT_FALSE(instance->SetAdditionalGlobalTransform(nullptr, unmapped, shift));
    out = shift;
    EXPECT_TRUE(instance->GetAdditionalTransform(head, out));
    EXPECT_EQ(out, Matrix43(true)); // none yet: the identity

    // Removing what is not there changes nothing.
    EXPECT_FALSE(instance->SetAdditionalLocalTransform(nullptr, head, Matrix43(true)));

    EXPECT_TRUE(instance->SetAdditionalLocalTransform(nullptr, head, shift));
    EXPECT_TRUE(instance->HasAdditionalTransform(1));
    EXPECT_TRUE(instance->GetLocalMask().IsSetBit(1));
    EXPECT_FALSE(instance->SetAdditionalLocalTransform(nullptr, head, shift)); // the same again
    EXPECT_TRUE(instance->GetAdditionalTransform(head, out));
    EXPECT_EQ(out, shift);

    // The same matrix as a global one: nothing new stored, but it now counts
    // as global.
    EXPECT_FALSE(instance->SetAdditionalGlobalTransform(nullptr, head, shift));
    EXPECT_FALSE(instance->GetLocalMask().IsSetBit(1));
    EXPECT_TRUE(instance->HasAdditionalTransform(1));

    // The identity removes it.
    EXPECT_TRUE(instance->SetAdditionalGlobalTransform(nullptr, head, Matrix43(true)));
    EXPECT_FALSE(instance->HasAdditionalTransform(1));
    EXPECT_EQ(instance->GetAdditionalNodeTransform(1), Matrix43(true));
    instance->Destroy();
}

TEST_F(MeshInstanceTest, AdditionalTransformsFromAnglesPositionAndScale)
{
    ASSERT_TRUE(Load(xob6::Write(Basic()))) << LogText();
    auto* instance = static_cast<MeshObjectAnimatedInstance*>(object->AllocInstance(nullptr, CStr()));
    const uint head = static_cast<uint>(object->GetSkeleton().ExternNodeIndex(1));
    const Vector3 none(0, 0, 0);

    // No turn, no move, scale 1: nothing to remove, nothing stored.
    EXPECT_FALSE(instance->SetAdditionalLocalTransform(nullptr, head, none, none, 1.0f));
    EXPECT_FALSE(instance->SetAdditionalLocalTransform(nullptr, 90, Vector3(0, 90, 0), none, 1.0f));

    // Only a scale: exactly the scaled identity.
    ASSERT_TRUE(instance->SetAdditionalLocalTransform(nullptr, head, none, Vector3(1, 2, 3), 2.0f));
    Matrix43 expected(true);
    for (int r = 0; r < 3; ++r)
        expected.m[r] = expected.m[r] * 2.0f;
    expected.m[3] = Vector3(1, 2, 3);
    EXPECT_EQ(instance->GetAdditionalNodeTransform(1), expected);
    EXPECT_TRUE(instance->GetLocalMask().IsSetBit(1));

    // Each angle alone turns about its own axis: x tips the first row down,
    // y turns it towards the second axis, z rolls the second row up.
    struct Case {
        Vector3 angles;
        Vector3 row0, row1, row2;
    };
    const Case cases[] = {
        {Vector3(90, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0), Vector3(1, 0, 0)},
        {Vector3(0, 90, 0), Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1)},
        {Vector3(0, 0, 90), Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, -1, 0)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(instance->SetAdditionalLocalTransform(nullptr, head, c.angles, none, 1.0f));
        const Matrix43& m = instance->GetAdditionalNodeTransform(1);
        const Vector3* want[3] = {&c.row0, &c.row1, &c.row2};
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(m.m[r].x, want[r]->x, 1e-6f) << c.angles.x << c.angles.y << c.angles.z << " row " << r;
            EXPECT_NEAR(m.m[r].y, want[r]->y, 1e-6f) << c.angles.x << c.angles.y << c.angles.z << " row " << r;
            EXPECT_NEAR(m.m[r].z, want[r]->z, 1e-6f) << c.angles.x << c.angles.y << c.angles.z << " row " << r;
        }
    }
    // And all zero removes it again.
    EXPECT_TRUE(instance->SetAdditionalLocalTransform(nullptr, head, none, none, 1.0f));
    EXPECT_FALSE(instance->HasAdditionalTransform(1));
    instance->Destroy();
}

TEST_F(MeshInstanceTest, MorphWeightsAreClampedAndFoundByName)
{
    xob6::Model m = Basic();
    m.morphNames.push_back(m.Name("smile"));
    m.morphNames.push_back(m.Name("frown"));
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    auto* instance = static_cast<MeshObjectAnimatedInstance*>(object->AllocInstance(nullptr, CStr()));
    ASSERT_EQ(instance->GetNumMorphs(), 2u);
    EXPECT_EQ(object->FindMorphDef("frown"), 1);
    EXPECT_EQ(object->FindMorphDef(object->GetMorphName(0)), 0); // the pooled name itself
    EXPECT_EQ(object->FindMorphDef("Smile"), -1);                 // case counts
    EXPECT_EQ(object->FindMorphDef(nullptr), -1);

    const struct {
        float weight, stored;
    } cases[] = {{0.5f, 0.5f}, {25.0f, 10.0f}, {-11.0f, -10.0f}, {std::numeric_limits<float>::quiet_NaN(), -10.0f}};
    for (const auto& c : cases) {
        instance->SetMorphState(1u, c.weight);
        EXPECT_EQ(instance->GetMorphWeight(1), c.stored) << c.weight;
    }
    EXPECT_TRUE(instance->SetMorphState("smile", 3.0f));
    EXPECT_EQ(instance->GetMorphWeight(0), 3.0f);
    EXPECT_FALSE(instance->SetMorphState("wink", 1.0f));
    EXPECT_EQ(instance->GetMorphWeight(0), 3.0f);
    EXPECT_EQ(instance->GetMorphWeight(1), -10.0f);
    instance->Destroy();
}

TEST_F(MeshInstanceTest, UpdateRecomputesNodesFromThreeNodesOn)
{
    // Two nodes: never recomputed.
    ASSERT_TRUE(Load(xob6::Write(Basic()))) << LogText();
    auto* two = static_cast<MeshObjectAnimatedInstance*>(object->AllocInstance(nullptr, CStr()));
    two->Update(nullptr);
    EXPECT_EQ(two->GetNodeTransform(1), Matrix43(true));
    two->Destroy();

    // Three nodes: the child's rest translation reaches its transform.
    object->Unload();
    xob6::Model m = Basic();
    m.nodes.resize(3);
    m.nodes[1].sibling = 2;
    m.nodes[2].name = m.Name("Tail");
    m.nodes[2].translation[0] = 5.0f;
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    auto* three = static_cast<MeshObjectAnimatedInstance*>(object->AllocInstance(nullptr, CStr()));
    ASSERT_EQ(three->GetNumNodes(), 3u);
    three->Update(nullptr);
    EXPECT_EQ(three->GetNodeTransform(1).m[3], Vector3(0, 0, 2));
    EXPECT_EQ(three->GetNodeTransform(2).m[3], Vector3(5, 0, 0));
    three->Destroy();
}


namespace {

class SaveReader : public SerializeInputAdapter {
public:
    using SerializeInputAdapter::SerializeInputAdapter;
    void* CreateObject(uint, uint, const char*) override { return nullptr; }
    void RestoreObject(void*, uint, const char*) override {}
};

// Writes with `write` into a buffer and reads it back with `read`;
// answers whether the read went without error.
template <class W, class R> bool SaveAndRestore(W write, R read)
{
    IStaticBuffer writePool(1 << 12, false), readPool(1 << 12, false);
    MemoryBuffer buffer;
    {
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(7, 1, 0, &stream);
        out.SetStaticBuffer(&writePool);
        write(out);
        if (!out.Close())
            return false;
    }
    buffer.Seek(0);
    CMemoryInputStream stream(&buffer);
    SaveReader in(7, 1, 0, &stream, &readPool);
    if (!in.IsValid())
        return false;
    read(in);
    return !in.HasReadError();
}

} // namespace

// Masks, additional and node transforms and morph weights come back into
// an instance of the same model; slot records come back into the slots (an
// animation only through a resource manager), and the slot-enable mask
// after them is found.
TEST_F(MeshInstanceTest, AnimatedInstanceSaveRoundTrip)
{
    xob6::Model m = Basic();
    m.morphNames.push_back(m.Name("smile"));
    m.morphNames.push_back(m.Name("frown"));
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    auto* saved = static_cast<MeshObjectAnimatedInstance*>(object->AllocInstance(nullptr, CStr()));
    auto* restored = static_cast<MeshObjectAnimatedInstance*>(object->AllocInstance(nullptr, CStr()));
    ASSERT_EQ(saved->GetNumNodes(), 2u);
    Matrix43 turn(true);
    turn.SetAnglesScaled(Vector3(0, 90, 0), 2.0f);
    turn.m[3] = Vector3(1, 2, 3);
    ASSERT_TRUE(saved->SetAdditionalNodeTransform(nullptr, 1, turn, true));
    BitField64<128> managed;
    managed.SetBit(0);
    saved->SetManaged(managed);
    Matrix43 placed(true);
    placed.m[3] = Vector3(-4, 5, 6);
    ASSERT_TRUE(saved->SetNodeTransform(nullptr, 0, placed));
    saved->SetMorphState(1u, 0.25f);
    saved->SetForceLOD(2);

    ASSERT_TRUE(SaveAndRestore([&](SerializeOutputAdapter& out) { saved->Serialize(out); },
                               [&](SerializeInputAdapter& in) { restored->Serialize(in); }));
    EXPECT_EQ(restored->GetForceLOD(), 2u);
    EXPECT_TRUE(restored->HasAdditionalTransform(1));
    EXPECT_FALSE(restored->HasAdditionalTransform(0));
    EXPECT_TRUE(restored->GetLocalMask().IsSetBit(1));
    EXPECT_TRUE(restored->GetManaged().IsSetBit(0));
    EXPECT_FALSE(restored->GetManaged().IsSetBit(1));
    EXPECT_EQ(restored->GetAdditionalNodeTransform(1), turn);
    EXPECT_EQ(restored->GetNodeTransform(0), placed);
    EXPECT_EQ(restored->GetNodeTransform(1), saved->GetNodeTransform(1));
    EXPECT_EQ(restored->GetMorphWeight(0), 0.0f);
    EXPECT_EQ(restored->GetMorphWeight(1), 0.25f);
    EXPECT_EQ(restored->GetSlotEnable(), 0xFFFFFFFFu);

    // A save with a slot record and a mask bit past the instance's nodes.
    auto* third = static_cast<MeshObjectAnimatedInstance*>(object->AllocInstance(nullptr, CStr()));
    const Matrix43 identity(true);
    ASSERT_TRUE(SaveAndRestore(
        [&](SerializeOutputAdapter& out) {
            out.WriteUInt8(255);
            out.WriteUInt8(0);
            out.WriteUInt32(0xFFFFFFFFu);
            out.WriteUInt32(0);
            for (uint q = 0; q < 12; ++q)
                out.WriteUInt32(q == 2 ? 0x4u : 0u); // additional: node 66
            out.WriteMatrix43(identity);
            out.WriteMatrix43(placed);
            out.WriteFloat(1.5f);
            out.WriteFloat(-2.0f);
            out.WriteUInt32(1); // one slot
            out.WriteUInt32(3);
            out.WriteFloat(0.2f);
            for (uint q = 0; q < 4; ++q)
                out.WriteUInt32(0xFFFFFFFFu);
            out.WriteString("anm/walk.anm");
            out.WriteUInt32(2);
            out.WriteUInt32(11);
            out.WriteUInt32(12);
            out.WriteFloat(4.0f);
            out.WriteFloat(30.0f);
            out.WriteUInt32(0x10);
            out.WriteUInt32(0x5); // slot-enable mask
        },
        [&](SerializeInputAdapter& in) { third->Serialize(in); }));
    EXPECT_TRUE(third->GetAdditionalMask().IsZero());
    EXPECT_EQ(third->GetNodeTransform(1), placed);
    EXPECT_EQ(third->GetMorphWeight(0), 1.5f);
    EXPECT_EQ(third->GetMorphWeight(1), -2.0f);
    EXPECT_EQ(third->GetSlotEnable(), 0x5u);
    const AnimSlot* slot = third->FindAnimSlot(3);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->animation, nullptr);
    EXPECT_EQ(slot->actionCount, 2u);
    EXPECT_EQ(slot->actions[1], 12u);
    EXPECT_EQ(slot->frame, 4.0f);
    EXPECT_EQ(slot->fps, 30.0f);
    EXPECT_EQ(slot->flags, 0x10u);
    EXPECT_EQ(slot->mask.GetUInt32(3), 0xFFFFFFFFu);
    saved->Destroy();
    restored->Destroy();
    third->Destroy();
}

} // namespace qlr_test
