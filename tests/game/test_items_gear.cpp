// The gears and launchers at a fixed frame of 1/60 s: charges of 3, 1 and
// unlimited with the depleted gear hidden, a launcher behind a door that
// fires only once the door reports open and closes it as it fires, the
// launch's origin, aim and command-centre target, what the gear answers
// its holder, and its save record. The launches are projectiles of a
// recording class.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Bridge/ProjectileClassOf.h"
#include "ZeveDed/Entities/Items/Gear.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "item_bench.h"
#include "support/memory_save.h"

using namespace item_test;
using game::Gear;
using game::GearAncestor;

namespace {

constexpr double kGearFrame = 1.0 / 60.0;

// What a launch handed its projectile.
struct GearLaunch {
    int row;
    unsigned owner;
    qlr::Vector3 origin;
    qlr::Vector3 endPoint;
    qlr::Vector3 direction;
    qlr::Vector3 extra;
    float damage;
};

class GearShot : public game::Projectile {
public:
    GearShot(const qlr::Class* cls, const qlr::EntitySource* source) : Projectile(cls, source)
    {
        Made().emplace_back(this);
    }
    void Launch(const game::LaunchRecord& launch, const ProjectileImpactInfo* info) override
    {
        m_launchData.AssignLaunch(launch);
        m_info = info;
        const CProjectileTemplate* row = info ? info->templateRow : nullptr;
        Log().push_back({row ? row->ID : -1, GetOwner() ? GetOwner()->GetSerial() : 0u, launch.Origin,
                         launch.EndPoint, launch.Direction, launch.Extra, launch.DamageValue});
    }
    static std::vector<GearLaunch>& Log()
    {
        static std::vector<GearLaunch> log;
        return log;
    }
    static std::vector<qlr::EntityRef>& Made()
    {
        static std::vector<qlr::EntityRef> made;
        return made;
    }
};

using GearShotClass = ProjectileClassOf<GearShot, GameEntityClass>;

// A holder that moves at the velocity the test sets.
class MovingHolder : public FakeHolder {
public:
    qlr::Vector3 GetVelocity() override { return velocity; }
    qlr::Vector3 velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
};

// Projectile rows 310 (Type 1, its barrel 36 at 1, 2, 3 units), 311 (Type
// 7408) and 312 (Type 13112); Equipment rows 47 (Count 3, hidden when
// depleted), 48 (Count 1) and 49 (Count -1); items 970 (310 on 47,
// disposable), 971 (310 on 48), 972 (310 on 49), 973 (311 on 49), 974 (312
// on 49), 975 (no projectile, Sort 5914, on 48), 976 (no projectile, Sort
// 5917, Equipment 48 with RequireCargo).
std::map<std::string, Rows> GearRows()
{
    std::map<std::string, Rows> rows = ItemRows();
    rows["ProjectileType"][7408] = {};
    rows["ProjectileType"][13112] = {};
    rows["WeaponBarrel"][36] = {{"X", 1.0f}, {"Y", 2.0f}, {"Z", 3.0f}};
    rows["Projectile"][310] = {{"Type", 1}, {"Barrel", 36}};
    rows["Projectile"][311] = {{"Type", 7408}};
    rows["Projectile"][312] = {{"Type", 13112}};
    rows["Equipment"][47] = {{"Count", 3}, {"HideWhenDepleted", 1.0f}};
    rows["Equipment"][48] = {{"Count", 1}, {"RequireCargo", 1.0f}};
    rows["Equipment"][49] = {{"Count", -1}};
    rows["ItemSort"][5914] = {};
    const auto item = [](int projectile, int equipment) {
        return Columns{{"Projectile", float(projectile)}, {"Equipment", float(equipment)}, {"Visible", 1.0f}};
    };
    rows["Item"][970] = item(310, 47);
    rows["Item"][970]["IsDisposable"] = 1.0f;
    rows["Item"][971] = item(310, 48);
    rows["Item"][972] = item(310, 49);
    rows["Item"][973] = item(311, 49);
    rows["Item"][974] = item(312, 49);
    rows["Item"][975] = item(-1, 48);
    rows["Item"][975]["Sort"] = 5914;
    rows["Item"][976] = item(-1, 48);
    rows["Item"][976]["Sort"] = 5917;
    return rows;
}

class GearTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        if (HasFatalFailure())
            return;
        Store(GearRows());
        auto* cls = new GearShotClass(context, "GearShot", GearShotClass::NATIVE_SIZE, nullptr);
        ASSERT_TRUE(context->AddClass(cls, 0));
        GetImpactManager()->Init(*store, nullptr);
        for (int row : {310, 311, 312}) {
            const ProjectileImpactInfo* info = GetImpactManager()->GetProjectileInfo(row);
            ASSERT_NE(info, nullptr) << row;
            const_cast<ProjectileImpactInfo*>(info)->scriptClass = cls;
        }
        GearShot::Log().clear();
        world->UpdateTimer(kGearFrame, 0.0);
    }
    void TearDown() override
    {
        for (qlr::EntityRef& shot : GearShot::Made())
            if (qlr::Entity* entity = shot.Get(); entity && !entity->IsDeleted())
                entity->Delete();
        GearShot::Made().clear();
        game.commandCenter = nullptr;
        DeleteParts();
        ItemTest::TearDown();
    }
    // A gear of the scripts' class and the Item row, held by the holder, at
    // the origin facing +x.
    Gear* MakeGear(int item, FakeHolder* by)
    {
        auto* gear = Make<Gear>("Gear");
        if (!gear)
            return nullptr;
        if (by) {
            gear->SetOwner(by);
            gear->SetOwnerPlayer(by->owner);
        }
        gear->SetItem(item, true);
        return gear;
    }
    Gear* MakeGear(int item) { return MakeGear(item, &holder); }
    std::vector<unsigned char> Write(Gear& gear)
    {
        MemorySave save;
        EXPECT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { gear.Serialize(out); }));
        return save.Bytes();
    }
    bool Read(Gear& gear, const std::vector<unsigned char>& bytes)
    {
        MemorySave save;
        save.SetBytes(bytes);
        bool failed = false;
        const bool loaded = save.Load([&](qlr::SerializeInputAdapter& in) {
            gear.Serialize(in);
            failed = in.HasReadError();
        });
        return loaded && !failed;
    }

    MovingHolder holder;
};

