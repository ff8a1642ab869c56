// Animation slots of animated mesh instances: setting, re-setting and
// emptying slots with their masks, rates, frames and hook actions, the
// blend snapshot, bounds from the bone records, and the saved form with its
// guarded reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "models/anim_writer.h"
#include "models/bumpanim_ops.h"
#include "models/slots_fixture.h"
#include "support/fs_fixture.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr_test {

using instance_save::Bytes;

TEST_F(SlotsTest, SettingASlotChoosesItsMaskAndKeepsOrRestartsTheSameAnimation)
{
    Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {10, At(10, 0, 0)}}}});
    // A null animation on a slot that never existed makes no slot.
    instance->SetAnimSlot(nullptr, 3, nullptr, nullptr, 0.5f, 0, nullptr, 30, 0);
    EXPECT_EQ(instance->FindAnimSlot(3), nullptr);
    // An empty mask plays nothing, but the slot now exists.
    const BitField64<128> none;
    instance->SetAnimSlot(nullptr, 3, walk, nullptr, 0, 0, &none, 30, 0);
    ASSERT_NE(instance->FindAnimSlot(3), nullptr);
    EXPECT_EQ(instance->FindAnimSlot(3)->animation, nullptr);

    // No mask: bones 0-95; the slot holds one reference.
    const int refs = walk->RefCount();
    instance->SetAnimSlot(nullptr, 0, walk, nullptr, 0, 0.25f, nullptr, 30, 0);
    const AnimSlot* slot = instance->FindAnimSlot(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(walk->RefCount(), refs + 1);
    EXPECT_EQ(slot->mask, BitField64<128>(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u));
    EXPECT_EQ(slot->fps, 30.0f);
    EXPECT_EQ(slot->blendOut, 0.25f);

    // The same animation and mask keep the frame; AF_RESET restarts it and
    // starts the blend again.
    instance->SetFrame(nullptr, 0, 4.0f);
    instance->SetAnimSlot(nullptr, 0, walk, nullptr, 0.5f, 0, nullptr, 12, 0);
    EXPECT_EQ(slot->frame, 4.0f);
    EXPECT_EQ(slot->fps, 30.0f);
    EXPECT_EQ(instance->GetSnapshot(), nullptr);
    instance->SetAnimSlot(nullptr, 0, walk, nullptr, 0.5f, 0, nullptr, 12, AF_RESET);
    EXPECT_EQ(slot->frame, 0.0f);
    EXPECT_EQ(slot->fps, 12.0f);
    ASSERT_NE(instance->GetSnapshot(), nullptr);
    EXPECT_EQ(instance->GetNodeTargets()[1].time, 0.5f);
    EXPECT_EQ(instance->GetSnapshot()[1].time, 0.5f);
    EXPECT_EQ(walk->RefCount(), refs + 1);

    // Another animation lets go of the first.
    Animation* run = Make({{"Head", {{0, At(0, 0, 0)}, {4, At(0, 4, 0)}}}});
    instance->SetAnimSlot(nullptr, 0, run, nullptr, 0, 0, nullptr, 30, 0);
    EXPECT_EQ(walk->RefCount(), refs);
    ASSERT_TRUE(slot->animation);
    EXPECT_EQ(slot->animation->GetHandleSerial(), run->GetHandleSerial());
}

TEST_F(SlotsTest, TheInfoGivesTheRateUnlessForcedAndLinksTheHookActions)
{
    Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {10, At(10, 0, 0)}}}});
    AnimInfo info;
    info.SetFPS(24.0f);
    for (float frame : {1.0f, 5.0f}) {
        AnimHook hook;
        hook.frame = frame;
        hook.action = "Step";
        info.InsertAnimHook(hook);
    }
    instance->SetAnimSlot(nullptr, 1, walk, &info, 0, 0, nullptr, 30, 0);
    const AnimSlot* slot = instance->FindAnimSlot(1);
    EXPECT_EQ(slot->fps, 24.0f);
    ASSERT_EQ(slot->actionCount, 2u);
    EXPECT_EQ(slot->actions[0], 0u);
    EXPECT_EQ(slot->actions[1], 1u);
    instance->SetAnimSlot(nullptr, 1, walk, &info, 0, 0, nullptr, 30, AF_RESET | AF_FORCEFPS);
    EXPECT_EQ(slot->fps, 30.0f);
}

