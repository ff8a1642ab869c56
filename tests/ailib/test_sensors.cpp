// Sensors: the sensor table (keys, the largest range, the candidates each
// collection leaves and the references they hold) and the weapon arc
// sensor (which points it covers, whom it reports, through which zones).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/ArcSensor.h"
#include "AILib/Player.h"
#include "AILib/RangeSensor.h"
#include "AILib/SensorTable.h"
#include "AILib/TypeSensorQuery.h"
#include "sensing_fixture.h"
#include "world/plain_world.h"

using sensing_test::PosedUnit;
using tideai::AISensor;
using tideai::ArcSensor;
using tideai::SensorTable;

namespace {

constexpr float kSensorDegree = 0.017453292f;

// Reports the objects the test lists, when it is set to run.
struct ListedSensor : AISensor {
    ListedSensor(std::vector<Object*> list, float range = 0.0f, bool runs = true)
        : AISensor(nullptr), list(std::move(list)), range(range), runs(runs)
    {
    }
    bool Collect(std::vector<Object*>& objects) override
    {
        Candidates().clear();
        if (!runs)
            return false;
        for (Object* o : list) {
            objects.push_back(o);
            Candidates().push_back(o);
        }
        return true;
    }
    float GetRange() const override { return range; }
    std::vector<Object*> list;
    float range;
    bool runs;
};

std::vector<Object*> TableObjects(const SensorTable& table)
{
    std::vector<Object*> out;
    for (const auto& c : table.GetTableCandidates())
        out.push_back(c.object.Get());
    return out;
}

// Objects told apart by serial (0: none).
std::vector<std::uint32_t> SerialsOf(const std::vector<Object*>& objects)
{
    std::vector<std::uint32_t> out;
    for (const Object* object : objects)
        out.push_back(object ? object->GetSerial() : 0u);
    return out;
}

std::vector<int> TableKeys(const SensorTable& table)
{
    std::vector<int> out;
    for (const auto& c : table.GetTableCandidates())
        out.push_back(c.key);
    return out;
}

qlr::Vector3 Bearing(float degreesLeft, float degreesUp, float distance = 100.0f)
{
    const float h = degreesLeft * kSensorDegree;
    const float v = degreesUp * kSensorDegree;
    return qlr::Vector3(std::cos(h) * std::cos(v), std::sin(h) * std::cos(v), std::sin(v)) * distance;
}

} // namespace

TEST(SensorTable, KeysAreTakenOnceAndTheRangeIsTheLargestOrZero)
{
    SensorTable table;
    auto first = std::make_unique<ListedSensor>(std::vector<Object*>{});
    AISensor* kept = first.get();
    EXPECT_TRUE(table.Add(4, std::move(first)));
    EXPECT_FALSE(table.Add(4, std::make_unique<ListedSensor>(std::vector<Object*>{}, 900.0f)));
    EXPECT_EQ(table.Find(4), kept) << "the first sensor stays";
    EXPECT_EQ(table.Find(5), nullptr);
    EXPECT_EQ(table.GetMaxRange(), 0.0f) << "the range of the refused sensor is not counted";
    EXPECT_TRUE(table.Add(2, std::make_unique<ArcSensor>(nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f),
                                                         qlr::Vector3(1.0f, 0.0f, 0.0f), 1.0f, 1.0f, 1.0f)));
    EXPECT_EQ(table.GetMaxRange(), 0.0f) << "an arc has no range of its own";
    EXPECT_TRUE(table.Add(-1, std::make_unique<ListedSensor>(std::vector<Object*>{}, 300.0f)));
    EXPECT_TRUE(table.Add(9, std::make_unique<ListedSensor>(std::vector<Object*>{}, 1200.0f)));
    EXPECT_EQ(table.GetMaxRange(), 1200.0f);
    table.Clear();
    EXPECT_EQ(table.GetSensorCount(), 0u);
    EXPECT_EQ(table.GetMaxRange(), 0.0f);
}

