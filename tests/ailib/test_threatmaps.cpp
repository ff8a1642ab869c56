// The sides' threat maps: the grid's box snapped out to the cell grid, the
// cells of points, a unit's threat over distance, stamps added and taken
// out again under the clamp, the rebuild sweep one cell a step, a set's
// clamped sum over its maps, and the AI manager's side of them (the units
// of a side, a side that goes taking its set with it).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "../support/ai_layers.h"
#include "../support/threat_fixture.h"
#include "AILib/Pathfinding/ThreatMap.h"
#include "AILib/Pathfinding/ThreatMapSet.h"
#include "AILib/Pathfinding/ThreatMapWorld.h"
#include "AILib/Player.h"

namespace {

using threatfixture::FixedThreatUnit;

qlr::Vector3 P(float x, float y)
{
    return qlr::Vector3(x, y, 0.0f);
}

TEST(ThreatMapGrid, TheBoxSnapsOutToHalfACellPastTheCellMultiples)
{
    struct Row {
        const char* what;
        qlr::AAB box;
        float cell;
        float minX, minY, maxX, maxY;
        int columns, rows;
    };
    const Row rows[] = {
        {"0 to 10000 in cells of 2048", qlr::AAB(0, 0, 0, 10000, 10000, 0), 2048.0f, -1024, -1024, 11264, 11264, 6,
         6},
        {"a box across the origin", qlr::AAB(-100, -250, 5, 100, 250, 9), 100.0f, -150, -350, 150, 350, 3, 7},
        {"a box inside one cell", qlr::AAB(10, 10, 0, 20, 20, 0), 2048.0f, -1024, -1024, 3072, 3072, 2, 2},
        {"a box of no extent", qlr::AAB(0, 0, 0, 0, 0, 0), 2048.0f, -1024, -1024, 1024, 1024, 1, 1},
        {"on the multiples already", qlr::AAB(-4096, 0, 0, 4096, 2048, 0), 2048.0f, -5120, -1024, 5120, 3072, 5, 2},
    };
    for (const Row& row : rows) {
        const ThreatMap map(row.box, row.cell, 0, nullptr);
        EXPECT_EQ(map.GetBounds().min.x, row.minX) << row.what;
        EXPECT_EQ(map.GetBounds().min.y, row.minY) << row.what;
        EXPECT_EQ(map.GetBounds().max.x, row.maxX) << row.what;
        EXPECT_EQ(map.GetBounds().max.y, row.maxY) << row.what;
        EXPECT_EQ(map.GetBounds().min.z, -32000.0f) << row.what;
        EXPECT_EQ(map.GetBounds().max.z, 32000.0f) << row.what;
        EXPECT_EQ(map.GetColumns(), row.columns) << row.what;
        EXPECT_EQ(map.GetRows(), row.rows) << row.what;
        EXPECT_EQ(map.GetCellCount(), row.columns * row.rows) << row.what;
        for (int i = 0; i < map.GetCellCount(); ++i)
            ASSERT_EQ(map.GetValue(i), 0.0f) << row.what;
        EXPECT_EQ(map.GetProgress(), 0);
    }
}

TEST(ThreatMapGrid, PointsFallInTheirCellsAndOutsideTheBoxInNone)
{
    // Cells of 2048 from -1024: the centres lie on the multiples of 2048.
    ThreatMap map(qlr::AAB(0, 0, 0, 10000, 10000, 0), 2048.0f, 0, nullptr);
    struct Row {
        qlr::Vector3 point;
        bool inside;
        int column, row;
    };
    const Row rows[] = {
        {P(0, 0), true, 0, 0},
        {P(-1024, -1024), true, 0, 0},
        {P(1023, 1024), true, 0, 1},
        {P(5000, 9000), true, 2, 4},
        {P(11264, 11264), true, 5, 5}, // the far edge belongs to the last cell
        {P(11264.5f, 100), false, 0, 0},
        {P(100, -1024.5f), false, 0, 0},
        {qlr::Vector3(100, 100, 32001), false, 0, 0},
    };
    for (const Row& row : rows) {
        int column = -1, r = -1;
        EXPECT_EQ(map.CellOf(row.point, column, r), row.inside) << row.point.x << ", " << row.point.y;
        if (row.inside) {
            EXPECT_EQ(column, row.column) << row.point.x << ", " << row.point.y;
            EXPECT_EQ(r, row.row) << row.point.x << ", " << row.point.y;
        }
    }
    const qlr::Vector3 centre = map.CellCentre(2 + 4 * 6);
    EXPECT_EQ(centre.x, 4096.0f);
    EXPECT_EQ(centre.y, 8192.0f);
    EXPECT_EQ(centre.z, 0.0f) << "no world: no ground";

    // Sample reads the point's cell, and nothing just outside the box.
    threatfixture::Paint(map, -2000, -2000, 20000, 20000, 3.0f);
    EXPECT_FLOAT_EQ(map.Sample(P(11264, 0)), 3.0f);
    EXPECT_EQ(map.Sample(P(11264.01f, 0)), 0.0f);
    EXPECT_EQ(map.Sample(P(0, -1024.01f)), 0.0f);
}

TEST(ThreatMapGrid, AUnitsThreatIsHalfItsFirepowerFallingToNothingAtItsReach)
{
    FixedThreatUnit unit(P(1000, 1000), 400.0f, 6.0f);
    struct Row {
        const char* what;
        qlr::Vector3 point;
        qlr::Vector3 from;
        float threat;
    };
    const qlr::Vector3 here(0, 0, 0);
    const Row rows[] = {
        {"at the unit", P(1000, 1000), here, 3.0f},
        {"0.5 from it", P(1000.5f, 1000), here, 3.0f},
        {"1 from it", P(1001, 1000), here, 3.0f * (1.0f - 1.0f / 400.0f)},
        {"half its reach", P(1000, 1200), here, 1.5f},
        {"a quarter of its reach, diagonally", P(1000 + 100 / std::sqrt(2.0f), 1000 - 100 / std::sqrt(2.0f)), here,
         2.25f},
        {"at its reach", P(1400, 1000), here, 0.0f},
        {"beyond it", P(1401, 1000), here, 0.0f},
        {"height does not count", qlr::Vector3(1000, 1200, 5000), here, 1.5f},
        {"from another point", P(10, 200), P(10, 0), 1.5f},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(ThreatMap::UnitThreat(unit, row.point, row.from), row.threat, 1e-5f) << row.what;
    unit.range = 0.0f;
    EXPECT_EQ(ThreatMap::UnitThreat(unit, P(1000, 1000), here), 3.0f) << "no reach: only where it stands";
    EXPECT_EQ(ThreatMap::UnitThreat(unit, P(1000.5f, 1000), here), 0.0f);
}

TEST(ThreatMapStamps, AStampTouchesTheCellsInReachAndEveryChangeIsClamped)
{
    // Cells of 100 from -50: centres on the multiples of 100.
    ThreatMap map(qlr::AAB(0, 0, 0, 1000, 1000, 0), 100.0f, 0, nullptr);
    const FixedThreatUnit unit(P(500, 500), 150.0f, 8.0f);
    map.Stamp(unit, unit.position, unit.range, true);
    int touched = 0;
    for (int i = 0; i < map.GetCellCount(); ++i) {
        const qlr::Vector3 centre = map.CellCentre(i);
        const float expected = ThreatMap::UnitThreat(unit, centre, unit.position);
        EXPECT_NEAR(map.GetValue(i), expected, 1e-5f) << centre.x << ", " << centre.y;
        touched += map.GetValue(i) > 0.0f ? 1 : 0;
    }
    EXPECT_EQ(map.Sample(P(500, 500)), 4.0f);
    EXPECT_NEAR(map.Sample(P(600, 500)), 4.0f / 3.0f, 1e-5f);
    // (600, 600) lies 141 away, inside the reach; (700, 500) is beyond it.
    EXPECT_EQ(touched, 9);
    map.Stamp(unit, unit.position, unit.range, false);
    for (int i = 0; i < map.GetCellCount(); ++i)
        ASSERT_NEAR(map.GetValue(i), 0.0f, 1e-6f);

    // A cell at 9 that takes 3 holds 10 and falls to 7 when the stamp goes;
    // taking out more than a cell holds leaves it at 0.
    threatfixture::Paint(map, 200, 200, 200, 200, 9.0f);
    const FixedThreatUnit six(P(200, 200), 40.0f, 6.0f);
    map.Stamp(six, six.position, six.range, true);
    EXPECT_EQ(map.Sample(P(200, 200)), 10.0f);
    map.Stamp(six, six.position, six.range, false);
    EXPECT_EQ(map.Sample(P(200, 200)), 7.0f);
    map.Stamp(six, six.position, six.range, false);
    map.Stamp(six, six.position, six.range, false);
    map.Stamp(six, six.position, six.range, false);
    EXPECT_EQ(map.Sample(P(200, 200)), 0.0f);
}

TEST(ThreatMapStamps, StampsOfNoSizeDoNothingAndStampsAtTheBorderAreClipped)
{
    ThreatMap map(qlr::AAB(0, 0, 0, 1000, 1000, 0), 100.0f, 0, nullptr);
    // A box whose diagonal (x, y and z together) is under half a cell.
    const FixedThreatUnit small(P(500, 500), 14.0f, 8.0f);
    map.Stamp(small, small.position, small.range, true);
    EXPECT_EQ(map.Sample(P(500, 500)), 0.0f);
    const FixedThreatUnit enough(P(500, 500), 15.0f, 8.0f);
    map.Stamp(enough, enough.position, enough.range, true);
    EXPECT_EQ(map.Sample(P(500, 500)), 4.0f);

    // Half the box beyond the border: the cells inside take their share.
    const FixedThreatUnit edge(P(1000, 0), 150.0f, 8.0f);
    map.Stamp(edge, edge.position, edge.range, true);
    EXPECT_EQ(map.Sample(P(1000, 0)), 4.0f);
    EXPECT_NEAR(map.Sample(P(900, 0)), 4.0f / 3.0f, 1e-5f);
    // Wholly outside the box, nothing is stamped.
    const FixedThreatUnit away(P(5000, 5000), 150.0f, 8.0f);
    map.Stamp(away, away.position, away.range, true);
    float total = 0.0f;
    for (int i = 0; i < map.GetCellCount(); ++i)
        total += map.GetValue(i);
    EXPECT_NEAR(total, 4.0f + 4.0f + 2 * (4.0f / 3.0f) + 4.0f * (1.0f - std::sqrt(2.0f) * 100.0f / 150.0f), 1e-4f);
}

// Units by serial, the ground one height everywhere on the left half.
struct FakeWorld : ThreatMapWorld {
    void GatherThreatUnits(std::uint32_t side, std::vector<std::uint32_t>& serials) const override
    {
        ++gathered;
        for (const auto& [serial, unit] : units)
            if (sides.at(serial) == side)
                serials.push_back(serial);
    }
    const ThreatUnit* FindThreatUnit(std::uint32_t serial) const override
    {
        const auto found = units.find(serial);
        return found == units.end() ? nullptr : found->second;
    }
    bool GetGroundHeight(float x, float, float& z) const override
    {
        if (x >= 0.0f)
            return false;
        z = 75.0f;
        return true;
    }
    std::map<std::uint32_t, const ThreatUnit*> units;
    std::map<std::uint32_t, std::uint32_t> sides;
    mutable int gathered = 0;
};

TEST(ThreatMapRebuild, ASweepRecomputesOneCellAStepFromTheUnitsItGathered)
{
    FakeWorld world;
    const std::uint32_t side = 5, other = 6;
    // 3 x 2 cells of 100 centred on (-100, 0) to (100, 100).
    ThreatMap map(qlr::AAB(-100, 0, 0, 100, 50, 0), 100.0f, side, &world);
    ASSERT_EQ(map.GetCellCount(), 6);
    EXPECT_EQ(map.CellCentre(0).z, 75.0f) << "the ground under the cell";
    EXPECT_EQ(map.CellCentre(1).z, 0.0f) << "no ground there";

    FixedThreatUnit near(P(-100, 0), 150.0f, 4.0f), far(P(100, 100), 150.0f, 2.0f), theirs(P(0, 0), 500.0f, 9.0f);
    world.units = {{1, &near}, {2, &far}, {3, &theirs}};
    world.sides = {{1, side}, {2, side}, {3, other}};
    // A stamp made before the sweep is overwritten where the sweep passes.
    threatfixture::Paint(map, -1000, -1000, 1000, 1000, 7.0f);

    // Cell 1 (0, 0) loses its unit to death between the gathering and its step.
    std::vector<float> expected;
    for (int i = 0; i < 6; ++i) {
        const qlr::Vector3 c = map.CellCentre(i);
        const bool nearCounts = i != 1;
        expected.push_back((nearCounts ? ThreatMap::UnitThreat(near, c, P(0, 0)) : 0.0f) +
                           ThreatMap::UnitThreat(far, c, P(0, 0)));
    }
    for (int i = 0; i < 6; ++i) {
        near.alive = i != 1;
        EXPECT_FALSE(map.RebuildStep()) << i;
        EXPECT_NEAR(map.GetValue(i), expected[static_cast<std::size_t>(i)], 1e-5f) << i;
        EXPECT_EQ(map.GetProgress(), i + 1);
        if (i < 5)
            EXPECT_EQ(map.GetValue(i + 1), 7.0f) << "the next cell waits for its step";
    }
    EXPECT_EQ(world.gathered, 1);
    EXPECT_TRUE(map.RebuildStep()) << "n cells take n + 1 steps";
    EXPECT_EQ(map.GetProgress(), 0);
    EXPECT_EQ(world.gathered, 1);

    // The next sweep gathers again: a unit gone by then is not found.
    near.alive = true;
    world.units.erase(2);
    EXPECT_FALSE(map.RebuildStep());
    EXPECT_EQ(world.gathered, 2);
    EXPECT_NEAR(map.GetValue(0), ThreatMap::UnitThreat(near, map.CellCentre(0), P(0, 0)), 1e-5f);
    // Many units sum to at most 10.
    FixedThreatUnit strong(P(-100, 0), 150.0f, 30.0f);
    world.units[4] = &strong;
    world.sides[4] = side;
    while (!map.RebuildStep()) {}
    EXPECT_FALSE(map.RebuildStep());
    EXPECT_EQ(map.GetValue(0), 10.0f);
}

// A map that follows a unit.
class FollowingMap : public ThreatMap {
public:
    explicit FollowingMap(std::uint32_t serial)
        : ThreatMap(qlr::AAB(0, 0, 0, 1000, 1000, 0), 100.0f, 0, nullptr), m_serial(serial)
    {
    }
    bool IsMoving() const override { return true; }
    std::uint32_t GetFollowedSerial() const override { return m_serial; }

private:
    std::uint32_t m_serial;
};

TEST(ThreatMapSets, TheThreatIsTheClampedSumOfTheMapsThatHoldThePoint)
{
    ThreatMapSet set;
    // One map over (0, 0) to (1000, 1000), one over (500, 0) to (2000, 1000).
    auto left = threatfixture::MapOver(0, 0, 1000, 1000, 100.0f);
    auto right = threatfixture::MapOver(500, 0, 2000, 1000, 100.0f);
    threatfixture::Paint(*left, 0, 0, 1000, 1000, 6.0f);
    threatfixture::Paint(*right, 0, 0, 2000, 1000, 3.0f);
    threatfixture::Paint(*right, 900, 0, 1000, 1000, 4.0f);
    const ThreatMap* rightMap = right.get();
    set.AddMap(std::move(left));
    set.AddMap(std::move(right));
    struct Row {
        const char* what;
        qlr::Vector3 point;
        float threat;
    };
    const Row rows[] = {
        {"the left map alone", P(200, 500), 6.0f},
        {"both summed", P(700, 500), 9.0f},
        {"both summed past 10", P(950, 500), 10.0f},
        {"the right map alone", P(1500, 500), 3.0f},
        {"neither", P(2500, 500), 0.0f},
        {"below both", P(200, -500), 0.0f},
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(set.GetThreatAt(row.point), row.threat) << row.what;

    // Removing hands the map back and leaves its threat out.
    std::unique_ptr<ThreatMap> back = set.RemoveMap(rightMap);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(set.GetThreatAt(P(700, 500)), 6.0f);
    EXPECT_EQ(set.RemoveMap(rightMap), nullptr);
    EXPECT_EQ(set.GetStaticMaps().size(), 1u);
}

TEST(ThreatMapSets, UnitsStampIntoTheStillMapsUnlessAMapFollowsThem)
{
    ThreatMapSet set;
    set.AddMap(threatfixture::MapOver(0, 0, 1000, 1000, 100.0f));
    set.AddMap(threatfixture::MapOver(0, 0, 1000, 1000, 200.0f));
    auto follows = std::make_unique<FollowingMap>(7);
    const ThreatMap* following = follows.get();
    set.AddMap(std::move(follows));
    set.AddMap(nullptr);
    EXPECT_EQ(set.GetStaticMaps().size(), 2u);
    EXPECT_EQ(set.GetMovingMaps().size(), 1u);
    EXPECT_FALSE(set.AcceptsStamp(7));
    EXPECT_TRUE(set.AcceptsStamp(8));

    const FixedThreatUnit unit(P(400, 400), 150.0f, 4.0f);
    // The value given is not what the cells take: each weighs the unit.
    EXPECT_EQ(set.StampUnit(unit, unit.position, unit.range, 99.0f, true), 2);
    EXPECT_EQ(set.GetStaticMaps()[0]->Sample(P(400, 400)), 2.0f);
    EXPECT_EQ(set.GetStaticMaps()[1]->Sample(P(400, 400)), 2.0f);
    EXPECT_EQ(following->Sample(P(400, 400)), 0.0f);
    EXPECT_EQ(set.GetThreatAt(P(400, 400)), 4.0f);
    EXPECT_EQ(set.StampUnit(unit, unit.position, unit.range, 0.0f, false), 2);
    EXPECT_EQ(set.GetThreatAt(P(400, 400)), 0.0f);

    // The followed unit's serial leaves with its map.
    ASSERT_NE(set.RemoveMap(following), nullptr);
    EXPECT_TRUE(set.AcceptsStamp(7));
    EXPECT_EQ(ThreatMapSet().StampUnit(unit, unit.position, unit.range, 0.0f, true), 0);
}

TEST(ThreatMapsOfTheAI, TheManagerAnswersTheUnitsOfASideAndASideThatGoesTakesItsSet)
{
    ailayers::FixedSensors sensors;
    sensors.range = 300.0f;
    ailayers::AIWorld ai;
    Player red("red", 0, nullptr), blue("blue", 0, nullptr);
    struct Row {
        const char* what;
        const Player* player;
        bool active;
        float firepower;
        bool gathered;
    };
    const Row rows[] = {
        {"an active armed unit of the side", &red, true, 2.0f, true},
        {"an inactive one", &red, false, 2.0f, false},
        {"one without firepower", &red, true, 0.0f, false},
        {"one of another side", &blue, true, 2.0f, false},
        {"one of no side", nullptr, true, 2.0f, false},
    };
    std::vector<std::uint32_t> expected;
    for (const Row& row : rows) {
        Object* unit = ai.AddUnit(P(100, 100));
        unit->SetPlayer(const_cast<Player*>(row.player));
        unit->SetFlag(Object::kActive, row.active);
        ai.GetUnit(unit).Arm(row.firepower);
        unit->SetSensors(&sensors);
        if (row.gathered)
            expected.push_back(unit->GetSerial());
        const ThreatUnit* found = ai.manager->FindThreatUnit(unit->GetSerial());
        ASSERT_NE(found, nullptr) << row.what;
        EXPECT_EQ(found->GetThreatSerial(), unit->GetSerial()) << row.what;
    }
    std::vector<std::uint32_t> gathered;
    ai.manager->GatherThreatUnits(red.GetSideId(), gathered);
    EXPECT_EQ(gathered, expected);
    EXPECT_EQ(ai.manager->FindThreatUnit(0), nullptr);

    // A map over the manager sweeps up the side's unit: the cell centre
    // (0, 0) lies 141 from it.
    ThreatMapSet* set = ai.manager->AddThreatMap(&red);
    set->AddMap(std::make_unique<ThreatMap>(qlr::AAB(0, 0, 0, 1000, 1000, 0), 500.0f,
                                            red.GetSideId(), ai.manager.get()));
    EXPECT_FALSE(set->GetStaticMaps()[0]->RebuildStep());
    const float swept = 1.0f * (1.0f - std::sqrt(2.0f) * 100.0f / 300.0f);
    EXPECT_NEAR(set->GetThreatAt(P(10, 10)), swept, 1e-5f);
    EXPECT_EQ(ai.manager->AddThreatMap(&red)->GetStaticMaps().size(), 1u) << "one set a side";

    // The sides of the others, and a side that goes.
    ai.manager->AddThreatMap(&blue);
    std::vector<const ThreatMapSet*> others;
    ai.manager->CollectThreatMaps(static_cast<const qlr::Instance*>(&blue), others);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_NEAR(others[0]->GetThreatAt(P(10, 10)), swept, 1e-5f) << "red's set";
    auto side = std::make_unique<Player>("green", 0, nullptr);
    ai.manager->AddThreatMap(side.get());
    ASSERT_NE(ai.manager->GetThreatMap(side.get()), nullptr);
    const std::uint32_t gone = side->GetSideId();
    side.reset();
    EXPECT_EQ(ai.manager->GetThreatMap(gone), nullptr);
    others.clear();
    ai.manager->CollectThreatMaps(static_cast<const qlr::Instance*>(&blue), others);
    EXPECT_EQ(others.size(), 1u);
    EXPECT_EQ(ai.manager->AddThreatMap(nullptr), nullptr);
    // Only a Player is a side.
    AIScriptInstance plain;
    EXPECT_EQ(ai.manager->AddThreatMap(&plain), nullptr);
    EXPECT_EQ(ai.manager->AddThreatMap(0u), nullptr);
}

// A side whose id the game's record gave keeps its set when its AI object
// is made anew; the record lets the set go.
TEST(ThreatMapsOfTheAI, ASideMadeAnewUnderTheSameIdFindsItsSet)
{
    ailayers::AIWorld ai;
    const std::uint32_t id = qlr::HandleSerial::Next();
    auto first = std::make_unique<Player>("north", 0, nullptr, id);
    EXPECT_EQ(first->GetSideId(), id);
    ThreatMapSet* set = ai.manager->AddThreatMap(first.get());
    ASSERT_NE(set, nullptr);
    set->AddMap(threatfixture::MapOver(0, 0, 1000, 1000, 500.0f, id));
    threatfixture::Paint(*set->GetStaticMaps()[0], 0, 0, 1000, 1000, 3.0f);
    first.reset();
    const Player second("north", 0, nullptr, id);
    const ThreatMapSet* found = ai.manager->GetThreatMap(&second);
    ASSERT_NE(found, nullptr);
    EXPECT_FLOAT_EQ(found->GetThreatAt(P(10, 10)), 3.0f);
    const Player other("south", 0, nullptr);
    std::vector<const ThreatMapSet*> others;
    ai.manager->CollectThreatMaps(&other, others);
    EXPECT_EQ(others.size(), 1u);
    others.clear();
    ai.manager->CollectThreatMaps(&second, others);
    EXPECT_TRUE(others.empty());
    ai.manager->RemoveThreatMap(id);
    EXPECT_EQ(ai.manager->GetThreatMap(&second), nullptr);
}

} // namespace