TEST_F(SlotsTest, MasksRatesFramesAndPlaying)
{
    Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {10, At(10, 0, 0)}}}});
    const BitField64<128> spineOnly(spine), headOnly(head);
    EXPECT_FALSE(instance->SetAnimSlotBoneMask(2, headOnly, 0));
    EXPECT_FALSE(instance->SetAnimSlotFPS(2, 5));
    EXPECT_EQ(instance->GetAnimSlotFrame(2), 0.0f);
    instance->SetAnimSlot(nullptr, 2, walk, nullptr, 0, 0, &spineOnly, 10, AF_ONCE);
    EXPECT_FALSE(instance->SetAnimSlotBoneMask(2, spineOnly, 0));
    EXPECT_TRUE(instance->SetAnimSlotBoneMask(2, headOnly, 0.3f));
    EXPECT_TRUE(instance->FindAnimSlot(2)->mask.IsSetBit(spine)); // the mask only grows
    EXPECT_TRUE(instance->FindAnimSlot(2)->mask.IsSetBit(head));
    EXPECT_EQ(instance->GetNodeTargets()[2].time, 0.3f);
    EXPECT_EQ(instance->GetNodeTargets()[1].time, 0.0f);
    EXPECT_TRUE(instance->SetAnimSlotFPS(2, 5));
    EXPECT_EQ(instance->FindAnimSlot(2)->fps, 5.0f);

    Entity* e = Spawn();
    ASSERT_NE(e, nullptr);
    instance->SetAnimSlot(e, 2, walk, nullptr, 0, 0, &spineOnly, 10, AF_ONCE);
    const struct {
        float frame;
        float stored;
        uint playing;
    } cases[] = {
        {4.5f, 4.5f, 0x4},   {-3.0f, 0.0f, 0x4}, {25.0f, 9.0f, 0x4}, // the last frame still plays
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0x4},
    };
    for (const auto& c : cases) {
        e->ClearFlags(TFL_UPDATEINSTANCE);
        const float before = instance->GetAnimSlotFrame(2);
        instance->SetFrame(e, 2, c.frame);
        EXPECT_EQ(instance->GetAnimSlotFrame(2), c.stored) << c.frame;
        EXPECT_EQ(instance->IsAnimSlotPlaying(0xFFFFFF04u), c.playing) << c.frame;
        EXPECT_EQ(e->IsFlagSet(TFL_UPDATEINSTANCE), before != c.stored) << c.frame;
    }
    // Past the frame count (a frame set from outside) it has stopped.
    instance->FindAnimSlot(2)->frame = 10.0f;
    EXPECT_EQ(instance->IsAnimSlotPlaying(0xFF), 0u);
    // No frame for a slot without an animation.
    instance->SetAnimSlot(e, 2, nullptr, nullptr, 0, 0, nullptr, 0, 0);
    instance->SetFrame(e, 2, 3.0f);
    EXPECT_EQ(instance->GetAnimSlotFrame(2), 0.0f);
}

TEST_F(SlotsTest, EmptyingASlotBlendsItsBonesBackAndZeroTimeEndsABlend)
{
    Animation* walk = Make({{"Spine", {{0, At(6, 0, 0)}, {10, At(6, 0, 0)}}}});
    instance->SetAnimSlot(nullptr, 0, walk, nullptr, 0, 0, nullptr, 0, 0);
    Bump(nullptr, 0.0f);
    EXPECT_NEAR(Key(1).translation.x, 6.0f, 1e-3f);
    instance->SetAnimSlot(nullptr, 0, nullptr, nullptr, 0.5f, 0, nullptr, 0, 0);
    EXPECT_EQ(instance->FindAnimSlot(0)->animation, nullptr);
    ASSERT_NE(instance->GetSnapshot(), nullptr);
    // The rest key (z 1) blends in: a quarter of the time gone leaves
    // t = 0.75, weight 3t² - 2t³ = 0.84375 of the snapshot.
    Bump(nullptr, 0.00125f); // 100 × dt off the blend
    Bump(nullptr, 0.0f);
    const float w = 0.84375f;
    EXPECT_NEAR(Key(1).translation.x, 6.0f * w, 1e-3f);
    EXPECT_NEAR(Key(1).translation.z, 1.0f * (1 - w), 1e-3f);
    // A blend time of 0 ends the blend at once.
    instance->Snapshot(BitField64<128>(spine), 0.0f);
    Bump(nullptr, 0.0f);
    EXPECT_NEAR(Key(1).translation.x, 0.0f, 1e-6f);
    EXPECT_NEAR(Key(1).translation.z, 1.0f, 1e-6f);
    // AdvanceBlendTime takes dt itself, and lets the snapshot go once no
    // node blends.
    instance->Snapshot(BitField64<128>(spine), 0.5f);
    instance->AdvanceBlendTime(0.25f);
    EXPECT_EQ(instance->GetNodeTargets()[1].time, 0.25f);
    instance->AdvanceBlendTime(1.0f);
    EXPECT_EQ(instance->GetSnapshot(), nullptr);
    EXPECT_EQ(instance->GetNodeTargets()[1].time, 0.0f);
}