TEST(SensorTable, CollectionListsWhatTheSensorsThatRanReportInKeyOrder)
{
    PosedUnit a(qlr::Vector3(0.0f, 0.0f, 0.0f));
    PosedUnit b(qlr::Vector3(10.0f, 0.0f, 0.0f));
    SensorTable table;
    ASSERT_TRUE(table.Add(7, std::make_unique<ListedSensor>(std::vector<Object*>{a.object})));
    ASSERT_TRUE(table.Add(3, std::make_unique<ListedSensor>(std::vector<Object*>{b.object, a.object})));
    auto silent = std::make_unique<ListedSensor>(std::vector<Object*>{b.object});
    silent->SetFeedsTargeting(false);
    ASSERT_TRUE(table.Add(5, std::move(silent)));
    ASSERT_TRUE(table.Add(1, std::make_unique<ListedSensor>(std::vector<Object*>{b.object}, 0.0f, false)));

    const unsigned before = a.object->GetReferences();
    EXPECT_TRUE(table.Collect());
    EXPECT_EQ(SerialsOf(TableObjects(table)), SerialsOf({b.object, a.object, a.object}));
    EXPECT_EQ(TableKeys(table), (std::vector<int>{3, 3, 7}));
    EXPECT_EQ(SerialsOf(table.GetCandidates(5)), SerialsOf({b.object})) << "it ran, it only feeds nobody";
    EXPECT_EQ(a.object->GetReferences(), before + 2) << "one reference per listing";

    EXPECT_TRUE(table.Collect());
    EXPECT_EQ(a.object->GetReferences(), before + 2) << "the last listing's references went";
    std::vector<Object*> handed;
    EXPECT_TRUE(table.Collect(handed));
    EXPECT_EQ(SerialsOf(handed), SerialsOf({b.object, a.object, a.object}));
    table.Clear();
    EXPECT_EQ(a.object->GetReferences(), before);
    EXPECT_TRUE(table.GetTableCandidates().empty());
}

TEST(SensorTable, AnArcWithoutASourceRunsOnlyWhenAnotherSensorDoes)
{
    PosedUnit owner(qlr::Vector3(0.0f, 0.0f, 0.0f));
    SensorTable table;
    ASSERT_TRUE(table.Add(2, std::make_unique<ArcSensor>(owner.object, qlr::Vector3(0.0f, 0.0f, 0.0f),
                                                         qlr::Vector3(1.0f, 0.0f, 0.0f), 1.0f, 1.0f, 1.0f)));
    std::vector<Object*> handed;
    EXPECT_FALSE(table.Collect(handed));
    EXPECT_TRUE(handed.empty());
    ASSERT_TRUE(table.Add(0, std::make_unique<ListedSensor>(std::vector<Object*>{}, 0.0f, true)));
    EXPECT_TRUE(table.Collect());
}

