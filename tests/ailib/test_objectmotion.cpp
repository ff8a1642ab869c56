// The scripts' natives of where an AI object faces and how it moves: the
// axes of its last snapshot, the motion its motion channel planned (zero
// without one) and the velocity it really has (its body's when it has a
// body, else the planned one); the writers of its motion request and its
// action-area test; and its collision checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/CollisionRecord.h"
#include "AILib/Object.h"
#include "AILib/ObjectCollisionNatives.h"
#include "AILib/ObjectMotionNatives.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "support/ai_layers.h"

using tideai::ObjectMotionNatives;

namespace objectmotion {

// A unit turned a quarter to the left (its forward axis along y), standing
// at (5, 6, 7), with a body moving as the test says.
struct TurnedEntity : ailayers::TestEntity {
    bool hasBody = false;
    qlr::Vector3 bodyVelocity{0.0f, 0.0f, 0.0f};
    void GetMatrix(qlr::Matrix43& out) const override
    {
        out = qlr::Matrix43(0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 5.0f, 6.0f, 7.0f);
    }
    bool GetPhysicsVelocity(qlr::Vector3& out) const override
    {
        out = bodyVelocity;
        return hasBody;
    }
};

void ExpectAxes(const qlr::Vector3& got, const qlr::Vector3& want, const char* what)
{
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
}

struct ObjectMotionTest : ::testing::Test {
    void TearDown() override { object.reset(); }
    void Make()
    {
        object = std::make_unique<Object>(1, &entity);
        object->RefreshSnapshot();
    }
    MotionOutput& AddMotionChannel()
    {
        auto* channel = new ControlChannel(ControlChannel::kMotion);
        channel->SetInput(std::make_unique<MoveTarget>());
        channel->SetOutput(std::make_unique<MotionOutput>());
        EXPECT_TRUE(object->AddChannel(channel));
        return static_cast<MotionOutput&>(*channel->GetOutput());
    }
    TurnedEntity entity;
    std::unique_ptr<Object> object;
};

} // namespace objectmotion

using objectmotion::ExpectAxes;
using objectmotion::ObjectMotionTest;

TEST_F(ObjectMotionTest, TheAxesAreTheSnapshotsForwardUpAndNegatedSecondRow)
{
    Make();
    ExpectAxes(ObjectMotionNatives::GetOrientation(*object), qlr::Vector3(0.0f, 1.0f, 0.0f), "forward");
    ExpectAxes(ObjectMotionNatives::GetUpVector(*object), qlr::Vector3(0.0f, 0.0f, 1.0f), "up");
    ExpectAxes(ObjectMotionNatives::GetRightVector(*object), qlr::Vector3(1.0f, 0.0f, 0.0f), "right");
}

TEST_F(ObjectMotionTest, WithoutAMotionChannelNothingIsPlannedAndOnlyTheBodyMoves)
{
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    for (const bool body : {false, true}) {
        SCOPED_TRACE(body ? "a moving body" : "no body");
        entity.hasBody = body;
        entity.bodyVelocity = qlr::Vector3(0.0f, 0.0f, -9.0f);
        Make();
        ExpectAxes(ObjectMotionNatives::GetVelocity(*object), zero, "planned");
        ExpectAxes(ObjectMotionNatives::GetMotionDir(*object), zero, "direction");
        EXPECT_EQ(ObjectMotionNatives::GetSpeed(*object), 0.0f);
        EXPECT_EQ(ObjectMotionNatives::GetMaxSpeed(*object), 0.0f);
        ExpectAxes(ObjectMotionNatives::GetRealVelocity(*object), body ? entity.bodyVelocity : zero, "real");
    }
}

TEST_F(ObjectMotionTest, TheMotionChannelsPlanIsReadAndTheBodyOverridesTheRealVelocity)
{
    for (const bool body : {false, true}) {
        SCOPED_TRACE(body ? "a moving body" : "no body");
        entity.hasBody = body;
        entity.bodyVelocity = qlr::Vector3(1.0f, 0.0f, 0.0f);
        Make();
        MotionOutput& answer = AddMotionChannel();
        answer.GetState().velocity = qlr::Vector3(3.0f, 4.0f, 0.0f);
        answer.GetState().speedScale = 2.5f;
        answer.Finish();
        ExpectAxes(ObjectMotionNatives::GetVelocity(*object), qlr::Vector3(3.0f, 4.0f, 0.0f), "planned");
        ExpectAxes(ObjectMotionNatives::GetMotionDir(*object), qlr::Vector3(0.6f, 0.8f, 0.0f), "direction");
        EXPECT_FLOAT_EQ(ObjectMotionNatives::GetSpeed(*object), 5.0f);
        EXPECT_FLOAT_EQ(ObjectMotionNatives::GetMaxSpeed(*object), 2.5f) << "the planned speed scale";
        ExpectAxes(ObjectMotionNatives::GetRealVelocity(*object),
                     body ? entity.bodyVelocity : qlr::Vector3(3.0f, 4.0f, 0.0f), "real");
    }
}

