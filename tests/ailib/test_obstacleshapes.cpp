#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AILib/AIEntityFace.h"
#include "AILib/EntityObstacleShape.h"
#include "AILib/Object.h"
#include "AILib/ObstacleEntityFace.h"
#include "AILib/PathMeshObstacleShape.h"
#include "AILib/PathfinderPath.h"
#include "AILib/RouteObstacleShape.h"
#include "AILib/SphereObstacleShape.h"
#include "models/qlr_meshobject.h"
#include "support/ai_layers.h"
#include "support/flat_terrain.h"
#include "support/log_capture.h"

namespace {

using qlr::Vector3;

void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

// A game entity as the shapes read it: unturned at its position, with the
// traces it was asked for and the answer they get.
struct RecordingEntity : ObstacleEntityFace {
    Vector3 position{100.0f, 0.0f, 0.0f};
    qlr::AAB visual{-5.0f, -5.0f, 0.0f, 5.0f, 5.0f, 10.0f};
    bool clipAnswer = true;
    mutable std::vector<std::string> traces;
    mutable qlr::CMutex mutex;

    void GetBoundBox(qlr::AAB& out) const override { out = qlr::AAB(visual.min + position, visual.max + position); }
    void GetVisualBox(qlr::AAB& out) const override { out = visual; }
    void GetMatrix(qlr::Matrix43& out) const override
    {
        out.SetIdentity();
        out[3] = position;
    }
    Vector3 GetTranslation() const override { return position; }
    float GetPitchAngle() const override { return 7.5f; }
    Vector3 CoordToLocal(const Vector3& p) const override { return p - position; }
    Vector3 CoordToParent(const Vector3& p) const override { return p + position; }
    bool ClipTrace(const Vector3& from, const Vector3& to, unsigned flags) const override
    {
        char line[160];
        std::snprintf(line, sizeof line, "%g %g %g -> %g %g %g flags %x", from.x, from.y, from.z, to.x, to.y, to.z,
                      flags);
        traces.push_back(line);
        return clipAnswer;
    }
    qlr::CMutex* GetWorldMutex() const override { return &mutex; }
};

// An AI object of the given agent radius, alive, at a position, moving.
struct Agent {
    explicit Agent(float radius, Vector3 at = Vector3(0.0f, 0.0f, 0.0f), Vector3 velocity = Vector3(0, 0, 0))
    {
        info.radius = radius;
        entity.position = at;
        entity.velocity = velocity;
        object.Attach(1, &entity);
        object.SetNavigationProfile(&info);
        object.SetHealth(1.0f);
        object.SetPositionLocked(at);
    }
    AITuningRecord info;
    ailayers::MovingEntity entity;
    Object object{Vector3(1.0f, 1.0f, 1.0f)};
};

// A square path mesh polygon of the given size at the origin of its
// entity, counter-clockwise, its edges on the polygon's first side.
qlr::XPathMesh SquareMesh(float size)
{
    qlr::XPathMesh mesh;
    const float corners[4][2] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    for (int i = 0; i < 4; ++i) {
        mesh.points.Insert(qlr::XPathPoint{corners[i][0], corners[i][1], 0.0f, 0u});
        mesh.values.Insert(static_cast<ushort>(i));
        const ushort edge[4] = {static_cast<ushort>(i), static_cast<ushort>((i + 1) % 4), 0, 0xFFFF};
        for (ushort word : edge)
            mesh.quads.Insert(word);
    }
    mesh.links.Insert(qlr::XPathLink{0, 4, 0u});
    mesh.box = qlr::AAB(-1.0f, -1.0f, -1.0f, size + 1.0f, size + 1.0f, 1.0f);
    return mesh;
}

// The route a follower drives along: a navigation path filled by hand.
std::unique_ptr<PathfinderPath> HandRoute(Object* follower, const std::vector<Vector3>& points)
{
    MoveRequest oneLevel;
    oneLevel.SetFlag(MoveRequest::kSearchKind2, false);
    auto path = std::make_unique<PathfinderPath>(nullptr, 0.0f, oneLevel);
    path->SetObject(follower);
    for (const Vector3& p : points)
        path->AddPoint(p, 0, PathPoint::kOrdinary, NodeRef());
    return path;
}

qlr::Matrix43 At(const Vector3& position)
{
    qlr::Matrix43 m;
    m.SetIdentity();
    m[3] = position;
    return m;
}

} // namespace

