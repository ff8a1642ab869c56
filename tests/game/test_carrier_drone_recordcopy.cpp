// A carrier's record copied in memory naming its defence drones, which stay
// in the world: the copy lists the drones it is given for them, in the
// saved order; a copy of the carrier's block alone lists none.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Session/EntityRecordCopy.h"
#include "carrier_launch_bench.h"
#include "support/identity.h"

namespace carrier_test {
namespace {

using game::GameEntity;

TEST_F(CarrierLaunchTest, TheCopyOfACarriersRecordNamesTheDronesGivenForItsOwn)
{
    auto carrier = Make();
    std::vector<std::unique_ptr<unit_test::BenchUnit>> drones;
    for (unsigned id : {701u, 702u}) {
        drones.push_back(MakeUnit<unit_test::BenchUnit>());
        drones.back()->SetID(id);
        ASSERT_TRUE(carrier->AdoptDefenceDrone(drones.back().get()));
    }
    const std::vector<GameEntity*> companions{drones[0].get(), drones[1].get()};
    const std::vector<unsigned char> withDrones = EntityRecordCopy::Save(*carrier, companions);
    const std::vector<unsigned char> alone = EntityRecordCopy::Save(*carrier);
    ASSERT_FALSE(withDrones.empty());
    ASSERT_FALSE(alone.empty());

    // The copy reads the side's record as a loaded carrier does: the
    // original lets go of it meanwhile and takes it back after.
    game::EntityBasic* record = carrier->GetOwner();
    ASSERT_NE(record, nullptr);
    struct Case {
        const std::vector<unsigned char>* saved;
        std::vector<GameEntity*> given;
        std::vector<unsigned> listed;
    };
    const Case cases[] = {
        {&withDrones, companions, {identity::SerialOf(drones[0].get()), identity::SerialOf(drones[1].get())}},
        {&withDrones, {drones[1].get(), drones[0].get()},
         {identity::SerialOf(drones[1].get()), identity::SerialOf(drones[0].get())}},
        {&alone, {}, {}},
    };
    for (const Case& c : cases) {
        record->Unbind();
        auto copy = Make();
        ASSERT_TRUE(EntityRecordCopy::Load(*copy, *c.saved, c.given)) << c.given.size();
        std::vector<unsigned> listed;
        for (unsigned i = 0; i < copy->GetDefenceDroneCount(); ++i)
            listed.push_back(identity::SerialOf(copy->GetDefenceDrone(i)));
        EXPECT_EQ(listed, c.listed) << c.given.size();
        if (copy->GetOwner() == record)
            copy->SetOwner(nullptr);
        record->Adopt(carrier.get());
    }
    EXPECT_EQ(drones[0]->GetID(), 701u) << "the drones are left as they were";
    EXPECT_EQ(carrier->GetDefenceDroneCount(), 2u);
}

} // namespace
} // namespace carrier_test