TEST_F(ObjectMotionTest, TheRequestWritersSetOnlyWhatTheyNameAndNeedAMotionChannel)
{
    Make();
    // Without a motion channel nothing is written and nothing fails.
    ObjectMotionNatives::SetMotionTarget(*object, qlr::Vector3(1.0f, 2.0f, 3.0f));
    ObjectMotionNatives::SetMotionBehavior(*object, 4);
    ObjectMotionNatives::UsePath(*object, false);
    EXPECT_TRUE(ObjectMotionNatives::PointInActionRadius(*object, qlr::Vector3(0.0f, 0.0f, 0.0f)));

    AddMotionChannel();
    auto& request = static_cast<MoveTarget&>(*object->GetChannel(ControlChannel::kMotion)->GetInput());
    ObjectMotionNatives::SetMotionTarget(*object, qlr::Vector3(100.0f, 200.0f, 0.0f));
    EXPECT_EQ(request.GetMode(), MoveTarget::kModePoint);
    ExpectAxes(request.GetPoint(), qlr::Vector3(100.0f, 200.0f, 0.0f), "destination");
    ObjectMotionNatives::SetMotionAimTarget(*object, qlr::Vector3(0.0f, 50.0f, 0.0f));
    ExpectAxes(request.GetLookAtPoint(), qlr::Vector3(0.0f, 50.0f, 0.0f), "look-at point");
    ObjectMotionNatives::SetMotionOrientation(*object, qlr::Vector3(1.0f, 0.0f, 0.0f));
    ExpectAxes(request.GetOrientation(), qlr::Vector3(1.0f, 0.0f, 0.0f), "facing");
    ExpectAxes(request.GetLookAtPoint(), qlr::Vector3(0.0f, 0.0f, 0.0f), "facing clears the look-at point");
    ObjectMotionNatives::SetMotionSpeed(*object, 0.25f);
    EXPECT_EQ(request.GetSpeed(), 0.25f);
    ObjectMotionNatives::SetMotionBehavior(*object, 3);
    ObjectMotionNatives::SetMotionBehavior(*object, 4);
    EXPECT_EQ(request.GetBehaviour(), 4u) << "the old bits are replaced";
    ObjectMotionNatives::UsePath(*object, false);
    EXPECT_FALSE(request.UsesPath());
    ObjectMotionNatives::UsePath(*object, true);
    EXPECT_TRUE(request.UsesPath());
}

TEST_F(ObjectMotionTest, TheActionAreaIsMeasuredOnXAndYFromTheObjectNotThePointGiven)
{
    Make(); // at (5, 6, 7)
    AddMotionChannel();
    auto& request = static_cast<MoveTarget&>(*object->GetChannel(ControlChannel::kMotion)->GetInput());
    const qlr::Vector3 far(10000.0f, 10000.0f, 0.0f);
    const struct {
        const char* what;
        qlr::Vector3 centre;
        float radius;
        bool inside;
    } cases[] = {
        {"no area", qlr::Vector3(0.0f, 0.0f, 0.0f), 0.0f, true},
        {"on the edge", qlr::Vector3(5.0f, 1.0f, 0.0f), 5.0f, true},
        {"just beyond", qlr::Vector3(5.0f, 0.9f, 0.0f), 5.0f, false},
        {"height ignored", qlr::Vector3(5.0f, 6.0f, 5000.0f), 1.0f, true},
    };
    for (const auto& c : cases) {
        request.SetActionArea(c.centre, c.radius);
        EXPECT_EQ(ObjectMotionNatives::PointInActionRadius(*object, far), c.inside) << c.what;
    }
}

// The collision monitor's checks of an object: switched on and off, and
// the objects it is spared against kept by serial, each once.
TEST_F(ObjectMotionTest, CollisionChecksAreSwitchedAndOtherObjectsSparedBySerial)
{
    using tideai::ObjectCollisionNatives;
    Make();
    ailayers::TestEntity otherEntity;
    Object other(1, &otherEntity);
    // Without a record nothing is kept and nothing fails.
    ObjectCollisionNatives::EnableCollisionChecking(*object, false);
    ObjectCollisionNatives::DisableCollisions(*object, &other);

    object->SetCollisionRecord(std::make_unique<tideai::CollisionRecord>());
    tideai::CollisionRecord& record = *object->GetCollisionRecord();
    ObjectCollisionNatives::EnableCollisionChecking(*object, false);
    EXPECT_FALSE(record.enabled);
    ObjectCollisionNatives::EnableCollisionChecking(*object, true);
    EXPECT_TRUE(record.enabled);

    ObjectCollisionNatives::DisableCollisions(*object, &other);
    ObjectCollisionNatives::DisableCollisions(*object, &other);
    ObjectCollisionNatives::DisableCollisions(*object, nullptr);
    EXPECT_EQ(record.ignored, (std::vector<std::uint32_t>{other.GetSerial()})) << "once, and no object is none";
    ObjectCollisionNatives::ReenableCollisions(*object, &other);
    EXPECT_TRUE(record.ignored.empty());
}
