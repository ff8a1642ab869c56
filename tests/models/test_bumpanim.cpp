// Playing the slots: frames advancing, looping, holding and ending, hooks
// and end events (and handlers that change the slot or the entity's
// object), which slot gives a bone its key, blending, root motion of the
// layer node, and evaluating without advancing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/slots_fixture.h"

namespace qlr_test {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST_F(SlotsTest, FramesAdvanceLoopHoldAndStayPut)
{
    const struct {
        const char* what;
        uint lastKey; // the frame count; the last frame is one less
        float start;
        float fps;
        float dt;
        uint flags;
        float frame;
        int result;
    } cases[] = {
        {"one frame loops on 0", 1, 0, 5, 1, 0, 0.0f, 0},
        {"L = 10 turns 25.5 into 5.5", 11, 0, 25.5f, 1, 0, 5.5f, 5},
        {"a frame of 2L wraps to L", 11, 0, 20, 1, 0, 10.0f, 10},
        {"within the animation", 11, 1, 2, 1.5f, 0, 4.0f, 4},
        {"play once holds L", 11, 0, 25.5f, 1, AF_ONCE, 10.0f, 10},
        {"fps 0", 11, 3, 0, 1, 0, 3.0f, 3},
        {"user frames", 11, 3, 5, 1, AF_USER, 3.0f, 3},
        {"negative fps goes below 0", 11, 2, -3, 1, AF_ONCE, -1.0f, -1},
        {"NaN fps", 11, 3, kNaN, 1, 0, 3.0f, 3},
        {"NaN time slice", 11, 3, 5, kNaN, 0, 3.0f, 3},
        {"infinite step", 11, 3, 1e30f, 1e30f, 0, 3.0f, 3},
    };
    Animation* walk11 = Make({{"Spine", {{0, At(0, 0, 0)}, {11, At(11, 0, 0)}}}});
    Animation* one = Make({{"Spine", {{0, At(0, 0, 0)}, {1, At(1, 0, 0)}}}});
    for (const auto& c : cases) {
        Animation* a = c.lastKey == 1 ? one : walk11;
        instance->SetAnimSlot(nullptr, 0, a, nullptr, 0, 0, nullptr, c.fps, c.flags | AF_RESET);
        instance->FindAnimSlot(0)->frame = c.start;
        EXPECT_EQ(Bump(nullptr, c.dt), c.result) << c.what;
        EXPECT_EQ(instance->GetAnimSlotFrame(0), c.frame) << c.what;
    }
    // A step of 1e30 frames lands inside the animation at once.
    instance->SetAnimSlot(nullptr, 0, walk11, nullptr, 0, 0, nullptr, 1e30f, AF_RESET);
    Bump(nullptr, 1.0f);
    EXPECT_GE(instance->GetAnimSlotFrame(0), 0.0f);
    EXPECT_LE(instance->GetAnimSlotFrame(0), 10.0f);
}

TEST_F(SlotsTest, HooksFireOnClosedIntervalsAndStopWhenTheSlotChanges)
{
    Entity* e = Spawn();
    ASSERT_NE(e, nullptr);
    Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {20, At(20, 0, 0)}}}});
    Animation* other = Make({{"Head", {{0, At(0, 0, 0)}, {20, At(0, 0, 0)}}}});
    AnimInfo info;
    for (float frame : {2.0f, 4.0f, 9.0f}) {
        AnimHook hook;
        hook.frame = frame;
        hook.action = "Step";
        info.InsertAnimHook(hook);
    }
    instance->SetAnimSlot(e, 0, walk, &info, 0, 0, nullptr, 1, 0);
    Bump(e, 2.0f); // [0, 2]
    EXPECT_EQ(handler.handled, std::vector<uint>({0}));
    Bump(e, 2.0f); // [2, 4]: the hook on the start fires again
    EXPECT_EQ(handler.handled, std::vector<uint>({0, 0, 1}));

    // Backwards or without hooks nothing fires.
    handler.handled.clear();
    instance->SetAnimSlotFPS(0, -1);
    Bump(e, 2.0f);
    instance->FindAnimSlot(0)->flags |= AF_NOANIMHOOKS;
    instance->SetAnimSlotFPS(0, 1);
    Bump(e, 8.0f);
    EXPECT_TRUE(handler.handled.empty());

    // A handler that sets another animation on the slot ends the slot's
    // hooks for this call.
    instance->SetAnimSlot(e, 0, walk, &info, 0, 0, nullptr, 1, AF_RESET);
    handler.step = [&](Entity* entity, uint) {
        static_cast<MeshObjectAnimatedInstance*>(entity->GetInstance())
            ->SetAnimSlot(entity, 0, other, &info, 0, 0, nullptr, 1, 0);
    };
    Bump(e, 10.0f);
    EXPECT_EQ(handler.handled, std::vector<uint>({0}));
    ASSERT_TRUE(instance->FindAnimSlot(0)->animation);
    EXPECT_EQ(instance->FindAnimSlot(0)->animation->GetHandleSerial(), other->GetHandleSerial());
}