// Blend times from outside that are not numbers or infinite hold the
// snapshot rather than writing NaN keys.
// The blend of a node's key towards its snapshot is the spherical blend
// along the shorter arc (linear for nearly equal rotations) and the linear
// blend of the translations, also when it writes over the key it reads.
TEST_F(SlotsTest, BlendedKeysFollowTheQuaternionBlend)
{
    auto turn = [](float degrees, float x) {
        const double half = degrees * 3.14159265358979 / 360.0;
        QKey k;
        k.rotation = Quaternion(0.0f, 0.0f, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half)));
        k.translation = Vector3(x, 2.0f * x, -x);
        return k;
    };
    struct Case {
        float snapshot, key; // turns about z in degrees
        float remaining;     // of a blend of 1
    } cases[] = {
        {0.0f, 90.0f, 0.5f},
        {10.0f, 350.0f, 0.25f},
        {0.0f, 200.0f, 0.9f},  // the key's quaternion lies in the other hemisphere
        {30.0f, 30.5f, 0.5f},  // nearly equal: the linear weights
        {-60.0f, 170.0f, 1.0f}, // all snapshot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.snapshot << " to " << c.key << ", remaining " << c.remaining);
        const QKey snapshot = turn(c.snapshot, 1.0f);
        const QKey key = turn(c.key, 5.0f);
        instance->GetNodeTargets()[1].key = snapshot;
        instance->Snapshot(BitField64<128>(spine), 1.0f);
        instance->GetNodeTargets()[1].time = c.remaining;
        const float w = c.remaining * c.remaining * (3.0f - 2.0f * c.remaining);
        const QKey expected = QKey::Interpolate(key, snapshot, w);
        QKey apart;
        instance->FinalBlend(apart, key, 1);
        QKey inPlace = key;
        instance->FinalBlend(inPlace, inPlace, 1);
        for (const QKey* got : {&apart, &inPlace}) {
            EXPECT_NEAR(got->rotation.x, expected.rotation.x, 1e-5f);
            EXPECT_NEAR(got->rotation.y, expected.rotation.y, 1e-5f);
            EXPECT_NEAR(got->rotation.z, expected.rotation.z, 1e-5f);
            EXPECT_NEAR(got->rotation.w, expected.rotation.w, 1e-5f);
            EXPECT_NEAR(got->translation.x, expected.translation.x, 1e-5f);
            EXPECT_NEAR(got->translation.y, expected.translation.y, 1e-5f);
            EXPECT_NEAR(got->translation.z, expected.translation.z, 1e-5f);
        }
    }
}

TEST_F(SlotsTest, BlendTimesThatAreNotFiniteGiveFiniteKeys)
{
    Animation* walk = Make({{"Spine", {{0, At(6, 0, 0)}, {10, At(6, 0, 0)}}}});
    for (float t : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -1.0f}) {
        instance->SetAnimSlot(nullptr, 0, walk, nullptr, t, 0, nullptr, 0, AF_RESET);
        Bump(nullptr, 0.01f);
        EXPECT_TRUE(std::isfinite(Key(1).translation.x)) << t;
        EXPECT_TRUE(std::isfinite(Key(1).rotation.w)) << t;
    }
}

