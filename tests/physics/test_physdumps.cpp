// The physics dumps: awake bodies and the strongest point of each touching
// pair, in the log.
#include "../support/log_capture.h"
#include "physics_fixture.h"

namespace qlr_test {
namespace {

using DumpTest = PhysicsWorldTest;

bool Starts(const std::string& line, const std::string& head)
{
    return line.compare(0, head.size(), head) == 0;
}

bool Has(const std::string& line, const std::string& part)
{
    return line.find(part) != std::string::npos;
}

TEST_F(DumpTest, ActiveBodiesWithTheirVelocities)
{
    physics->SetGravity(Vector3(0, 0, 0));
    PhysEntity* fast = New("fast", Vector3(64, 32, 0));
    PhysEntity* slow = New("slow", Vector3(1000, 0, 0));
    PhysEntity* sleeper = New("sleeper", Vector3(2000, 0, 0));
    PhysEntity* wall = New("wall", Vector3(-1000, 0, 0));
    BulletDynamicController* f = DynamicBox(fast, Vector3(32, 32, 32), 1);
    BulletDynamicController* s = DynamicBox(slow, Vector3(32, 32, 32), 1);
    BulletDynamicController* z = DynamicBox(sleeper, Vector3(32, 32, 32), 1);
    PhysicsGeomDef def = Box(Vector3(32, 32, 32));
    ASSERT_TRUE(f && s && z && physics->CreateStaticBody(wall, &def, 1, ~0u));
    // 60 physics units a second along X; the slow one turns fast.
    f->SetVelocity(Vector3(60 * 32, 0, 0));
    s->SetVelocity(Vector3(0, 32, 0));
    s->SetAngularVelocity(Vector3(0, 0, 60 * 32));
    Body(z)->setActivationState(ISLAND_SLEEPING);

    LogCapture log;
    physics->DumpActiveBodies();
    ASSERT_EQ(log.lines.size(), 3u);
    std::string fastLine;
    std::string slowLine;
    for (size_t i = 0; i < 2; ++i) {
        const std::string& line = log.lines[i];
        (Has(line, "at <64.0") ? fastLine : slowLine) = line;
        EXPECT_TRUE(Starts(line, "0 Active RigidBody 'Phys' name '")) << line;
    }
    EXPECT_TRUE(Has(fastLine, "object '' at <64.000000 32.000000 0.000000> Linear <60.000000 0.000000 0.000000>"))
        << fastLine;
    EXPECT_TRUE(Has(fastLine, " WARNING: Linear velocity too high!")) << fastLine;
    EXPECT_FALSE(Has(fastLine, "Angular velocity too high")) << fastLine;
    EXPECT_TRUE(Has(slowLine, " WARNING: Angular velocity too high!")) << slowLine;
    EXPECT_FALSE(Has(slowLine, "Linear velocity too high")) << slowLine;
    EXPECT_EQ(log.lines.back(), "0 Total 2 objects");
}

TEST_F(DumpTest, ContactsReportTheStrongestTouchingPoint)
{
    PhysEntity* ground = New("ground", Vector3(0, 0, 0));
    PhysEntity* resting = New("resting", Vector3(0, 0, 17));
    PhysEntity* hovering = New("hovering", Vector3(1000, 0, 17.5f));
    BulletController* plane = StaticPlane(ground);
    BulletDynamicController* r = DynamicBox(resting, Vector3(32, 32, 32), 1);
    BulletDynamicController* h = DynamicBox(hovering, Vector3(32, 32, 32), 1);
    ASSERT_TRUE(plane && r && h);
    for (PhysicsController* c : {static_cast<PhysicsController*>(plane), static_cast<PhysicsController*>(r),
                                 static_cast<PhysicsController*>(h)})
        static_cast<BulletController*>(c)->GetCollisionObject()->setContactProcessingThreshold(0.0f);
    // The hovering box floats just above the plane, near enough for points.
    h->EnableGravity(false);
    Steps(10);

    LogCapture log;
    physics->DumpActiveContacts();
    ASSERT_EQ(log.lines.size(), 6u);
    EXPECT_TRUE(Starts(log.lines[0], "0 AppliedImpulse ")) << log.lines[0];
    EXPECT_GT(std::stof(log.lines[0].substr(17)), 0.0f);
    EXPECT_EQ(log.lines[1], "0 Body A:");
    EXPECT_EQ(log.lines[3], "0 Body B:");
    const bool boxFirst = Has(log.lines[2], "RigidBody");
    EXPECT_TRUE(Starts(log.lines[boxFirst ? 2 : 4], "0 Active RigidBody 'Phys'"));
    EXPECT_TRUE(Starts(log.lines[boxFirst ? 4 : 2], "0 Inactive CollisionObject 'Phys'"));
    EXPECT_EQ(log.lines[5], "0 Total 1 contacts");
}

} // namespace
} // namespace qlr_test
