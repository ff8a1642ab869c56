// The AI's support code: member-call holders, the blocked edges of a mesh
// graph and the obstacle shapes' clearance test.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/BlockedEdgeMap.h"
#include "AILib/MemberCall.h"
#include "AILib/ObstacleOwner.h"
#include "AILib/ObstacleShape.h"

namespace {

// Records what its members were called with.
struct Receiver {
    std::vector<int> calls;
    void None() { calls.push_back(-1); }
    void One(int a) { calls.push_back(a); }
    void Two(int a, int b)
    {
        calls.push_back(a);
        calls.push_back(b);
    }
    void TwoAndFloat(int a, int b, float f)
    {
        calls.push_back(a);
        calls.push_back(b);
        calls.push_back(int(f * 10.0f));
    }
    void ValueAndByte(int a, std::uint8_t b)
    {
        calls.push_back(a);
        calls.push_back(b);
    }
    void Four(int a, int b, int c, int d) { calls.insert(calls.end(), {a, b, c, d}); }
};

struct Counter {
    int total = 0;
    void Add(int n) { total += n; }
};

struct FirstPart {
    int first = 1;
    virtual ~FirstPart() = default;
};
struct SecondPart {
    int second = 2;
    std::vector<int> seen;
    void Report() { seen.push_back(second); }
};
// The second part sits behind the first: a call on it must get its own
// address.
struct Whole : FirstPart, SecondPart {
};

} // namespace

TEST(MemberCall, InvokeForwardsEveryVariantsArgumentsToTheMember)
{
    Receiver r;
    std::unique_ptr<MemberCallHolder<>> none(MakeMemberCall(&r, &Receiver::None));
    std::unique_ptr<MemberCallHolder<int>> one(MakeMemberCall(&r, &Receiver::One));
    std::unique_ptr<MemberCallHolder<int, int>> two(MakeMemberCall(&r, &Receiver::Two));
    std::unique_ptr<MemberCallHolder<int, int, float>> hit(MakeMemberCall(&r, &Receiver::TwoAndFloat));
    std::unique_ptr<MemberCallHolder<int, std::uint8_t>> byte(MakeMemberCall(&r, &Receiver::ValueAndByte));
    std::unique_ptr<MemberCallHolder<int, int, int, int>> four(MakeMemberCall(&r, &Receiver::Four));
    none->Invoke();
    one->Invoke(7);
    two->Invoke(8, 9);
    hit->Invoke(1, 2, 2.5f);
    byte->Invoke(-3, std::uint8_t(250));
    four->Invoke(4, 3, 2, 1);
    EXPECT_EQ(r.calls, (std::vector<int>{-1, 7, 8, 9, 1, 2, 25, -3, 250, 4, 3, 2, 1}));
}

TEST(MemberCall, ANullTargetIsInvokedWithoutEffectAndRebindTakesTheOthersTarget)
{
    Receiver first, second;
    std::unique_ptr<MemberCall<Receiver, Receiver, int>> empty(MakeMemberCall<Receiver>(nullptr, &Receiver::One));
    empty->Invoke(5);
    std::unique_ptr<MemberCall<Receiver, Receiver, int>> bound(MakeMemberCall(&second, &Receiver::One));
    // The empty holder takes over the other's object and keeps its member.
    EXPECT_TRUE(empty->Rebind(*bound));
    empty->Invoke(6);
    EXPECT_EQ(second.calls, std::vector<int>{6});

    // A holder of another kind is not taken over: the target stays.
    Counter counter;
    std::unique_ptr<MemberCall<Receiver, Receiver, int>> own(MakeMemberCall(&first, &Receiver::One));
    std::unique_ptr<MemberCallHolder<int>> foreign(MakeMemberCall(&counter, &Counter::Add));
    EXPECT_FALSE(own->Rebind(*foreign));
    own->Invoke(3);
    EXPECT_EQ(first.calls, std::vector<int>{3});
    EXPECT_EQ(counter.total, 0);
}

TEST(MemberCall, TheBasePartFormCallsThePartOfTheBoundObject)
{
    Whole whole;
    whole.second = 42;
    std::unique_ptr<MemberCallHolder<>> report(MakeMemberCall(&whole, &SecondPart::Report));
    report->Invoke();
    report->Invoke();
    EXPECT_EQ(whole.seen, (std::vector<int>{42, 42}));
}