TEST_F(SlotsTest, BoundsGrowByTheBoneRecordsThatHaveAMaterial)
{
    Matrix43 placed(true);
    placed.m[3] = Vector3(100, 0, 0);
    instance->Update(nullptr);
    // Head sits at z 3 in model space: its record's box reaches z 3.5.
    const AAB local = instance->ComputeLocalBoundBox(Matrix43(true), 0x10);
    EXPECT_EQ(local.min, Vector3(-0.5f, -0.5f, 2.5f));
    EXPECT_EQ(local.max, Vector3(0.5f, 0.5f, 3.5f));
    const AAB world = instance->ComputeWorldBoundBox(placed, 0x10);
    EXPECT_EQ(world.min, Vector3(99, -1, -1)); // the model's box, enlarged
    EXPECT_EQ(world.max, Vector3(101, 1, 3.5f));
    // Without the flag: the model's box.
    EXPECT_EQ(instance->ComputeLocalBoundBox(Matrix43(true), 0).max, Vector3(1, 1, 1));
    EXPECT_EQ(instance->ComputeWorldBoundBox(placed, 0).max, Vector3(101, 1, 1));
}

// ---- the saved form

namespace {

// A save in the instance's layout with the given node and morph counts and
// slot records written by `slots`.
template <class F> Bytes Handmade(uint nodes, uint morphs, F slots, uint slotCount)
{
    return instance_save::Write([&](SerializeOutputAdapter& out) {
        out.WriteUInt8(1);
        out.WriteUInt8(0);
        out.WriteUInt32(0xFFFFFFFFu);
        out.WriteUInt32(0);
        for (uint q = 0; q < 12; ++q)
            out.WriteUInt32(0);
        Matrix43 m(true);
        for (uint n = 0; n < nodes; ++n) {
            m.m[3] = Vector3(static_cast<float>(n), 7, 7);
            out.WriteMatrix43(m);
        }
        for (uint i = 0; i < morphs; ++i)
            out.WriteFloat(0.5f);
        out.WriteUInt32(slotCount);
        slots(out);
        out.WriteUInt32(0x3);
    });
}

void Slot(SerializeOutputAdapter& out, uint index, const char* name, uint actions)
{
    out.WriteUInt32(index);
    out.WriteFloat(0.1f);
    for (uint q = 0; q < 4; ++q)
        out.WriteUInt32(q == 0 ? 0xFu : 0u);
    out.WriteString(name);
    out.WriteUInt32(actions);
    for (uint a = 0; a < actions && a < 4; ++a)
        out.WriteUInt32(a);
    out.WriteFloat(2.5f);
    out.WriteFloat(30.0f);
    out.WriteUInt32(AF_ONCE);
}

} // namespace

TEST_F(SlotsTest, ASaveReadsBackIntoTheSameBytes)
{
    Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {10, At(10, 0, 0)}}}});
    AnimInfo info;
    AnimHook hook;
    hook.frame = 3;
    hook.action = "Step";
    info.InsertAnimHook(hook);
    instance->SetAnimSlot(nullptr, 1, walk, &info, 0, 0.2f, nullptr, 15, AF_ONCE);
    BitField64<128> headAnd100(head);
    headAnd100.SetBit(100);
    instance->SetAnimSlot(nullptr, 6, walk, nullptr, 0, 0, &headAnd100, 5, 0);
    instance->SetAnimSlot(nullptr, 6, nullptr, nullptr, 0, 0, nullptr, 0, 0); // kept, empty
    instance->SetFrame(nullptr, 1, 3.25f);
    instance->SetMorphState(0u, -2.5f);
    Matrix43 lifted(true);
    lifted.m[3] = Vector3(0, 1, 0);
    instance->SetAdditionalNodeTransform(nullptr, 2, lifted, false);
    instance->ClearAnimMask(0x10);
    instance->Update(nullptr);
    const Bytes saved = instance_save::Save(*instance);
    ASSERT_FALSE(saved.empty());

    auto* copy = static_cast<MeshObjectAnimatedInstance*>(object->AllocInstance(nullptr, CStr()));
    ASSERT_TRUE(instance_save::Restore(saved, *copy));
    // No resource manager here: the slot's name finds no animation, so the
    // copy names none; the rest comes back.
    ASSERT_NE(copy->FindAnimSlot(1), nullptr);
    EXPECT_EQ(copy->FindAnimSlot(1)->frame, 3.25f);
    EXPECT_EQ(copy->FindAnimSlot(1)->actionCount, 1u);
    EXPECT_EQ(copy->FindAnimSlot(1)->info, nullptr);
    EXPECT_NE(copy->FindAnimSlot(6), nullptr);
    EXPECT_EQ(copy->FindAnimSlot(0), nullptr);
    EXPECT_EQ(copy->GetAnimMask(), ~0x10u);
    EXPECT_EQ(copy->GetMorphWeight(0), -2.5f);
    copy->FindAnimSlot(1)->animation = walk; // as a manager would give it
    walk->AddRef();
    EXPECT_EQ(instance_save::Save(*copy), saved);
    copy->Destroy();
}