TEST_F(GearTest, EachUseSpendsAChargeUntilNoneIsLeft)
{
    struct Case {
        int item;
        int charges;
        int launches; // of five uses
        int left;
        bool hiddenAtEnd;
    };
    const Case cases[] = {
        // Three charges: the third use hides the gear, the rest do nothing.
        {970, 3, 3, 0, true},
        {971, 1, 1, 0, false},
        // Unlimited: never runs out.
        {972, -1, 5, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        GearShot::Log().clear();
        Gear* gear = MakeGear(c.item);
        ASSERT_NE(gear, nullptr) << LogText();
        EXPECT_EQ(gear->GetAmmo(), c.charges);
        EXPECT_EQ(gear->GetAmmoCapacity(), c.charges);
        gear->SetEditorFlag(true);
        EXPECT_TRUE(gear->IsFlagSet(qlr::TFL_VISIBLE));
        for (int use = 0; use < 5; ++use) {
            gear->SetTrigger(true, false, false);
            // Letting go does nothing.
            gear->SetTrigger(false, false, false);
        }
        EXPECT_EQ(int(GearShot::Log().size()), c.launches);
        EXPECT_EQ(gear->GetAmmo(), c.left);
        EXPECT_EQ(!gear->IsFlagSet(qlr::TFL_VISIBLE), c.hiddenAtEnd);
    }
}

TEST_F(GearTest, ALauncherBehindADoorFiresOnlyOnceTheDoorIsOpenAndClosesIt)
{
    auto* door = dynamic_cast<game::Door2*>(MakeFromText("$ent Component {\n coords \"0 0 0\"\n}\n", "Door2"));
    ASSERT_NE(door, nullptr) << LogText();
    Gear* gear = MakeGear(971);
    ASSERT_NE(gear, nullptr);
    gear->SetDoor(door);
    EXPECT_FALSE(gear->IsDeployed());
    EXPECT_FALSE(gear->IsOperating());

    gear->SetTrigger(true, false, false);
    EXPECT_EQ(gear->GetAmmo(), 0) << "the charge is spent when the door is asked";
    EXPECT_TRUE(GearShot::Log().empty());
    EXPECT_TRUE(gear->IsOperating()) << "the door opens";
    EXPECT_TRUE(gear->IsDeployed());
    int frames = 0;
    while (!door->IsOpened() && frames < 200) {
        gear->Simulate(false);
        EXPECT_TRUE(GearShot::Log().empty()) << "not before the door is open";
        door->EOnFrame(nullptr, 0);
        ++frames;
    }
    ASSERT_TRUE(door->IsOpened());
    EXPECT_GE(frames, 59) << "the door takes its second to open";
    gear->Simulate(false);
    EXPECT_EQ(GearShot::Log().size(), 1u);
    EXPECT_EQ(door->GetDoorState(), game::Door2::CLOSING);
    gear->Simulate(false);
    EXPECT_EQ(GearShot::Log().size(), 1u) << "one launch for one opening";
}

TEST_F(GearTest, TheLaunchLeavesFromTheBarrelTowardTheAimOrTheCommandCentre)
{
    MovingHolder unit;
    unit.velocity = qlr::Vector3(7.0f, 0.0f, 0.0f);
    Gear* plain = MakeGear(972, &unit);
    ASSERT_NE(plain, nullptr);
    plain->SetOrigin(qlr::Vector3(100.0f, 0.0f, 0.0f));

    // No aim point: straight ahead, 32000 units along the forward axis.
    plain->FireGear();
    ASSERT_EQ(GearShot::Log().size(), 1u);
    const GearLaunch first = GearShot::Log()[0];
    EXPECT_EQ(first.row, 310);
    EXPECT_EQ(first.origin, qlr::Vector3(101.0f, 2.0f, 3.0f)) << "the barrel's offset, without the factor 32";
    EXPECT_EQ(first.endPoint, qlr::Vector3(101.0f + 32000.0f, 2.0f, 3.0f));
    EXPECT_EQ(first.direction, qlr::Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(first.extra, qlr::Vector3(7.0f, 0.0f, 0.0f)) << "the holder's velocity";
    EXPECT_FLOAT_EQ(first.damage, 1.0f);
    EXPECT_EQ(first.owner, unit.GetSerial());
    // At its aim point.
    plain->SetAimPoint(qlr::Vector3(10.0f, 20.0f, 30.0f), 4);
    plain->FireGear();
    EXPECT_EQ(GearShot::Log().back().endPoint, qlr::Vector3(10.0f, 20.0f, 30.0f));

    // The types 7408 and 13112 aim at the current command centre, or at
    // (0, 0, 160) without one, whatever the aim point.
    FakeHolder centre;
    centre.SetOrigin(qlr::Vector3(500.0f, -40.0f, 12.0f));
    for (int item : {973, 974}) {
        SCOPED_TRACE(item);
        Gear* hacker = MakeGear(item, &unit);
        ASSERT_NE(hacker, nullptr);
        hacker->SetAimPoint(qlr::Vector3(10.0f, 20.0f, 30.0f), 0);
        game.commandCenter = nullptr;
        hacker->FireGear();
        EXPECT_EQ(GearShot::Log().back().endPoint, qlr::Vector3(0.0f, 0.0f, 160.0f));
        game.commandCenter = &centre;
        hacker->FireGear();
        EXPECT_EQ(GearShot::Log().back().endPoint, qlr::Vector3(500.0f, -40.0f, 12.0f));
    }
    // A holder that is no interactive entity owns nothing it launches.
    GearShot::Log().clear();
    plain->SetOwner(nullptr);
    plain->FireGear();
    ASSERT_EQ(GearShot::Log().size(), 1u);
    EXPECT_EQ(GearShot::Log()[0].owner, 0u);
}

TEST_F(GearTest, TheGearAnswersWhetherItCanBeUsedAndIsUsedUp)
{
    struct Case {
        int item;
        bool canUseFull;
        bool canUseEmpty;
        bool usedUpEmpty;
        bool cargo;
    };
    const Case cases[] = {
        // Disposable: used up without charges.
        {970, true, true, true, false},
        {971, true, true, false, true},
        // Sort 5914 needs a charge; 5917 does not.
        {975, true, false, false, true},
        {976, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Gear* gear = MakeGear(c.item);
        ASSERT_NE(gear, nullptr);
        EXPECT_TRUE(gear->IsGear());
        EXPECT_EQ(gear->CanUse(), c.canUseFull);
        EXPECT_FALSE(gear->IsUsedUp());
        EXPECT_EQ(gear->RequiresCargo(), c.cargo);
        EXPECT_NE(gear->GetEquipmentTemplate(), nullptr);
        gear->SetAmmo(0);
        EXPECT_EQ(gear->CanUse(), c.canUseEmpty);
        EXPECT_EQ(gear->IsUsedUp(), c.usedUpEmpty);
        gear->AddAmmo(2);
        EXPECT_EQ(gear->GetAmmo(), 2);
    }
}

TEST_F(GearTest, ASavedGearReadBackWritesTheSameBytes)
{
    auto* door = dynamic_cast<game::Door2*>(MakeFromText("$ent Component {\n coords \"0 0 0\"\n}\n", "Door2"));
    ASSERT_NE(door, nullptr);
    Gear* gear = MakeGear(970, nullptr);
    ASSERT_NE(gear, nullptr);
    gear->SetOwnerPlayer(game.players[1].get());
    gear->SetTrigger(true, false, false);
    EXPECT_EQ(gear->GetAmmo(), 2);
    const std::vector<unsigned char> first = Write(*gear);
    Gear* copy = MakeGear(972, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(Read(*copy, first)) << LogText();
    EXPECT_EQ(copy->GetAmmo(), 2);
    EXPECT_EQ(copy->GetProjectileRow(), gear->GetProjectileRow());
    EXPECT_EQ(copy->GetEquipment(), gear->GetEquipment());
    EXPECT_EQ(Write(*copy), first);

    // A launcher with no charges left is hidden once read.
    gear->SetAmmo(0);
    gear->SetEditorFlag(true);
    const std::vector<unsigned char> spent = Write(*gear);
    ASSERT_TRUE(Read(*copy, spent));
    EXPECT_FALSE(copy->IsFlagSet(qlr::TFL_VISIBLE));

    // Cut short, the record is refused and the gear keeps its state.
    std::vector<unsigned char> cut(first.begin(), first.end() - 6);
    EXPECT_FALSE(Read(*copy, cut));
    EXPECT_EQ(copy->GetAmmo(), 0);
}

} // namespace
