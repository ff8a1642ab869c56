// The animation natives through scripts on an entity that shows a
// two-node model: slot indices checked, slots played on the instance with
// the bone mask taken from a script object's first three ints and the
// animation named by a handle of the resource manager, the slot-enable
// mask, the animation step with its movement, bone matrices read and
// written by bone with unmapped bones and short arrays refused, and nothing
// done for an entity without an animated instance.
#include "models/qlr_animation.h"
#include "models/qlr_meshanimatedinstance.h"
#include "resources/qlr_resourcemanager.h"
#include "world/qlr_entity.h"
#include "xob6_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kDecls =
    "class _entity\n{\n}\n"
    "class Crate extends _entity\n{\n}\n"
    "class BoneMask\n{\n int a;\n int b;\n int c;\n int d;\n}\n"
    "proto native void SetFrame(_entity e, int slot, float frame);\n"
    "proto native void SetAnimSlot(_entity e, int slot, int anim, float a, float b, BoneMask mask, float fps, "
    "int flags);\n"
    "proto native int IsAnimSlotPlaying(_entity e, int bits);\n"
    "proto native void SetAnimMask(_entity e, int bits);\n"
    "proto native int ClearAnimMask(_entity e, int bits);\n"
    "proto native void ChangeAnimSlotFPS(_entity e, int slot, float fps);\n"
    "proto native void ChangeAnimSlotMask(_entity e, int slot, float blend, BoneMask mask);\n"
    "proto native int SetBoneMatrix(_entity e, int bone, vector m[4]);\n"
    "proto native int GetBoneMatrix(_entity e, int bone, out vector m[]);\n"
    "proto native int GetBoneLocalMatrix(_entity e, int bone, out vector m[]);\n"
    "proto native void BumpFrameEx(_entity e, float t, int a, out vector first, out vector second);\n"
    "_entity e; _entity bare; BoneMask mask; int anim; int bogus; int head; int n; int m; int k; int l;\n"
    "vector mat[4]; vector got[4]; vector two[2]; vector moved; vector turned;\n";

class AnimNativesTest : public Xob6Test {
protected:
    void SetUp() override
    {
        Xob6Test::SetUp();
        ASSERT_TRUE(Load(xob6::Write(Basic()))) << LogText();
    }
    void TearDown() override
    {
        if (e)
            e->SetObject(nullptr, nullptr);
        Xob6Test::TearDown();
    }
    bool LoadFunctions(const std::string& functions)
    {
        errors.reports.clear();
        if (!ScriptAPITest::Load(std::string(kDecls) + functions))
            return false;
        e = static_cast<Entity*>(context->New("Crate", true, nullptr));
        bare = static_cast<Entity*>(context->New("Crate", true, nullptr));
        if (!e || !bare || !e->SetObject(object, ""))
            return false;
        instance = MeshObjectAnimatedInstance::SafeCast(e->GetInstance());
        Global("e")->value.SetPtr(static_cast<Instance*>(e));
        Global("bare")->value.SetPtr(static_cast<Instance*>(bare));
        Global("mask")->value.SetPtr(context->New("BoneMask", true, nullptr));
        Global("head")->value.i = object->GetSkeleton().ExternNodeIndex(1);
        return instance != nullptr;
    }
    bool Call(const char* function)
    {
        errors.reports.clear();
        return Run(function);
    }
    Entity* e = nullptr;
    Entity* bare = nullptr;
    MeshObjectAnimatedInstance* instance = nullptr;
};

TEST_F(AnimNativesTest, SlotIndicesOutsideEightAreRefused)
{
    ASSERT_TRUE(LoadFunctions("void Frame()\n{\n SetFrame(e, 8, 1);\n}\n"
                              "void Slot()\n{\n SetAnimSlot(e, 8, anim, 0, 0, mask, 30, 0);\n}\n"
                              "void Fps()\n{\n ChangeAnimSlotFPS(e, -1, 30);\n}\n"
                              "void Mask()\n{\n ChangeAnimSlotMask(e, 8, 0, mask);\n}\n"))
        << LogText();
    for (const char* function : {"Frame", "Slot", "Fps", "Mask"}) {
        Call(function);
        EXPECT_EQ(errors.First(), ScriptContext::RTE_WrongParameterValue) << function;
    }
    for (uint i = 0; i < AnimSlot::NUM_SLOTS; ++i)
        EXPECT_EQ(instance->FindAnimSlot(i), nullptr) << i;
}

