// A homing missile's warnings to the entity it flies at: a Rizir counts
// them as a lock, fires its countermeasure at the alarm and then tells the
// missile to warn no more; a plain interactive entity pays them no heed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/RizirEffectServices.h"
#include "ZeveDed/Entities/Items/Gear.h"
#include "ZeveDed/Entities/Projectiles/MissileWarned.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Entities/StandIns/StandInRizirEffectServices.h"
#include "aircraft_bench.h"
#include "support/identity.h"
#include "world/qlr_baseworld.h"

using namespace aircraft_test;

namespace {

// A missile that notes each StopNotify.
class WarningMissile : public game::Projectile {
public:
    WarningMissile() : Projectile(nullptr, nullptr) {}
    void StopNotify() override { ++stops; }
    int stops = 0;
};

class RizirMissileTest : public AircraftTest {
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        Effects().Reset();
        auto tables = AirTables();
        // Item 501 is a weapon, 13198 a countermeasure launcher.
        tables["Item"][501]["Weapon"] = 44;
        tables["Weapon"][44] = {};
        tables["Item"][13198] = {};
        Store(tables);
    }
    void TearDown() override
    {
        Effects().Reset();
        AircraftTest::TearDown();
    }
    static game::StandInRizirEffectServices& Effects()
    {
        return static_cast<game::StandInRizirEffectServices&>(game::RizirEffectServices::Get());
    }
    // A countermeasure launcher gear with that many charges on the Rizir.
    game::GearAncestor* AddLauncher(game::Rizir& rizir, int charges)
    {
        qlr::BaseWorld::MakeCurrent(nullptr);
        game::GearAncestor* launcher = New<game::Gear>("Gear");
        world->SetCurrent();
        if (!launcher)
            return nullptr;
        launcher->SetItem(13198, true);
        launcher->SetAmmo(charges);
        rizir.GetRack()->RackAdd(-1, launcher, false, true);
        return launcher;
    }
};

TEST_F(RizirMissileTest, TheRizirStopsTheWarningsOnceItsCountermeasureFired)
{
    const struct Case {
        const char* what;
        float distance; // of the missile, its lock range 1000
        int charges;    // -2: no launcher
        int stopAt;     // the warning (1-based) after which the missile stops; 0 never
    } cases[] = {
        {"at half range the first warning fires", 500.0f, 1, 1},
        {"at three quarters the second warning fires", 750.0f, 2, 2},
        {"a launcher without charges never answers", 500.0f, 0, 0},
        {"no launcher, no answer", 500.0f, -2, 0},
        {"beyond the lock range, no answer", 1500.0f, 1, 0},
    };
    for (const Case& c : cases) {
        Effects().Reset();
        auto rizir = MakeFlyer<BenchRizir>(qlr::Vector3(0.0f, 0.0f, 500.0f));
        rizir->AddEquipmentByTemplate(501, true);
        ASSERT_NE(rizir->GetRack(), nullptr) << c.what;
        game::GearAncestor* launcher = c.charges >= 0 ? AddLauncher(*rizir, c.charges) : nullptr;
        if (c.charges >= 0) {
            ASSERT_NE(launcher, nullptr) << c.what;
        }
        WarningMissile missile;
        Place(missile, qlr::Vector3(c.distance, 0.0f, 500.0f));
        Effects().lockRanges[missile.GetSerial()] = 1000.0f;

        game::MissileWarned* warned = rizir.get();
        int stoppedAfter = 0;
        for (int warning = 1; warning <= 3; ++warning) {
            warned->WarnOfMissile(missile);
            if (missile.stops > 0 && stoppedAfter == 0)
                stoppedAfter = warning;
        }
        EXPECT_EQ(stoppedAfter, c.stopAt) << c.what;
        // Each firing is a decoy told to the missile and one charge spent.
        const int fired = int(Effects().decoyed.size());
        EXPECT_EQ(missile.stops, fired) << c.what;
        for (game::GameEntity* locker : Effects().decoyed)
            EXPECT_EQ(identity::SerialOf(locker), identity::SerialOf(&missile)) << c.what;
        if (launcher) {
            EXPECT_EQ(launcher->GetAmmo(), c.charges - fired) << c.what;
        }
    }
}

TEST_F(RizirMissileTest, APlainInteractiveEntityIsWarnedWithoutAnswering)
{
    auto unit = MakeUnit<unit_test::BenchUnit>();
    WarningMissile missile;
    Place(missile, qlr::Vector3(10.0f, 0.0f, 0.0f));
    Effects().lockRanges[missile.GetSerial()] = 1000.0f;
    game::MissileWarned* warned = unit.get();
    for (int i = 0; i < 3; ++i)
        warned->WarnOfMissile(missile);
    EXPECT_EQ(missile.stops, 0);
    EXPECT_TRUE(Effects().decoyed.empty());
}

} // namespace