// A handler that gives the entity another visual instance, or none, ends
// the update without touching the old instance (which is gone); under the
// address sanitizer any later use of it would be reported.
TEST_F(SlotsTest, AHookThatReplacesTheEntitysObjectEndsTheUpdate)
{
    Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {20, At(20, 0, 0)}}}});
    AnimInfo info;
    for (float frame : {1.0f, 2.0f}) {
        AnimHook hook;
        hook.frame = frame;
        hook.action = "Step";
        info.InsertAnimHook(hook);
    }
    for (bool replace : {true, false}) {
        Entity* e = Spawn();
        ASSERT_NE(e, nullptr);
        instance->SetAnimSlot(e, 0, walk, &info, 0, 0, nullptr, 1, 0);
        instance->SetAnimSlot(e, 1, walk, &info, 0, 0, nullptr, 1, 0);
        handler.handled.clear();
        handler.step = [&](Entity* entity, uint) { entity->SetObject(replace ? object : nullptr, ""); };
        AnimMovement movement;
        movement.x = 9;
        EXPECT_EQ(instance->GetMeshObject()->UpdateAnim(e, instance, 3.0f, 0, &movement), -1) << replace;
        EXPECT_EQ(handler.handled.size(), 1u) << replace;
        instance = MeshObjectAnimatedInstance::SafeCast(e->GetInstance());
        EXPECT_EQ(instance != nullptr, replace);
        if (instance) { // the new instance is untouched
            EXPECT_EQ(instance->FindAnimSlot(0), nullptr);
        }
        handler.step = nullptr;
    }
}

TEST_F(SlotsTest, PlayOnceSlotsSendTheEndEventEachTimeTheyPassTheEnd)
{
    ActorEntity* e = Spawn();
    ASSERT_NE(e, nullptr);
    Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {5, At(5, 0, 0)}}}});
    auto ends = [&] { return e->ends; };
    e->SetEventMask(EV_ANIMEND);
    instance->SetAnimSlot(e, 3, walk, nullptr, 0, 0, nullptr, 10, AF_ONCE);
    Bump(e, 1.0f);
    EXPECT_EQ(ends(), 1);
    EXPECT_EQ(e->endSlot, 3);
    Bump(e, 1.0f);
    EXPECT_EQ(ends(), 2);
    EXPECT_EQ(instance->GetAnimSlotFrame(3), 4.0f);
    EXPECT_EQ(instance->IsAnimSlotPlaying(0x8), 0x8u);

    instance->FindAnimSlot(3)->flags |= AF_NOANIMEND;
    Bump(e, 1.0f);
    EXPECT_EQ(ends(), 2);
    instance->FindAnimSlot(3)->flags &= ~AF_NOANIMEND;
    e->ClearEventMask(EV_ANIMEND);
    Bump(e, 1.0f);
    EXPECT_EQ(ends(), 2);

    // Blending out: the slot empties at its end and its bones blend back
    // over its blend-out time.
    e->SetEventMask(EV_ANIMEND);
    instance->SetAnimSlot(e, 3, walk, nullptr, 0, 0.4f, nullptr, 10000, AF_ONCE | AF_BLENDOUT | AF_RESET);
    Bump(e, 0.001f);
    EXPECT_EQ(ends(), 3);
    const AnimSlot* slot = instance->FindAnimSlot(3);
    EXPECT_EQ(slot->animation, nullptr);
    EXPECT_EQ(slot->flags, 0u);
    EXPECT_EQ(slot->blendOut, 0.0f);
    ASSERT_NE(instance->GetSnapshot(), nullptr);
    // 100 × dt is taken off in the same call.
    EXPECT_NEAR(instance->GetNodeTargets()[1].time, 0.3f, 1e-5f);
    Bump(e, 1.0f);
    EXPECT_EQ(ends(), 3);
    EXPECT_EQ(instance->GetSnapshot(), nullptr);
}

TEST_F(SlotsTest, TheFirstEnabledSlotGivesABoneItsKeyAndUncoveredBonesRest)
{
    Entity* e = Spawn();
    ASSERT_NE(e, nullptr);
    Animation* low = Make({{"Spine", {{0, At(1, 0, 0)}, {4, At(1, 0, 0)}}}});
    Animation* high = Make({{"Spine", {{0, At(7, 0, 0)}, {4, At(7, 0, 0)}}}, {"Head", {{0, At(0, 7, 0)}, {4, At(0, 7, 0)}}}});
    const BitField64<128> spineOnly(spine), headOnly(head);
    instance->SetAnimSlot(e, 7, high, nullptr, 0, 0, nullptr, 0, 0);
    instance->SetAnimSlot(e, 0, low, nullptr, 0, 0, &spineOnly, 0, 0);
    e->ClearFlags(TFL_UPDATEINSTANCE);
    Bump(e, 0.0f);
    EXPECT_TRUE(e->IsFlagSet(TFL_UPDATEINSTANCE));
    EXPECT_NEAR(Key(1).translation.x, 1.0f, 1e-4f); // slot 0 wins
    EXPECT_NEAR(Key(2).translation.y, 7.0f, 1e-4f); // only slot 7 has Head
    // The layer bone has no channel in slot 0: its rest key.
    EXPECT_TRUE(Key(0).SameAs(object->GetSkeleton().GetRestKey(0)));

    // A disabled slot does not count; a slot on other bones leaves Spine.
    instance->ClearAnimMask(0x1);
    Bump(e, 0.0f);
    EXPECT_NEAR(Key(1).translation.x, 7.0f, 1e-4f);
    instance->SetAnimMask(0x1);
    instance->SetAnimSlot(e, 7, high, nullptr, 0, 0, &headOnly, 0, 0);
    instance->SetAnimSlot(e, 0, nullptr, nullptr, 0, 0, nullptr, 0, 0);
    Bump(e, 0.0f);
    EXPECT_TRUE(Key(1).SameAs(object->GetSkeleton().GetRestKey(1)));
    EXPECT_NEAR(Key(2).translation.y, 7.0f, 1e-4f);
}