TEST_F(AnimNativesTest, SlotsAndTheEnableMask)
{
    ASSERT_TRUE(LoadFunctions("void main()\n{\n"
                              " mask.a = 5; mask.b = 1; mask.c = -1; mask.d = 7;\n"
                              " SetAnimSlot(e, 2, anim, 0.1, 0.2, mask, 30, 4);\n"
                              " SetAnimSlot(e, 3, anim, 0, 0, NULL, 25, 0);\n"
                              " SetAnimSlot(e, 4, bogus, 0, 0, NULL, 25, 0);\n"
                              " n = IsAnimSlotPlaying(e, 255);\n"
                              " ChangeAnimSlotFPS(e, 2, 15);\n"
                              " ChangeAnimSlotFPS(e, 5, 15);\n"
                              " SetFrame(e, 2, 7);\n"
                              " m = ClearAnimMask(e, 6);\n k = ClearAnimMask(e, 6);\n SetAnimMask(e, 2);\n"
                              " l = IsAnimSlotPlaying(bare, 255);\n"
                              "}\n"
                              "void Step()\n{\n"
                              " BumpFrameEx(e, 0.1, 0, moved, turned);\n"
                              "}\n"))
        << LogText();
    // An animation the resource manager holds; a made-up word names none.
    AnimationSource source;
    QKey key;
    key.SetIdentity();
    AnimChannelSource* spine = source.AddChannel("Spine");
    spine->AddKeyframe(key, 0);
    key.translation = Vector3(10, 0, 0);
    spine->AddKeyframe(key, 10);
    auto* walk = new Animation();
    walk->SetName("anm/walk.anm");
    ASSERT_TRUE(walk->Build(&source));
    ASSERT_TRUE(Manager().AddVObject(walk));
    Global("anim")->value.SetPtr(walk->GetScriptHandle());
    Global("bogus")->value.SetPtr(reinterpret_cast<void*>(static_cast<uintptr_t>(0x4000)));
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("n"), 0x0C);
    const AnimSlot* two = instance->FindAnimSlot(2);
    ASSERT_NE(two, nullptr);
    ASSERT_TRUE(two->animation);
    EXPECT_EQ(two->animation->GetHandleSerial(), walk->GetHandleSerial());
    EXPECT_FLOAT_EQ(two->fps, 15.0f);
    EXPECT_FLOAT_EQ(two->frame, 7.0f);
    EXPECT_FLOAT_EQ(two->blendOut, 0.2f);
    EXPECT_EQ(two->flags, 4u);
    // The first three ints are bits 0-95; the fourth member is not read.
    EXPECT_EQ(two->mask, BitField64<128>(5u, 1u, 0xFFFFFFFFu, 0u));
    // Without a mask object an animation drives bones 0 to 95.
    EXPECT_EQ(instance->FindAnimSlot(3)->mask, BitField64<128>(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u));
    EXPECT_EQ(instance->FindAnimSlot(4), nullptr);
    EXPECT_EQ(instance->FindAnimSlot(5), nullptr); // no rate for an empty slot
    EXPECT_EQ(IntOf("m"), 6);
    EXPECT_EQ(IntOf("k"), 0);
    EXPECT_EQ(instance->GetAnimMask(), 0xFFFFFFFFu & ~4u);
    EXPECT_EQ(IntOf("l"), 0); // no animated instance

    // The step plays the enabled slots; this model has no layer node, so
    // the movement is zeroed.
    *static_cast<Vector3*>(Global("moved")->value.p) = Vector3(1, 1, 1);
    *static_cast<Vector3*>(Global("turned")->value.p) = Vector3(1, 1, 1);
    ASSERT_TRUE(Call("Step")) << LogText();
    EXPECT_FLOAT_EQ(two->frame, 7.0f); // slot 2 is disabled
    EXPECT_FLOAT_EQ(instance->FindAnimSlot(3)->frame, 2.5f);
    EXPECT_EQ(FloatsOf("moved", 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(FloatsOf("turned", 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    walk->Release(true);
}

TEST_F(AnimNativesTest, BonesAreAddressedThroughTheBoneMap)
{
    ASSERT_TRUE(LoadFunctions("void main()\n{\n"
                              " n = SetBoneMatrix(e, head, mat);\n"
                              " m = GetBoneLocalMatrix(e, head, got);\n"
                              " k = GetBoneMatrix(e, 96, got);\n"
                              " l = GetBoneLocalMatrix(e, 90, got);\n"
                              "}\n"
                              "void Short()\n{\n n = GetBoneMatrix(e, head, two);\n}\n"
                              "void Bare()\n{\n n = GetBoneMatrix(bare, head, got);\n}\n"
                              "void Whole()\n{\n n = GetBoneMatrix(e, head, got);\n}\n"))
        << LogText();
    auto* rows = static_cast<Vector3*>(Global("mat")->value.p);
    const Matrix43 identity(true);
    for (int i = 0; i < 3; ++i)
        rows[i] = identity.m[i];
    rows[3] = Vector3(0, 1, 0);
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("n"), 1);
    EXPECT_TRUE(instance->HasAdditionalTransform(1));
    // The head's local key: no turn, 2 up from the spine.
    EXPECT_EQ(IntOf("m"), 1);
    EXPECT_EQ(static_cast<const Vector3*>(Global("got")->value.p)[3], Vector3(0, 0, 2));
    EXPECT_EQ(IntOf("k"), 0); // past the 96 bones
    EXPECT_EQ(IntOf("l"), 0); // a bone the model does not map

    // An output of two rows is refused before anything is written.
    Call("Short");
    EXPECT_EQ(errors.First(), ScriptContext::RTE_WrongParameterValue);
    EXPECT_EQ(static_cast<const Vector3*>(Global("two")->value.p)[0], Vector3(0, 0, 0));
    ASSERT_TRUE(Call("Bare")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("n"), 0);
    ASSERT_TRUE(Call("Whole")) << LogText();
    EXPECT_EQ(IntOf("n"), 1);
    EXPECT_EQ(static_cast<const Vector3*>(Global("got")->value.p)[3],
              instance->GetNodeTransform(1).m[3]);
}

} // namespace