namespace {

// Edges 0..n-1 along the x axis, edge i from (10 i, 0) to (10 i + 10, 0).
class LineEdges : public BlockedEdgeMap::EdgeSource {
public:
    explicit LineEdges(std::uint16_t count) : m_count(count) {}
    std::uint16_t GetEdgeCount() const override { return m_count; }
    void GetEdgeSegment(std::uint16_t edge, qlr::Vector3& a, qlr::Vector3& b) const override
    {
        a = qlr::Vector3(10.0f * edge, 0.0f, 0.0f);
        b = qlr::Vector3(10.0f * edge + 10.0f, 0.0f, 0.0f);
    }

private:
    std::uint16_t m_count;
};

// Refuses the segments that reach into [from, to) along x.
class Span : public BlockedEdgeMap::SegmentTest {
public:
    Span(float from, float to) : m_from(from), m_to(to) {}
    bool IsSegmentClear(const qlr::Vector3& a, const qlr::Vector3& b) const override
    {
        return b.x <= m_from || a.x >= m_to;
    }

private:
    float m_from, m_to;
};

} // namespace

TEST(BlockedEdgeMap, CountsTheShapesBlockingAnEdgeAndDropsItAtZero)
{
    BlockedEdgeMap map;
    const LineEdges edges(10);
    const Span first(25.0f, 45.0f);  // edges 2, 3, 4
    const Span second(38.0f, 62.0f); // edges 3, 4, 5, 6
    map.Stamp(edges, first);
    map.Stamp(edges, second);
    const std::uint16_t expected[10] = {0, 0, 1, 2, 2, 1, 1, 0, 0, 0};
    for (std::uint16_t e = 0; e < 10; ++e) {
        EXPECT_EQ(map.GetBlockCount(e), expected[e]) << "edge " << e;
        EXPECT_EQ(map.IsEdgeBlocked(e), expected[e] > 0) << "edge " << e;
    }
    EXPECT_EQ(map.GetEntryCount(), 5u) << "one entry an edge, whatever its count";

    map.Unstamp(edges, first);
    EXPECT_FALSE(map.IsEdgeBlocked(2));
    EXPECT_EQ(map.GetBlockCount(3), 1);
    EXPECT_EQ(map.GetBlockCount(4), 1);
    EXPECT_TRUE(map.IsEdgeBlocked(6));
    map.Unstamp(edges, second);
    EXPECT_EQ(map.GetEntryCount(), 0u);
    for (std::uint16_t e = 0; e < 10; ++e)
        EXPECT_FALSE(map.IsEdgeBlocked(e));
}

TEST(BlockedEdgeMap, BlockEdgeKeepsTheEntriesSortedWhateverTheOrder)
{
    BlockedEdgeMap map;
    for (std::uint16_t e : {900, 3, 65535, 3, 70, 0, 900, 900})
        map.BlockEdge(e);
    EXPECT_EQ(map.GetEntryCount(), 5u);
    EXPECT_EQ(map.GetBlockCount(900), 3);
    EXPECT_EQ(map.GetBlockCount(3), 2);
    EXPECT_EQ(map.GetBlockCount(65535), 1);
    EXPECT_EQ(map.GetBlockCount(0), 1);
    EXPECT_EQ(map.GetBlockCount(71), 0);
    EXPECT_FALSE(map.IsEdgeBlocked(4));
}