TEST(ObstacleShapes, StartBlockingActiveAndStampableWithNoOwnerAndTellTheWorkerOfBlocking)
{
    ailayers::AIWorld ai;
    SphereObstacleShape shape(Vector3(0, 0, 0), 10.0f, nullptr);
    EXPECT_EQ(shape.GetFlags(), 0x0B);
    EXPECT_TRUE(shape.IsBlocking() && shape.IsActive() && shape.IsStampable() && !shape.AffectsClusters());
    EXPECT_EQ(shape.GetCategory(), 0);
    EXPECT_EQ(shape.GetOwnerObject(), nullptr);
    ai.Take();
    shape.SetBlocking(false);
    shape.SetBlocking(true);
    EXPECT_EQ(ai.Take(), (ailayers::Log{"pathfinder blocking off", "pathfinder blocking on"}));
    EXPECT_TRUE(shape.IsBlocking());
}

// Each kind set up to block the point (105, 5, 0); a querying object that
// ignores the shape's category (37: bit 5) finds every test free.
TEST(ObstacleShapes, AnIgnoredCategoryIsFreeForEveryKindAndEveryTest)
{
    RecordingEntity entity;
    entity.clipAnswer = false;
    qlr::XPathMesh mesh = SquareMesh(10.0f);
    Agent follower(3.0f, Vector3(95.0f, 5.0f, 0.0f), Vector3(10.0f, 0.0f, 0.0f));
    auto route = HandRoute(&follower.object, {Vector3(95, 5, 0), Vector3(200, 5, 0)});

    std::vector<std::unique_ptr<ObstacleShape>> shapes;
    shapes.emplace_back(new EntityObstacleShape(&entity, nullptr));
    shapes.emplace_back(new SphereObstacleShape(Vector3(105, 5, 0), 10.0f, nullptr));
    shapes.emplace_back(PathMeshObstacleShape::Create(&entity, &mesh, nullptr));
    shapes.emplace_back(new RouteObstacleShape(route.get()));
    const char* names[] = {"entity", "sphere", "path mesh", "route"};

    Agent plain(2.0f), ignoring(2.0f);
    ignoring.object.IgnoreObstacleCategory(5);
    const Vector3 point(105, 5, 0), from(90, 5, 0), to(120, 5, 0);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ObstacleShape& shape = *shapes[i];
        shape.SetCategory(37);
        Vector3 first(1, 2, 3), second(4, 5, 6);
        EXPECT_FALSE(shape.IsFree(point, &plain.object));
        EXPECT_FALSE(shape.IsSegmentFree(from, to, first, second, &plain.object));
        EXPECT_TRUE(shape.IsFree(point, &ignoring.object));
        EXPECT_TRUE(shape.IsSegmentFree(from, to, first, second, &ignoring.object));
        EXPECT_TRUE(shape.IsBoxFree(qlr::AAB(-1, -1, -1, 1, 1, 1), At(point), &ignoring.object));
    }
}