TEST_F(SlotsTest, RootMotionComesFromTheSlotThatDrivesTheLayerNode)
{
    // Heading 350 at frame 0, 10 from frame 10 on; moving 2 along x a frame
    // to frame 10.
    Animation* turn = Make({{"Layer1", {{0, Heading(350, 0)}, {10, Heading(10, 20)}, {30, Heading(10, 20)}}}});
    instance->SetAnimSlot(nullptr, 0, turn, nullptr, 0, 0, nullptr, 10, 0);
    AnimMovement m;
    Bump(nullptr, 1.0f, &m);
    EXPECT_NEAR(m.angles[1], 20.0f, 0.05f);
    EXPECT_EQ(m.angles[0], 0.0f);
    EXPECT_EQ(m.angles[2], 0.0f);
    EXPECT_NEAR(m.x, 20.0f, 1e-3f);
    EXPECT_NEAR(m.y, 0.0f, 1e-3f);
    QKey identity;
    identity.SetIdentity();
    EXPECT_TRUE(Key(0).SameAs(identity)); // the model does not move twice

    // Equal rotations: no turn; wrapping: the way to the last key and on.
    Animation* slide = Make({{"Layer1", {{0, At(0, 0, 0)}, {10, At(10, 0, 0)}}}});
    instance->SetAnimSlot(nullptr, 0, slide, nullptr, 0, 0, nullptr, 3, 0);
    instance->FindAnimSlot(0)->frame = 8.0f;
    Bump(nullptr, 1.0f, &m); // 8 -> 11 -> 2 (L = 9)
    EXPECT_EQ(instance->GetAnimSlotFrame(0), 2.0f);
    EXPECT_NEAR(m.x, (10.0f - 8.0f) + 2.0f, 1e-3f);
    EXPECT_EQ(m.angles[1], 0.0f);

    // A slot without the layer bone in its mask: no movement, and the
    // layer key is the rest key.
    const BitField64<128> spineOnly(spine);
    instance->SetAnimSlot(nullptr, 0, slide, nullptr, 0, 0, &spineOnly, 3, 0);
    m.x = 5;
    Bump(nullptr, 1.0f, &m);
    EXPECT_EQ(m.x, 0.0f);
    EXPECT_TRUE(Key(0).SameAs(object->GetSkeleton().GetRestKey(0)));
}

TEST_F(SlotsTest, EvaluatingWithoutAdvancingAndAdvancingWithoutEvaluating)
{
    Animation* walk = Make({{"Spine", {{0, At(0, 0, 0)}, {10, At(10, 0, 0)}}}});
    instance->SetAnimSlot(nullptr, 0, walk, nullptr, 0, 0, nullptr, 2, 0);
    // BumpAnim2 moves the frame and answers it, but writes no key.
    const QKey before = Key(1);
    EXPECT_EQ(object->GetSkeleton().BumpAnim2(nullptr, instance, 1.5f, 0, nullptr), 3);
    EXPECT_EQ(instance->GetAnimSlotFrame(0), 3.0f);
    EXPECT_TRUE(Key(1).SameAs(before));

    // Animate samples the current frame into an array or for one node.
    NodeTarget out[3];
    object->GetSkeleton().Animate(instance, object->GetSkeleton().GetBoneMask(), out);
    EXPECT_NEAR(out[1].key.translation.x, 3.0f, 1e-3f);
    EXPECT_TRUE(out[0].key.SameAs(object->GetSkeleton().GetRestKey(0)));
    EXPECT_NEAR(object->GetSkeleton().Animate(instance, 1).translation.x, 3.0f, 1e-3f);
    EXPECT_EQ(instance->GetAnimSlotFrame(0), 3.0f);
    Bump(nullptr, 0.0f);
    EXPECT_TRUE(Key(1).SameAs(out[1].key));

    // Mesh objects play only animated instances.
    MeshObjectInstance plain(object, nullptr);
    AnimMovement m;
    m.x = 4;
    EXPECT_EQ(object->UpdateAnim(nullptr, &plain, 1.0f, 0, &m), 0);
    EXPECT_EQ(m.x, 4.0f);
    EXPECT_EQ(object->UpdateAnim(nullptr, instance, 1.0f, 0, &m), 5);
}

} // namespace qlr_test
