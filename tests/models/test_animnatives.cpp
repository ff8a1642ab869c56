// The animation natives through scripts on an entity that shows a
// two-node model: slot indices checked, slots kept on their stand-in with
// the bone mask taken from a script object's first three ints, the
// slot-enable mask, bone matrices read and written by bone with unmapped
// bones and short arrays refused, and nothing done for an entity without
// an animated instance.
#include "models/qlr_meshanimatedinstance.h"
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
    "_entity e; _entity bare; BoneMask mask; int anim; int head; int n; int m; int k; int l;\n"
    "vector mat[4]; vector got[4]; vector two[2];\n";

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
    EXPECT_STREQ(instance->GetSlotsStandIn().GetCalls(), "");
}

TEST_F(AnimNativesTest, SlotsAndTheEnableMask)
{
    ASSERT_TRUE(LoadFunctions("void main()\n{\n"
                              " mask.a = 5; mask.b = 1; mask.c = -1; mask.d = 7;\n"
                              " SetAnimSlot(e, 2, anim, 0.1, 0.2, mask, 30, 4);\n"
                              " SetAnimSlot(e, 3, anim, 0, 0, NULL, 25, 0);\n"
                              " n = IsAnimSlotPlaying(e, 255);\n"
                              " ChangeAnimSlotFPS(e, 2, 15);\n"
                              " ChangeAnimSlotFPS(e, 5, 15);\n"
                              " SetFrame(e, 2, 7);\n"
                              " m = ClearAnimMask(e, 6);\n k = ClearAnimMask(e, 6);\n SetAnimMask(e, 2);\n"
                              " l = IsAnimSlotPlaying(bare, 255);\n"
                              "}\n"))
        << LogText();
    Global("anim")->value.SetPtr(reinterpret_cast<void*>(static_cast<uintptr_t>(0x4000)));
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    const AnimSlotsStandIn& slots = instance->GetSlotsStandIn();
    EXPECT_EQ(IntOf("n"), 0x0C);
    const AnimSlotsStandIn::Slot& two = slots.GetSlot(2);
    EXPECT_FLOAT_EQ(two.fps, 15.0f);
    EXPECT_FLOAT_EQ(two.frame, 7.0f);
    EXPECT_EQ(two.flags, 4u);
    // The first three ints are bits 0-95; the fourth member is not read.
    EXPECT_EQ(two.mask.GetUInt32(0), 5u);
    EXPECT_EQ(two.mask.GetUInt32(1), 1u);
    EXPECT_EQ(two.mask.GetUInt32(2), 0xFFFFFFFFu);
    EXPECT_EQ(two.mask.GetUInt32(3), 0u);
    // Without a mask object an animation drives bones 0 to 95.
    EXPECT_EQ(slots.GetSlot(3).mask.GetUInt32(2), 0xFFFFFFFFu);
    EXPECT_EQ(slots.GetSlot(3).mask.GetUInt32(3), 0u);
    EXPECT_FALSE(slots.GetSlot(5).exists); // no rate for an empty slot
    EXPECT_EQ(IntOf("m"), 6);
    EXPECT_EQ(IntOf("k"), 0);
    EXPECT_EQ(instance->GetAnimMask(), 0xFFFFFFFFu & ~4u);
    EXPECT_EQ(IntOf("l"), 0); // no animated instance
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