TEST(SphereObstacleShape, PointSegmentAndBoxTests)
{
    // Radius 10 at the origin, asked by an agent of radius 2: the circle of
    // the point and segment tests has radius 12.
    SphereObstacleShape shape(Vector3(0, 0, 50), 10.0f, nullptr);
    Agent agent(2.0f);
    const Vector3 zero(0, 0, 0), junk(9, 9, 9);
    const struct {
        const char* name;
        Vector3 from, to;
        bool free;
        Vector3 first, second;
    } segments[] = {
        {"through: both crossings", {-20, 0, 7}, {20, 0, 7}, false, {-12, 0, 0}, {12, 0, 0}},
        {"a touch gives one hit", {-20, 12, 0}, {20, 12, 0}, false, {0, 12, 0}, zero},
        {"entering: the crossing beyond the end is zero", {-20, 0, 0}, {0, 0, 0}, false, {-12, 0, 0}, zero},
        {"the line crosses outside the segment", {20, 0, 0}, {30, 0, 0}, true, zero, junk},
        {"missing the circle leaves the hits", {-20, 13, 0}, {20, 13, 0}, true, junk, junk},
        {"no length inside: the point test, zero hits", {5, 0, 0}, {5.0005f, 0, 0}, false, zero, zero},
        {"no length outside", {13, 0, 0}, {13, 0.0005f, 0}, true, zero, zero},
    };
    for (const auto& c : segments) {
        SCOPED_TRACE(c.name);
        Vector3 first = junk, second = junk;
        EXPECT_EQ(shape.IsSegmentFree(c.from, c.to, first, second, &agent.object), c.free);
        ExpectNear(first, c.first);
        ExpectNear(second, c.second);
    }

    const struct {
        Vector3 point;
        const Object* querying;
        bool free;
    } points[] = {
        {{12.0f, 0, 0}, &agent.object, false}, // on the widened circle: inside
        {{12.01f, 0, 0}, &agent.object, true},
        {{10.0f, 0, 0}, nullptr, false},
        {{10.01f, 0, 900}, nullptr, true}, // heights do not count
    };
    for (const auto& c : points)
        EXPECT_EQ(shape.IsFree(c.point, c.querying), c.free) << c.point.x;

    // The box test takes the bare radius; a box turned half round comes out
    // with its corners swapped and still covers the same span.
    qlr::Matrix43 turned = At(Vector3(10.5f, 0, 0));
    turned[0] = Vector3(-1, 0, 0);
    turned[1] = Vector3(0, -1, 0);
    const qlr::AAB unit(-1, -1, -1, 1, 1, 1);
    EXPECT_TRUE(shape.IsBoxFree(unit, At(Vector3(11.5f, 0, 0)), &agent.object));
    EXPECT_FALSE(shape.IsBoxFree(unit, At(Vector3(10.5f, 0, 0)), &agent.object));
    EXPECT_FALSE(shape.IsBoxFree(unit, turned, &agent.object));

    shape.SetActive(false);
    EXPECT_TRUE(shape.IsFree(Vector3(0, 0, 0), &agent.object));

    // A crossing at the world's origin is a hit like any other.
    SphereObstacleShape offCentre(Vector3(12, 0, 0), 10.0f, nullptr);
    Vector3 first = junk, second = junk;
    EXPECT_FALSE(offCentre.IsSegmentFree(Vector3(-5, 0, 0), Vector3(5, 0, 0), first, second, &agent.object));
    ExpectNear(first, zero);
    ExpectNear(second, zero);
}

TEST(SphereObstacleShape, BoxesPositionAndCentre)
{
    SphereObstacleShape shape(Vector3(1, 2, 3), 4.0f, nullptr);
    qlr::AAB box;
    shape.GetWorldBox(box);
    ExpectNear(box.min, Vector3(-3, -2, -1));
    ExpectNear(box.max, Vector3(5, 6, 7));
    shape.GetLocalBox(box);
    ExpectNear(box.min, Vector3(-4, -4, -4));
    shape.SetCentre(Vector3(10, 0, 0));
    shape.GetWorldBox(box);
    ExpectNear(box.min, Vector3(6, -4, -4));
    Vector3 at;
    shape.GetPosition(at);
    ExpectNear(at, Vector3(10, 0, 0));
    Agent owner(1.0f, Vector3(70, 80, 0));
    shape.SetOwner(&owner.object);
    shape.GetPosition(at);
    ExpectNear(at, Vector3(70, 80, 0));
    EXPECT_FALSE(shape.RotationMatters(90.0f));
    EXPECT_EQ(shape.GetPitch(), 0.0f);
}