TEST(ArcSensor, CoversTheOpeningAroundItsAxisAndWithinItsAnglesUpAndDown)
{
    const struct {
        const char* name;
        float yaw;         // the owner's turn, degrees
        float axisPitch;   // the arc's axis above the owner's horizontal, degrees
        qlr::Vector3 point;
        bool covered;
    } cases[] = {
        {"straight along the axis", 0.0f, 0.0f, Bearing(0.0f, 0.0f), true},
        {"just inside the half angle", 0.0f, 0.0f, Bearing(29.5f, 0.0f), true},
        {"just outside the half angle", 0.0f, 0.0f, Bearing(30.5f, 0.0f), false},
        {"just outside, to the right", 0.0f, 0.0f, Bearing(-30.5f, 0.0f), false},
        {"just outside, high up", 0.0f, 0.0f, Bearing(30.5f, 15.0f), false},
        {"just outside, far down", 0.0f, 0.0f, Bearing(30.5f, -8.0f), false},
        {"below the elevation", 0.0f, 0.0f, Bearing(0.0f, 19.0f), true},
        {"above it", 0.0f, 0.0f, Bearing(0.0f, 21.0f), false},
        {"above the depression", 0.0f, 0.0f, Bearing(0.0f, -9.0f), true},
        {"below it", 0.0f, 0.0f, Bearing(0.0f, -11.0f), false},
        {"behind", 0.0f, 0.0f, Bearing(180.0f, 0.0f), false},
        {"a raised axis lifts the elevation", 0.0f, 15.0f, Bearing(0.0f, 34.0f), true},
        {"but not past it", 0.0f, 15.0f, Bearing(0.0f, 36.0f), false},
        {"a turned owner turns the arc", 90.0f, 0.0f, Bearing(90.0f, 0.0f), true},
        {"and leaves its old bearing", 90.0f, 0.0f, Bearing(0.0f, 0.0f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PosedUnit owner(qlr::Vector3(0.0f, 0.0f, 0.0f), c.yaw * kSensorDegree);
        ListedSensor source({});
        const float p = c.axisPitch * kSensorDegree;
        ArcSensor arc(owner.object, qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(std::cos(p), 0.0f, std::sin(p)),
                      30.0f * kSensorDegree, 10.0f * kSensorDegree, 20.0f * kSensorDegree);
        arc.SetSource(&source);
        std::vector<Object*> objects;
        ASSERT_TRUE(arc.Collect(objects)); // places the arc
        EXPECT_EQ(arc.Covers(c.point), c.covered);
    }
}

TEST(ArcSensor, ReportsEnemiesThroughTheirZonesInTheArcAndFriendsUntested)
{
    Player red("red", 0, nullptr);
    Player blue("blue", 0, nullptr);
    PosedUnit owner(qlr::Vector3(0.0f, 0.0f, 0.0f));
    owner.object->SetPlayer(&red);

    // Ahead: zone 0 far off to the side, zone 1 ahead, zone 2 (the default)
    // at its centre.
    PosedUnit ahead(qlr::Vector3(100.0f, 0.0f, 0.0f));
    ahead.AddZone(qlr::Vector3(0.0f, 300.0f, 0.0f));
    ahead.AddZone(qlr::Vector3(10.0f, 0.0f, 0.0f));
    ahead.AddZone(qlr::Vector3(0.0f, 0.0f, 0.0f));
    ahead.object->GetTargeting().SetDefaultHitZone(2);
    // Its default zone out of the arc, another in it.
    PosedUnit edge(qlr::Vector3(100.0f, 100.0f, 0.0f));
    edge.AddZone(qlr::Vector3(0.0f, 0.0f, 0.0f));
    edge.AddZone(qlr::Vector3(0.0f, -95.0f, 0.0f));
    edge.object->GetTargeting().SetDefaultHitZone(0);
    PosedUnit behind(qlr::Vector3(-100.0f, 0.0f, 0.0f));
    behind.AddZone(qlr::Vector3(0.0f, 0.0f, 0.0f));
    behind.object->GetTargeting().SetDefaultHitZone(0);
    PosedUnit friendBehind(qlr::Vector3(-50.0f, 0.0f, 0.0f));
    friendBehind.AddZone(qlr::Vector3(0.0f, 0.0f, 0.0f));
    friendBehind.object->GetTargeting().SetDefaultHitZone(0);
    PosedUnit noZones(qlr::Vector3(50.0f, 0.0f, 0.0f));
    for (PosedUnit* enemy : {&ahead, &edge, &behind, &noZones})
        enemy->object->SetPlayer(&blue);
    friendBehind.object->SetPlayer(&red);

    ListedSensor source({ahead.object, behind.object, friendBehind.object, edge.object, noZones.object});
    std::vector<Object*> found;
    source.Collect(found);
    ArcSensor arc(owner.object, qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(1.0f, 0.0f, 0.0f), 30.0f * kSensorDegree,
                  10.0f * kSensorDegree, 20.0f * kSensorDegree);
    arc.SetSource(&source);

    const struct {
        const char* name;
        bool testAll;
        std::vector<Object*> reported;
    } cases[] = {
        {"testing all, friends are tested too", true, {ahead.object, edge.object}},
        {"testing enemies only, friends pass", false, {ahead.object, friendBehind.object, edge.object}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        arc.SetTestAll(c.testAll);
        std::vector<Object*> objects;
        EXPECT_TRUE(arc.Collect(objects));
        EXPECT_EQ(SerialsOf(objects), SerialsOf(c.reported));
        EXPECT_EQ(SerialsOf(arc.GetCandidates()), SerialsOf(c.reported));
        std::vector<int> zones;
        EXPECT_EQ(arc.GetTargetZones(ahead.object, zones), -1);
        EXPECT_EQ(zones, (std::vector<int>{2, 1})) << "the default zone first, then the others in order";
        EXPECT_EQ(arc.GetTargetZones(edge.object, zones), -1);
        EXPECT_EQ(zones, (std::vector<int>{1}));
        zones = {42};
        EXPECT_EQ(arc.GetTargetZones(behind.object, zones), -1);
        EXPECT_EQ(zones, (std::vector<int>{42})) << "not reported: the list is left alone";
        if (!c.testAll) {
            EXPECT_EQ(arc.GetTargetZones(friendBehind.object, zones), -1);
            EXPECT_EQ(zones, (std::vector<int>{0}));
        }
    }
    // The base sensor answers the default zone and leaves the list alone.
    std::vector<int> zones{7};
    EXPECT_EQ(source.GetTargetZones(ahead.object, zones), 2);
    EXPECT_EQ(zones, (std::vector<int>{7}));

    arc.SetSource(nullptr);
    std::vector<Object*> objects;
    EXPECT_FALSE(arc.Collect(objects));
    EXPECT_TRUE(arc.GetCandidates().empty());
    for (PosedUnit* unit : {&owner, &ahead, &edge, &behind, &friendBehind, &noZones})
        unit->object->SetPlayer(nullptr);
}

TEST(SensorQueries, ATypeQueryAcceptsItsTypeAndCollectsWhatItIsGiven)
{
    ailayers::TestEntity entity;
    Object* drone = new Object(3, &entity);
    Object* ship = new Object(4, &entity);
    tideai::TypeSensorQuery query(3);
    EXPECT_TRUE(query.Accept(drone));
    EXPECT_FALSE(query.Accept(ship));
    EXPECT_FALSE(query.Accept(nullptr));
    for (Object* candidate : {drone, ship, drone})
        if (query.Accept(candidate))
            EXPECT_TRUE(query.Collect(candidate));
    EXPECT_EQ(SerialsOf(query.GetResults()), SerialsOf({drone, drone}));
    query.Reset();
    EXPECT_TRUE(query.GetResults().empty());
    for (Object* object : {drone, ship}) {
        object->Detach();
        object->ReleaseReference();
    }
}

// A search around its owner: the objects of the world's AI within its range
// that its query takes, the owner and the dead left out; a flying unit's
// search measures height too.
TEST(RangeSensor, ReportsWhatItsQueryTakesWithinItsRange)
{
    PosedUnit owner{qlr::Vector3(0.0f, 0.0f, 0.0f)};
    PosedUnit near{qlr::Vector3(500.0f, 0.0f, 0.0f)};
    PosedUnit atRange{qlr::Vector3(0.0f, 1000.0f, 0.0f)};
    PosedUnit high{qlr::Vector3(600.0f, 0.0f, 5000.0f)};
    PosedUnit far{qlr::Vector3(1000.0f, 100.0f, 0.0f)};
    PosedUnit dead{qlr::Vector3(100.0f, 0.0f, 0.0f)};
    ailayers::TestEntity shipEntity;
    shipEntity.position = qlr::Vector3(200.0f, 0.0f, 0.0f);
    Object* ship = new Object(4, &shipEntity);
    dead.object->GetTargeting().SetHealth(0.0f);
    qlr::PlainWorld world;
    auto manager = std::make_unique<tideai::AIManager>(&world);
    for (Object* object : {owner.object, near.object, atRange.object, high.object, far.object, dead.object, ship})
        manager->AddObject(object);

    tideai::RangeSensor flat(owner.object, 1000.0f, std::make_unique<tideai::TypeSensorQuery>(1));
    tideai::RangeSensor flying(owner.object, 1000.0f, std::make_unique<tideai::TypeSensorQuery>(1), true);
    std::vector<Object*> objects;
    EXPECT_TRUE(flat.Collect(objects));
    EXPECT_EQ(SerialsOf(objects), SerialsOf({near.object, atRange.object, high.object}))
        << "a range met exactly counts; height is not measured";
    EXPECT_EQ(SerialsOf(flat.GetCandidates()), SerialsOf(objects));
    EXPECT_FLOAT_EQ(flat.GetRange(), 1000.0f);
    objects.clear();
    EXPECT_TRUE(flying.Collect(objects));
    EXPECT_EQ(SerialsOf(objects), SerialsOf({near.object, atRange.object}));

    // No range, no query or no world AI: the search does not run.
    const struct Case {
        const char* what;
        float range;
        bool query;
        bool ai;
    } cases[] = {
        {"a range of 0", 0.0f, true, true},
        {"a negative range", -5.0f, true, true},
        {"its query taken back", 1000.0f, false, true},
        {"no world AI", 1000.0f, true, false},
    };
    tideai::TypeSensorQuery borrowed(1);
    for (const Case& c : cases) {
        if (!c.ai)
            manager.reset();
        tideai::RangeSensor sensor(owner.object, c.range, &borrowed);
        if (!c.query)
            sensor.SetQuery(nullptr);
        objects.clear();
        EXPECT_FALSE(sensor.Collect(objects)) << c.what;
        EXPECT_TRUE(objects.empty()) << c.what;
        EXPECT_TRUE(sensor.GetCandidates().empty()) << c.what;
    }
    ship->Detach();
    ship->ReleaseReference();
}
