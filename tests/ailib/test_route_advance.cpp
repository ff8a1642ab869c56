// The route's advance step: when a unit counts as having reached the node
// it heads for (ten arrival radii, one when it heads straight at the node,
// half of one with precise arrival), where the cursor goes then (the next
// node, the other way on a back-and-forth route, nowhere past an open end)
// and what the AI's sink hears; and nodes by index.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/ai_layers.h"
#include "AILib/AIEventSink.h"
#include "AILib/RouteInst.h"
#include "AILib/RouteNode.h"

namespace {

struct PassedSink : tideai::AIEventSink {
    explicit PassedSink(std::vector<std::string>& passed) : passed(passed) {}
    void OnRouteNodePassed(RouteNode* node, Object*) override { passed.push_back(node->GetName()); }
    std::vector<std::string>& passed;
};

// A, B, C along x, 1000 apart.
std::unique_ptr<RouteInst> LineRoute(bool pingPong)
{
    auto route = std::make_unique<RouteInst>(nullptr, "line");
    route->AddNode("A", qlr::Vector3(0.0f, 0.0f, 0.0f));
    route->AddNode("B", qlr::Vector3(1000.0f, 0.0f, 0.0f));
    route->AddNode("C", qlr::Vector3(2000.0f, 0.0f, 0.0f));
    route->SetPingPong(pingPong);
    return route;
}

TEST(RouteAdvance, ReachingTheNodeDependsOnDistanceHeadingAndPreciseArrival)
{
    ailayers::AIWorld ai;
    std::vector<std::string> passed;
    ai.manager->SetEventSink(std::make_unique<PassedSink>(passed));
    Object* unit = ai.AddUnit(qlr::Vector3(0.0f, 0.0f, 0.0f));
    NavigationInfo info;
    info.arrivalScale = 100.0f;
    unit->SetNavigationProfile(&info);
    const auto route = LineRoute(false);
    RouteNode* b = route->GetNode(1);

    struct Case {
        const char* what;
        float distance;     // from B, on the x axis before it
        qlr::Vector3 heading;
        bool precise;
        bool reached;
    };
    const qlr::Vector3 straight(1.0f, 0.0f, 0.0f);
    const qlr::Vector3 across(0.0f, 1.0f, 0.0f);
    const qlr::Vector3 away(-1.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"across, inside ten radii", 999.0f, across, false, true},
        {"across, at ten radii", 1000.0f, across, false, false},
        {"away, inside ten radii", 500.0f, away, false, true},
        {"straight, beyond one radius", 101.0f, straight, false, false},
        {"straight, at one radius", 100.0f, straight, false, true},
        {"straight, precise, beyond half a radius", 60.0f, straight, true, false},
        {"straight, precise, at half a radius", 50.0f, straight, true, true},
        {"nearly straight (cos 0.9)", 150.0f, qlr::Vector3(0.9f, 0.43589f, 0.0f), false, false},
        {"not straight enough (cos 0.8)", 150.0f, qlr::Vector3(0.8f, 0.6f, 0.0f), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        passed.clear();
        unit->SetPreciseArrival(c.precise);
        RouteCursor cursor{unit, b, true};
        qlr::Vector3 target;
        const qlr::Vector3 at(1000.0f - c.distance, 0.0f, 50.0f);
        EXPECT_TRUE(route->Advance(at, c.heading, qlr::Vector3(1.0f, 0.0f, 0.0f), cursor, target));
        EXPECT_EQ(cursor.node, c.reached ? route->GetNode(2) : b);
        EXPECT_EQ(target.x, c.reached ? 2000.0f : 1000.0f);
        EXPECT_EQ(passed, c.reached ? std::vector<std::string>{"B"} : std::vector<std::string>{});
    }

    // A step that carries the unit past the node (the approach flips) takes
    // the wide radius again.
    RouteCursor cursor{unit, b, true};
    qlr::Vector3 target;
    EXPECT_TRUE(route->Advance(qlr::Vector3(850.0f, 0.0f, 0.0f), straight, qlr::Vector3(300.0f, 0.0f, 0.0f), cursor,
                               target));
    EXPECT_EQ(cursor.node, route->GetNode(2));
}

TEST(RouteAdvance, AtTheEndsAnOpenRouteStopsAndABackAndForthRouteTurns)
{
    ailayers::AIWorld ai;
    std::vector<std::string> passed;
    ai.manager->SetEventSink(std::make_unique<PassedSink>(passed));
    Object* unit = ai.AddUnit(qlr::Vector3(0.0f, 0.0f, 0.0f));
    NavigationInfo info;
    info.arrivalScale = 100.0f;
    unit->SetNavigationProfile(&info);
    const qlr::Vector3 across(0.0f, 1.0f, 0.0f);
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);

    struct Case {
        const char* what;
        bool pingPong;
        int from;
        bool forward;
        bool answer;
        int to; // -1: none
        bool forwardAfter;
        std::vector<std::string> passed;
    };
    const Case cases[] = {
        {"open, forward past the last", false, 2, true, false, -1, true, {}},
        {"open, backward past the first", false, 0, false, false, -1, false, {}},
        {"open, backward inside", false, 1, false, true, 0, false, {"B"}},
        {"back and forth, forward at the last", true, 2, true, true, 1, false, {"C"}},
        {"back and forth, backward at the first", true, 0, false, true, 1, true, {"A"}},
    };
    const auto open = LineRoute(false);
    const auto pingPong = LineRoute(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        passed.clear();
        const RouteInst& route = c.pingPong ? *pingPong : *open;
        RouteCursor cursor{unit, route.GetNode(c.from), c.forward};
        qlr::Vector3 target(1.0f, 1.0f, 1.0f);
        EXPECT_EQ(route.Advance(route.GetNode(c.from)->GetPosition(), across, zero, cursor, target), c.answer);
        const RouteNode* expected = route.GetNode(c.to);
        EXPECT_EQ(cursor.node ? cursor.node->GetName() : "none", expected ? expected->GetName() : "none");
        EXPECT_EQ(cursor.forward, c.forwardAfter);
        EXPECT_EQ(passed, c.passed);
        if (c.to < 0)
            EXPECT_EQ(target, zero);
        else
            EXPECT_EQ(target, route.GetNode(c.to)->GetPosition());
    }

    // A back-and-forth route of one node has nowhere to turn to.
    RouteInst single(nullptr, "single");
    single.AddNode("A", qlr::Vector3(5.0f, 0.0f, 0.0f));
    single.SetPingPong(true);
    RouteCursor cursor{unit, single.GetFirstNode(), true};
    qlr::Vector3 target;
    EXPECT_FALSE(single.Advance(qlr::Vector3(5.0f, 0.0f, 0.0f), across, zero, cursor, target));
    EXPECT_EQ(target, zero);

    // Without a node there is nothing to follow.
    RouteCursor none{unit, nullptr, true};
    EXPECT_FALSE(open->Advance(zero, across, zero, none, target));
}

TEST(RouteNodes, IndexAndNodeConvertBothWays)
{
    const auto route = LineRoute(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(route->IndexOf(route->GetNode(i)), i);
    const auto other = LineRoute(false);
    EXPECT_EQ(route->GetNode(-1), nullptr);
    EXPECT_EQ(route->GetNode(3), nullptr);
    EXPECT_EQ(route->IndexOf(nullptr), -1);
    EXPECT_EQ(route->IndexOf(other->GetFirstNode()), -1);
}

} // namespace