TEST(SphereObstacleShape, DetourTakesTheShorterWalkAndTheRightOneOnATie)
{
    SphereObstacleShape shape(Vector3(0, 0, 0), 10.0f, nullptr);
    const struct {
        const char* name;
        Vector3 start, end;
        std::vector<Vector3> expected;
    } cases[] = {
        {"a tie goes right", {-100, 0, 0}, {100, 0, 0}, {{0, -15, 0}}},
        {"a start above the centre goes left", {-100, 3, 0}, {100, 3, 0}, {{0, 15, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector3> out;
        shape.FindDetour(c.start, c.end, 4.0f, out);
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            ExpectNear(out[i], c.expected[i]);
    }
    // Raised ground: the circle's points lie at the start's height, and the
    // push is level when the centre stands at that height too.
    SphereObstacleShape raised(Vector3(0, 0, 40), 10.0f, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector3> out;
        raised.FindDetour(c.start + Vector3(0, 0, 40), c.end + Vector3(0, 0, 40), 4.0f, out);
        for (Vector3& point : out)
            point.z -= 40.0f;
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            ExpectNear(out[i], c.expected[i]);
    }
    // The base goes round the world box's corners at the start's height,
    // each point pushed off the entity's position. On the right the walk
    // cannot take the near corner first (the far one lies within a unit of
    // the line to it) and goes the long way: the left is shorter.
    RecordingEntity entity; // bound box (95, -5, 0) to (105, 5, 10)
    EntityObstacleShape box(&entity, nullptr);
    std::vector<Vector3> out;
    box.FindDetour(Vector3(0, 0, 0), Vector3(200, 0, 0), 0.0f, out);
    ASSERT_EQ(out.size(), 2u);
    ExpectNear(out[0], Vector3(95.0f - 0.70711f, 5.70711f, 0));
    ExpectNear(out[1], Vector3(105.70711f, 5.70711f, 0));
}

TEST(PathMeshObstacleShape, PointAndSegmentTestsInTheEntitysFrame)
{
    RecordingEntity entity; // at (100, 0, 0)
    qlr::XPathMesh mesh = SquareMesh(10.0f);
    std::unique_ptr<PathMeshObstacleShape> shape(PathMeshObstacleShape::Create(&entity, &mesh, nullptr));
    ASSERT_NE(shape, nullptr);
    const struct {
        Vector3 point;
        bool free;
    } points[] = {
        {{105, 5, 0}, false},   {{110, 5, 0}, false}, // on an edge: inside
        {{100, 0, 40}, false},                        // a corner, any height
        {{110.5f, 5, 0}, true},                       // inside the box, outside the polygon
        {{120, 5, 0}, true},
    };
    for (const auto& c : points)
        EXPECT_EQ(shape->IsFree(c.point, nullptr), c.free) << c.point.x << " " << c.point.y;
    EXPECT_FALSE(shape->IsBoxFree(qlr::AAB(-1, -1, -1, 1, 1, 1), At(Vector3(105, 5, 0)), nullptr));
    EXPECT_TRUE(shape->IsBoxFree(qlr::AAB(-50, -50, -50, 50, 50, 50), At(Vector3(130, 5, 0)), nullptr));

    const Vector3 junk(9, 9, 9);
    const struct {
        const char* name;
        Vector3 from, to;
        bool free;
        Vector3 first, second;
    } segments[] = {
        {"across: the crossings nearest each end", {95, 5, 3}, {115, 5, 3}, false, {100, 5, 0}, {110, 5, 0}},
        {"backwards", {115, 5, 0}, {95, 5, 0}, false, {110, 5, 0}, {100, 5, 0}},
        {"into the polygon", {95, 5, 0}, {105, 5, 0}, false, {100, 5, 0}, {100, 5, 0}},
        {"beside the box", {95, 20, 0}, {115, 20, 0}, true, junk, junk},
        {"above the box", {95, 5, 30}, {115, 5, 30}, true, junk, junk},
        {"in the box, past the polygon", {110.5f, -0.5f, 0}, {110.5f, 10.5f, 0}, true, junk, junk},
    };
    for (const auto& c : segments) {
        SCOPED_TRACE(c.name);
        Vector3 first = junk, second = junk;
        EXPECT_EQ(shape->IsSegmentFree(c.from, c.to, first, second, nullptr), c.free);
        ExpectNear(first, c.first);
        ExpectNear(second, c.second);
    }

    qlr::AAB box;
    shape->GetLocalBox(box);
    ExpectNear(box.min, Vector3(-1, -1, 0)); // z from the visual box
    ExpectNear(box.max, Vector3(11, 11, 10));
    shape->GetWorldBox(box);
    ExpectNear(box.min, Vector3(99, -1, 0));
    Vector3 at;
    shape->GetPosition(at);
    ExpectNear(at, Vector3(100, 0, 0));
    EXPECT_EQ(shape->GetPitch(), 7.5f);

    shape->SetActive(false);
    EXPECT_TRUE(shape->IsFree(Vector3(105, 5, 0), nullptr));
    shape->GetWorldBox(box);
    EXPECT_GT(box.min.x, box.max.x);
    shape->GetPosition(at);
    ExpectNear(at, Vector3(0, 0, 0));
}

TEST(PathMeshObstacleShape, RotationMattersOnceTheFarCornerMovesMoreThan32)
{
    RecordingEntity entity;
    const struct {
        float size, angle;
        bool matters;
    } cases[] = {{10, 90, false}, {100, 10, false}, {100, 15, true}, {100, -15, true}};
    for (const auto& c : cases) {
        qlr::XPathMesh mesh = SquareMesh(c.size);
        std::unique_ptr<PathMeshObstacleShape> shape(PathMeshObstacleShape::Create(&entity, &mesh, nullptr));
        EXPECT_EQ(shape->RotationMatters(c.angle), c.matters) << c.size << " " << c.angle;
    }
}

TEST(PathMeshObstacleShape, AMeshNamingEntriesPastItsTablesGivesNoShapeAndAWarning)
{
    RecordingEntity entity;
    const struct {
        const char* name;
        void (*damage)(qlr::XPathMesh&);
    } cases[] = {
        {"a polygon of two edges", [](qlr::XPathMesh& m) { m.links[0].b = 2; }},
        {"a polygon past the edge list", [](qlr::XPathMesh& m) { m.links[0].a = 1; }},
        {"an edge past the edge table", [](qlr::XPathMesh& m) { m.values[2] = 4; }},
        {"a vertex past the vertices", [](qlr::XPathMesh& m) { m.quads[5] = 4; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qlr::XPathMesh mesh = SquareMesh(10.0f);
        c.damage(mesh);
        LogCapture log;
        EXPECT_EQ(PathMeshObstacleShape::Create(&entity, &mesh, nullptr), nullptr);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].rfind("3 ", 0), 0u) << log.lines[0];
    }
}

TEST(EntityObstacleShape, TracesAgainstTheEntityAndReadsItsBoxes)
{
    RecordingEntity entity; // bound box (95, -5, 0) to (105, 5, 10)
    EntityObstacleShape shape(&entity, nullptr);
    entity.clipAnswer = false;
    EXPECT_FALSE(shape.IsFree(Vector3(101, 2, 3), nullptr));
    Vector3 first, second;
    EXPECT_FALSE(shape.IsSegmentFree(Vector3(1, 2, 3), Vector3(4, 5, 6), first, second, nullptr));
    ExpectNear(first, Vector3(1, 2, 3));
    ExpectNear(second, Vector3(4, 5, 6));
    EXPECT_EQ(entity.traces,
              (std::vector<std::string>{"101 2 74 -> 101 2 -64 flags 70", "1 2 3 -> 4 5 6 flags 70"}));

    EXPECT_FALSE(shape.IsBoxFree(qlr::AAB(-1, -1, -1, 1, 1, 1), At(Vector3(105.5f, 0, 5)), nullptr));
    EXPECT_TRUE(shape.IsBoxFree(qlr::AAB(-1, -1, -1, 1, 1, 1), At(Vector3(106.5f, 0, 5)), nullptr));

    qlr::AAB box;
    shape.GetLocalBox(box);
    ExpectNear(box.min, Vector3(-5, -5, 0));
    Vector3 at;
    shape.GetPosition(at);
    ExpectNear(at, Vector3(100, 0, 0));
    EXPECT_EQ(shape.GetPitch(), 7.5f);

    // With a terrain the point test's trace ends on the ground where the
    // terrain has a height there.
    qlr_test::TerrainPtr ground(qlr_test::MakeFlatTerrain(nullptr, Vector3(90.0f, -10.0f, 3.0f), 32, 32, 2.0f));
    ASSERT_NE(ground, nullptr);
    EntityObstacleShape grounded(&entity, ground.get());
    entity.traces.clear();
    grounded.IsFree(Vector3(101, 2, 3), nullptr);
    grounded.IsFree(Vector3(101, -20, 3), nullptr);
    EXPECT_EQ(entity.traces,
              (std::vector<std::string>{"101 2 74 -> 101 2 3 flags 70", "101 -20 74 -> 101 -20 -64 flags 70"}));

    // Inactive: free without a trace, empty boxes, no position.
    shape.SetActive(false);
    entity.traces.clear();
    EXPECT_TRUE(shape.IsFree(Vector3(101, 2, 3), nullptr));
    EXPECT_TRUE(entity.traces.empty());
    shape.GetWorldBox(box);
    EXPECT_GT(box.min.x, box.max.x);
    shape.GetPosition(at);
    ExpectNear(at, Vector3(0, 0, 0));
}

TEST(RouteObstacleShape, BlocksAlongTheStretchAheadOfAMovingLivingFollower)
{
    // Follower of radius 3 at (5, 0) driving east at 10: 50 units ahead;
    // the querying agent's radius is 2, 5 together.
    Agent agent(2.0f);
    const struct {
        const char* name;
        float speed;
        bool dead;
        Vector3 point;
        bool free;
    } points[] = {
        {"beside the route", 10, false, {20, 4, 0}, false},
        {"further off", 10, false, {20, 6, 0}, true},
        {"beyond the look-ahead", 10, false, {70, 0, 0}, true},
        {"a still unit never blocks", 0.19f, false, {5, 0, 0}, true},
        {"a dead unit never blocks", 10, true, {5, 0, 0}, true},
    };
    for (const auto& c : points) {
        SCOPED_TRACE(c.name);
        Agent follower(3.0f, Vector3(5, 0, 0), Vector3(c.speed, 0, 0));
        if (c.dead)
            follower.object.SetHealth(0.0f);
        auto route = HandRoute(&follower.object, {Vector3(5, 0, 0), Vector3(200, 0, 0)});
        RouteObstacleShape shape(route.get());
        EXPECT_EQ(shape.IsFree(c.point, &agent.object), c.free);
    }

    const Vector3 junk(9, 9, 9);
    const struct {
        const char* name;
        Vector3 from, to;
        bool free;
    } segments[] = {
        {"across the route", {20, -10, 0}, {20, 10, 0}, false},
        // 4.5 away: its square 20.25 is within 25, the radii's sum squared.
        {"alongside within the radii", {20, 4.5f, 0}, {30, 4.5f, 0}, false},
        {"alongside beyond them", {20, 5.5f, 0}, {30, 5.5f, 0}, true},
        {"across beyond the look-ahead", {62, -10, 0}, {62, 10, 0}, true},
    };
    Agent follower(3.0f, Vector3(5, 0, 0), Vector3(10, 0, 0));
    auto route = HandRoute(&follower.object, {Vector3(5, 0, 0), Vector3(200, 0, 0)});
    RouteObstacleShape shape(route.get());
    for (const auto& c : segments) {
        SCOPED_TRACE(c.name);
        Vector3 first = junk, second = junk;
        EXPECT_EQ(shape.IsSegmentFree(c.from, c.to, first, second, &agent.object), c.free);
        ExpectNear(first, c.free ? junk : Vector3(5, 0, 0));
        ExpectNear(second, c.free ? junk : Vector3(5, 0, 0));
    }
    // Points already passed are not ahead.
    auto turn = HandRoute(&follower.object, {Vector3(5, 0, 0), Vector3(5, 100, 0), Vector3(200, 0, 0)});
    RouteObstacleShape turning(turn.get());
    EXPECT_FALSE(turning.IsFree(Vector3(7, 30, 0), &agent.object));
    turning.SetLastPassedPoint(1);
    EXPECT_TRUE(turning.IsFree(Vector3(7, 30, 0), &agent.object));

    EXPECT_TRUE(shape.IsBoxFree(qlr::AAB(-100, -100, -100, 100, 100, 100), At(Vector3(5, 0, 0)), &agent.object));
    Vector3 at;
    shape.GetPosition(at);
    ExpectNear(at, Vector3(5, 0, 0));
    RouteObstacleShape none(nullptr);
    EXPECT_TRUE(none.IsFree(Vector3(0, 0, 0), &agent.object));
}