namespace {

class MovingOwner : public ObstacleOwner {
public:
    qlr::Vector3 GetCurrentVelocity() const override { return velocity; }
    qlr::Vector3 velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
};

// A shape whose own test answers as told and records the sphere it was
// asked about.
class RecordingShape : public ObstacleShape {
public:
    RecordingShape() : ObstacleShape(3, 1.5f) {}
    bool IsPointClear(const qlr::Vector3&, const NavUnit*) const override { return answer; }
    bool IsSphereClear(const qlr::Vector3& centre, float radius, const ObstacleOwner*) const override
    {
        ++asked;
        askedCentre = centre;
        askedRadius = radius;
        return answer;
    }
    bool IsFree(const qlr::Vector3&, const Object*) const override { return answer; }
    bool IsSegmentFree(const qlr::Vector3&, const qlr::Vector3&, qlr::Vector3&, qlr::Vector3&,
                       const Object*) const override
    {
        return answer;
    }
    bool IsBoxFree(const qlr::AAB&, const qlr::Matrix43&, const Object*) const override { return answer; }
    void GetWorldBox(qlr::AAB& out) const override { out = box; }
    void GetLocalBox(qlr::AAB& out) const override { out = box; }
    void GetPosition(qlr::Vector3& out) const override { out = qlr::Vector3(0.0f, 0.0f, 0.0f); }
    float GetPitch() const override { return 0.0f; }
    bool answer = false;
    qlr::AAB box = qlr::AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    mutable int asked = 0;
    mutable qlr::Vector3 askedCentre = qlr::Vector3(0.0f, 0.0f, 0.0f);
    mutable float askedRadius = 0.0f;
};

} // namespace

TEST(ObstacleShape, StartsActiveWithItsKindValueAndFlags)
{
    RecordingShape shape;
    EXPECT_EQ(shape.GetKind(), 3);
    EXPECT_FLOAT_EQ(shape.GetValue(), 1.5f);
    EXPECT_EQ(shape.GetFlags(), 0x0B) << "bits 0, 1 and 3 set, bit 2 clear";
    EXPECT_TRUE(shape.IsActive());
    shape.box = qlr::AAB(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
    qlr::AAB box;
    shape.GetBounds(box);
    EXPECT_EQ(box.min, qlr::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(box.max, qlr::Vector3(4.0f, 5.0f, 6.0f));
}

TEST(ObstacleShape, IsClearForSparesItsOwnAgentAndLooksAheadOfAMovingOwner)
{
    MovingOwner owner, stranger;
    const qlr::Vector3 centre(100.0f, 200.0f, 0.0f);
    const struct {
        const char* name;
        bool withOwner;
        bool active;
        qlr::Vector3 velocity;
        bool agentIsOwner;
        bool shapeAnswer;
        bool clear;
        int asked;
        qlr::Vector3 askedCentre;
    } cases[] = {
        {"its own agent is never blocked", true, true, {5.0f, 0.0f, 0.0f}, true, false, true, 0, {}},
        {"an inactive shape blocks nothing", true, false, {5.0f, 0.0f, 0.0f}, false, false, true, 0, {}},
        {"no owner: the sphere stays", false, true, {}, false, false, false, 1, centre},
        {"a still owner leaves the sphere", true, true, {0.09f, -0.09f, 0.05f}, false, true, true, 1, centre},
        {"a moving owner moves it by the radius", true, true, {0.0f, -3.0f, 0.0f}, false, false, false, 1,
         {100.0f, 192.0f, 0.0f}},
        {"a component of exactly 0.1 counts as moving", true, true, {0.1f, 0.0f, 0.0f}, false, true, true, 1,
         {108.0f, 200.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingShape shape;
        shape.answer = c.shapeAnswer;
        shape.SetActive(c.active);
        owner.velocity = c.velocity;
        if (c.withOwner)
            shape.SetOwner(&owner);
        const ObstacleOwner* agent = c.agentIsOwner ? &owner : &stranger;
        EXPECT_EQ(ObstacleShape::IsClearFor(shape, agent, centre, 8.0f), c.clear);
        EXPECT_EQ(shape.asked, c.asked);
        if (c.asked) {
            EXPECT_FLOAT_EQ(shape.askedCentre.x, c.askedCentre.x);
            EXPECT_FLOAT_EQ(shape.askedCentre.y, c.askedCentre.y);
            EXPECT_FLOAT_EQ(shape.askedCentre.z, c.askedCentre.z);
            EXPECT_FLOAT_EQ(shape.askedRadius, 8.0f);
        }
    }
    // Without an agent the shape answers for any.
    RecordingShape shape;
    shape.answer = true;
    shape.SetOwner(&owner);
    EXPECT_TRUE(ObstacleShape::IsClearFor(shape, nullptr, centre, 8.0f));
    EXPECT_EQ(shape.asked, 1);
}