TEST_F(SlotsTest, ASavedAnimationNameLoadsThroughTheManagerOnlyAsADataFile)
{
    WriteBytes("anm/walk.anm", anim_writer::File({[] {
                   anim_writer::Channel c;
                   c.name = "Spine";
                   c.frames = 4;
                   c.transRange = 1.0f;
                   c.rotRange = 1.0f;
                   c.trans = anim_writer::Keys({{0, 0, 0, 0}, {3, 1, 1, 1}});
                   c.rot = anim_writer::Keys({{0, 0, 0, 0, 65535}, {3, 0, 0, 0, 65535}});
                   return c;
               }()}));
    Write("models/walk.xob", "not an animation");
    Manager();
    const struct {
        const char* name;
        bool loads;
    } cases[] = {
        {"anm/walk.anm", true},        {"anm/../anm/walk.anm", false}, {"/anm/walk.anm", false},
        {"$profile:anm/walk.anm", false}, {"data:anm/walk.anm", false}, {"anm\\walk.anm", false},
        {"..", false},                 {"models/walk.xob", false},     {"anm/walk.anm.txt", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLoadableAnimationName(c.name), c.loads) << c.name;
        auto* target = static_cast<MeshObjectAnimatedInstance*>(object->AllocInstance(nullptr, CStr()));
        const Bytes save = Handmade(3, 1, [&](SerializeOutputAdapter& out) { Slot(out, 2, c.name, 0); }, 1);
        ASSERT_TRUE(instance_save::Restore(save, *target)) << c.name;
        const AnimSlot* slot = target->FindAnimSlot(2);
        ASSERT_NE(slot, nullptr) << c.name;
        EXPECT_EQ(slot->animation != nullptr, c.loads) << c.name;
        if (slot->animation) {
            EXPECT_EQ(slot->animation->GetNumFrames(), 4u);
            EXPECT_STREQ(slot->animation->GetName().cstr(), "anm/walk.anm");
        }
        target->Destroy();
    }
}

// A save of another model (node or morph count), a slot index past the
// eight slots, a slot twice, and a hook-action count past what the stream
// holds each fail the read and leave the instance exactly as it was.
TEST_F(SlotsTest, AFaultySaveLeavesTheInstanceUnchangedWithTheErrorFlag)
{
    Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {10, At(10, 0, 0)}}}});
    instance->SetAnimSlot(nullptr, 0, walk, nullptr, 0, 0, nullptr, 10, 0);
    instance->SetFrame(nullptr, 0, 2.0f);
    instance->SetMorphState(0u, 1.0f);
    instance->SetForceLOD(3);
    const Bytes before = instance_save::Save(*instance);
    auto none = [](SerializeOutputAdapter&) {};
    const struct {
        const char* what;
        Bytes save;
    } cases[] = {
        {"3 nodes, 1 morph (fits)", {}},
        {"2 nodes", Handmade(2, 1, none, 0)},
        {"4 nodes", Handmade(4, 1, none, 0)},
        {"no morph", Handmade(3, 0, none, 0)},
        {"2 morphs", Handmade(3, 2, none, 0)},
        {"slot 8", Handmade(3, 1, [](SerializeOutputAdapter& out) { Slot(out, 8, nullptr, 0); }, 1)},
        {"slot 1 twice",
         Handmade(3, 1, [](SerializeOutputAdapter& out) { Slot(out, 1, nullptr, 0), Slot(out, 1, nullptr, 0); },
                  2)},
        {"nine slots", Handmade(3, 1, none, 9)},
        {"4e9 actions", Handmade(3, 1, [](SerializeOutputAdapter& out) { Slot(out, 1, nullptr, 0xFFFFFFF0u); }, 1)},
        {"cut short", Bytes(before.begin(), before.begin() + static_cast<long>(before.size() / 2))},
    };
    for (const auto& c : cases) {
        if (c.save.empty())
            continue;
        EXPECT_FALSE(instance_save::Restore(c.save, *instance)) << c.what;
        EXPECT_EQ(instance_save::Save(*instance), before) << c.what;
    }
    // The handmade layout itself is sound: with three nodes it reads.
    ASSERT_TRUE(instance_save::Restore(Handmade(3, 1, none, 0), *instance));
    EXPECT_EQ(instance->GetNodeTransform(2).m[3], Vector3(2, 7, 7));
    EXPECT_EQ(instance->GetAnimMask(), 0x3u);
}

} // namespace qlr_test

