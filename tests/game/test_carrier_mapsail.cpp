// The carrier's end of sailing on the strategic map: its record stops, a
// carrier under way says so, a cruising one keeps its way on its body, and
// the heads-up display's course display is shown again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Entities/StandIns/StandInCarrierViewServices.h"
#include "carrier_bench.h"

namespace carrier_test {
namespace {

class CarrierMapSailTest : public CarrierTest {
public:
    void SetUp() override
    {
        CarrierTest::SetUp();
        carrier = MakeCarrier();
        carrier->CreatePhysics(0);
        record = Record();
        ASSERT_NE(record, nullptr);
    }
    void TearDown() override
    {
        carrier.reset();
        CarrierTest::TearDown();
    }
    std::unique_ptr<BenchCarrier> carrier;
    game::CarrierBasic* record = nullptr;
};

TEST_F(CarrierMapSailTest, TheRecordStopsAndACarrierUnderWaySaysSo)
{
    // The body moves 100 units a second ahead and 40 sideways: a speed of
    // 100 / 32 m/s, 11.25 km/h. A cruising carrier reports its follower's
    // speed (1 here), and its body takes ten times that along its forward
    // axis; the others keep their velocity.
    const struct {
        const char* what;
        bool cruising;
        qlr::Vector3 engines;
        bool event;
        qlr::Vector3 velocity;
    } cases[] = {
        {"cruising", true, qlr::Vector3(0.0f, 0.0f, 0.0f), true, qlr::Vector3(10.0f, 0.0f, 0.0f)},
        {"engines set by hand", false, qlr::Vector3(0.5f, 0.0f, 0.5f), true, qlr::Vector3(100.0f, 40.0f, 0.0f)},
        {"at rest", false, qlr::Vector3(0.0f, 0.0f, 0.0f), false, qlr::Vector3(100.0f, 40.0f, 0.0f)},
    };
    auto& views = static_cast<game::StandInCarrierViewServices&>(game::CarrierViewServices::Get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        carrier->events.clear();
        const unsigned refreshes = views.courseRefreshes;
        carrier->Body()->velocity = qlr::Vector3(100.0f, 40.0f, 0.0f);
        record->GetRouteEntries().push_back({qlr::Vector3(5.0f, 5.0f, 0.0f), 0});
        record->GetPendingLegs().push_back(qlr::Vector3(500.0f, 500.0f, 0.0f));
        record->SetStrategyTarget(3);
        record->SetDestination(qlr::Vector3(5.0f, 5.0f, 0.0f));
        SetCruising(c.cruising);
        record->SetEngineVector(c.engines);

        carrier->StopSail();

        EXPECT_EQ(carrier->events, c.event ? std::vector<std::string>{"stopsail"} : std::vector<std::string>{});
        EXPECT_FLOAT_EQ(carrier->Body()->velocity.x, c.velocity.x);
        EXPECT_FLOAT_EQ(carrier->Body()->velocity.y, c.velocity.y);
        EXPECT_FALSE(record->IsCruising());
        EXPECT_TRUE(record->GetRouteEntries().empty());
        EXPECT_TRUE(record->GetPendingLegs().empty());
        EXPECT_EQ(record->GetStrategyTarget(), -1);
        EXPECT_EQ(record->GetDestination(), qlr::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(record->GetEngineVector(), qlr::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(views.courseRefreshes, refreshes + 1) << "the course display, every time";
    }
}

} // namespace
} // namespace carrier_test