// ---- the fuzz seeds

namespace qlr_test {

namespace {

void CheckSeeds(const std::string& folder, const std::vector<std::pair<std::string, Bytes>>& seeds)
{
    const std::string dir = std::string(QLR_TEST_DATA_DIR) + "/../fuzz/" + folder;
    const bool write = std::getenv("QLR_WRITE_FUZZ_SEEDS") != nullptr;
    for (const auto& [name, bytes] : seeds) {
        const std::string path = dir + "/" + name;
        if (write) {
            std::filesystem::create_directories(dir);
            fsfix::WriteBytes(path, bytes);
        }
        const std::string text = fsfix::ReadFileText(path);
        EXPECT_EQ(Bytes(text.begin(), text.end()), bytes) << path;
    }
}

} // namespace

// The seeds of the instance and slot fuzz programs are made here: each
// committed file must equal what is made (QLR_WRITE_FUZZ_SEEDS writes them).
TEST_F(SlotsTest, FuzzSeedsAreTheWritersFiles)
{
    std::vector<std::pair<std::string, Bytes>> saves;
    saves.emplace_back("plain.sav", instance_save::Save(*instance));
    Animation* walk = Make({{"Layer1", {{0, At(0, 0, 0)}, {8, At(4, 0, 0)}}}});
    walk->SetName("anm/walk.anm");
    AnimInfo info;
    AnimHook hook;
    hook.frame = 2;
    hook.action = "Step";
    info.InsertAnimHook(hook);
    instance->SetAnimSlot(nullptr, 0, walk, &info, 0.5f, 0.25f, nullptr, 10, AF_ONCE | AF_BLENDOUT);
    const BitField64<128> spineOnly(spine);
    instance->SetAnimSlot(nullptr, 5, walk, nullptr, 0, 0, &spineOnly, 3, AF_USER);
    instance->SetFrame(nullptr, 0, 6.5f);
    Matrix43 lifted(true);
    lifted.m[3] = Vector3(0, 0, 1);
    instance->SetAdditionalNodeTransform(nullptr, 1, lifted, true);
    instance->SetMorphState(0u, 3.0f);
    instance->ClearAnimMask(0x20);
    instance->Update(nullptr);
    saves.emplace_back("slots.sav", instance_save::Save(*instance));
    walk->SetName("../anm/walk.anm");
    saves.emplace_back("unsafe.sav", instance_save::Save(*instance));
    walk->SetName("");
    CheckSeeds("meshinstance", saves);

    using namespace bumpanim_ops;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<std::string, Bytes>> ops = {
        {"loop.ops", Encode({{SET_SLOT, 0, 1, 0x80, 0, 0, 25.5f}, {BUMP, 0, 0, 1, 1.0f}, {BUMP, 0, 0, 1, 0.5f},
                             {SET_SLOT, 1, 2, 0, 0.2f, 0, 10, 0x7, 0}, {BUMP, 0, 0, 1, 0.01f}, {ANIMATE, 2}})},
        {"once.ops", Encode({{SET_SLOT, 3, 1, 0x80 | AF_ONCE | AF_BLENDOUT, 0.3f, 0.4f, 30}, {BUMP, 0, 0, 0, 1.0f},
                             {ADD_MASK, 3, 0, 0, 0.1f, 0, 0, 0xFF, 0}, {BUMP2, 0, 0, 0, 0.2f},
                             {ENABLE, 0, 0, 0, 0, 0, 0, 0x8, 0x1}, {BUMP, 0, 0, 1, 0.3f}})},
        {"nan.ops", Encode({{SET_SLOT, 0, 3, 0x80, nan, inf, nan}, {SET_FPS, 0, 0, 0, 1e30f}, {BUMP, 0, 0, 1, 1e30f},
                            {RAW_FRAME, 0, 0, 0, -inf}, {BUMP, 0, 0, 1, nan}, {SET_FRAME, 0, 0, 0, nan},
                            {SNAPSHOT, 0, 0, 0, inf, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}, {BUMP, 0, 0, 1, -1.0f},
                            {SET_SLOT, 9, 1, 0x80, 0, 0, 10}})},
    };
    CheckSeeds("bumpanim", ops);
}

} // namespace qlr_test
