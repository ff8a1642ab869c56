// The weapon's firing cycle at a fixed frame of 1/60 s: which frames shoot
// under a player's and the AI's trigger, SingleShot and Multishot weapons,
// the round a cycle takes, the announcements of a magazine running low and
// running out, heat and overheating, rearming, the ammunition modes, the
// cues the cycle plays, and the stream projectiles a barrel feeds. The
// shots are projectiles of a recording class that the tracer row spawns.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Bridge/GameEntityManager.h"
#include "ZeveDed/Impacts/ComponentPool.h"
#include "ZeveDed/Impacts/ImpactEffects.h"
#include "ZeveDed/Impacts/ImpactView.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Bridge/ProjectileClassOf.h"
#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "datalib/generated/TemplateRecords.h"
#include "impact_effects_bench.h"
#include "item_bench.h"
#include "standins/StandInImpactEffects.h"
#include "weapon_record.h"
#include "world/qlr_camera.h"
#include "support/identity.h"

using namespace item_test;
using game::Weapon;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// One operation a shot was given, with the frame it came in.
struct ShotEvent {
    std::string operation;
    int frame;
    unsigned projectile;
    qlr::Vector3 origin;
    qlr::Vector3 endPoint;
    float launcherSpeed;
    float damage;
    float amount;
};

// A projectile that logs what its weapon hands it. Whether it is a stream
// that stays with its barrel, whether it is still active and what it
// answers when stopped are the test's.
class FireShot : public game::Projectile {
public:
    FireShot(const qlr::Class* cls, const qlr::EntitySource* source) : Projectile(cls, source)
    {
        Made().emplace_back(this);
    }
    void Launch(const game::LaunchRecord& launch, const ProjectileImpactInfo* info) override
    {
        m_launchData.AssignLaunch(launch);
        m_info = info;
        Note("Launch", launch, 0.0f);
    }
    void AddShot(const game::LaunchRecord& launch) override { Note("AddShot", launch, 0.0f); }
    void AdvanceStream(game::GameEntity*, float amount) override { Note("AdvanceStream", m_launchData, amount); }
    bool Stop() override
    {
        Note("Stop", m_launchData, 0.0f);
        return stopAnswer;
    }
    bool IsContinuous() override { return continuous; }
    bool IsActive() override { return active; }

    static std::vector<ShotEvent>& Log()
    {
        static std::vector<ShotEvent> log;
        return log;
    }
    static std::vector<qlr::EntityRef>& Made()
    {
        static std::vector<qlr::EntityRef> made;
        return made;
    }
    static inline int frame = 0;
    static inline bool continuous = false;
    static inline bool active = true;
    static inline bool stopAnswer = true;

private:
    void Note(const char* operation, const game::LaunchRecord& launch, float amount)
    {
        Log().push_back({operation, frame, GetSerial(), launch.Origin, launch.EndPoint, launch.Extra.x,
                         launch.DamageValue, amount});
    }
};

using FireShotClass = ProjectileClassOf<FireShot, GameEntityClass>;

// The effect entities the impact manager makes, kept to be deleted.
std::vector<qlr::EntityRef>& MadeEffects()
{
    static std::vector<qlr::EntityRef> made;
    return made;
}
qlr::Entity* MakeKeptEffect(ImpactEntity kind)
{
    qlr::Entity* entity = MakeImpactEntity(kind);
    if (entity)
        MadeEffects().emplace_back(entity);
    return entity;
}

// A holder that notes its announcements and camera shakes, and whose
// carrier membership, weapon block and velocity the test sets.
class FiringHolder : public FakeHolder {
public:
    void Announce(int message) override { announced.push_back(message); }
    bool IsCarrierUnit() const override { return carrierUnit; }
    bool AreWeaponsBlocked() override { return blocked; }
    void ApplyShake(const CShakeTemplate* row, float strength) override
    {
        shakes.push_back(row ? row->ID : -1);
        shakeStrength = strength;
    }
    qlr::Vector3 GetVelocity() override { return velocity; }

    std::vector<int> announced;
    std::vector<int> shakes;
    float shakeStrength = 0.0f;
    bool carrierUnit = false;
    bool blocked = false;
    qlr::Vector3 velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
};

// Weapon rows: 85 one barrel, 86 SingleShot with one barrel, 87 three
// barrels at y = 0.1, 0.2 and 0.3 metres, 88 BurstIsSingle with a flash
// and the burst effect of Particles row 77. Weapon
// data: 66 FireRate 2 with 40 rounds, 10 in backup, low at 5; 67 the
// same at FireRate 10; 68 FireRate 2 heating up in 2 s, cooling in 4 s and
// overheated for 3 s; 69 three rounds, low at 1. Items 960 to 966 put them
// together (all on the tracer row 300 and the gun's sound set 50; 963 is
// Multishot, 965 and 966 rearm in one minute); the shake row 5.
std::map<std::string, Rows> FireRows()
{
    std::map<std::string, Rows> rows = ItemRows();
    rows["Shake"][5] = {};
    rows["Weapon"][85] = {{"Object", 95}};
    rows["Weapon"][86] = {{"Object", 95}, {"SingleShot", 1.0f}};
    rows["Weapon"][87] = {{"Object", 95}};
    rows["Weapon"][88] = {{"Object", 95}, {"BurstIsSingle", 1.0f}, {"Flash", 95}, {"FlashSize", 2.0f},
                          {"BurstEffect", 77}};
    rows["Particles"][77] = {};
    // 89 drops a shell (Component 96) from a barrel whose case starts 100
    // units ahead of the weapon; 90 the same 100 units behind it.
    rows["Component"][96] = {};
    rows["Weapon"][89] = {{"Object", 95}, {"DroppedShell", 96}};
    rows["Weapon"][90] = {{"Object", 95}, {"DroppedShell", 96}};
    rows["WeaponBarrel"][36] = {{"Weapon", 89}, {"ShellOX", 100.0f}, {"ShellVY", 5.0f}};
    rows["WeaponBarrel"][37] = {{"Weapon", 90}, {"ShellOX", -100.0f}, {"ShellVY", 5.0f}};
    rows["WeaponBarrel"][30] = {{"Weapon", 85}};
    rows["WeaponBarrel"][31] = {{"Weapon", 86}};
    rows["WeaponBarrel"][32] = {{"Weapon", 87}, {"Order", 0}, {"Y", 0.1f}};
    rows["WeaponBarrel"][33] = {{"Weapon", 87}, {"Order", 1}, {"Y", 0.2f}};
    rows["WeaponBarrel"][34] = {{"Weapon", 87}, {"Order", 2}, {"Y", 0.3f}};
    rows["WeaponBarrel"][35] = {{"Weapon", 88}};
    const Columns base = {{"Ammo", 40}, {"AmmoBox", 10}, {"AmmoLow", 5},       {"Range", 100.0f},
                      {"FireRate", 2.0f}, {"AimAngle", 10.0f}, {"Shake", 5}};
    rows["WeaponData"][66] = base;
    rows["WeaponData"][67] = base;
    rows["WeaponData"][67]["FireRate"] = 10.0f;
    rows["WeaponData"][68] = base;
    rows["WeaponData"][68]["WarmUp"] = 2.0f;
    rows["WeaponData"][68]["CoolDown"] = 4.0f;
    rows["WeaponData"][68]["OverHeatLength"] = 3.0f;
    rows["WeaponData"][69] = base;
    rows["WeaponData"][69]["Ammo"] = 3;
    rows["WeaponData"][69]["AmmoLow"] = 1;
    rows["SoundSet"][50] = {};
    const auto item = [](int weapon, int data) {
        return Columns{{"Weapon", float(weapon)}, {"WeaponData", float(data)}, {"Projectile", 300}, {"SoundSet", 50}};
    };
    rows["Item"][960] = item(85, 66);
    rows["Item"][961] = item(85, 67);
    rows["Item"][962] = item(86, 66);
    rows["Item"][963] = item(87, 66);
    rows["Item"][963]["Multishot"] = 1.0f;
    rows["Item"][964] = item(85, 68);
    rows["Item"][965] = item(85, 66);
    rows["Item"][965]["RearmTime"] = 1.0f;
    rows["Item"][966] = item(85, 69);
    rows["Item"][967] = item(88, 66);
    rows["Item"][968] = item(89, 66);
    rows["Item"][969] = item(90, 66);
    return rows;
}

Texts FireTexts()
{
    Texts texts = {{"Item", {{901, {{"Title", "Gun"}}}}}};
    texts["SoundSet"][50] = {{"SetName", "sets/gun.sset"}};
    return texts;
}

// A point straight ahead of a weapon at the origin, well within range.
const qlr::Vector3 kAhead(1000.0f, 0.0f, 0.0f);

class WeaponFireTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        if (HasFatalFailure())
            return;
        Store(FireRows(), FireTexts());
        auto* cls = new FireShotClass(context, "FireShot", FireShotClass::NATIVE_SIZE, nullptr);
        ASSERT_TRUE(context->AddClass(cls, 0));
        GetImpactManager()->Init(*store, nullptr);
        // The tracer row's shots are the recording class's.
        const ProjectileImpactInfo* tracer = GetImpactManager()->GetProjectileInfo(300);
        ASSERT_NE(tracer, nullptr);
        const_cast<ProjectileImpactInfo*>(tracer)->scriptClass = cls;
        sounds = new impact_bench::RecordingSounds();
        sounds->SetCurrent();
        fsfix::Write(folder.File("data/sounds/gun.xml"),
                     "<definitions><setdef name=\"gun\"><sound id=\"start\"/><sound id=\"burst\"/>"
                     "<sound id=\"stop\"/><sound id=\"cool\"/></setdef></definitions>");
        ASSERT_TRUE(sounds->LoadSoundsetDefinitions("sounds/gun.xml"));
        sounds->MakeShaders({"gun_start", "gun_burst", "gun_stop", "gun_cool"});
        fsfix::Write(folder.File("data/sets/gun.sset"),
                     "<soundset def=\"gun\"><sound id=\"start\" shader=\"gun_start\"/>"
                     "<sound id=\"burst\" shader=\"gun_burst\"/><sound id=\"stop\" shader=\"gun_stop\"/>"
                     "<sound id=\"cool\" shader=\"gun_cool\"/></soundset>");
        FireShot::Log().clear();
        FireShot::frame = 0;
        FireShot::continuous = false;
        FireShot::active = true;
        FireShot::stopAnswer = true;
        SetRandomSeed(150);
        world->UpdateTimer(kFrame, clock);
    }
    void TearDown() override
    {
        for (qlr::EntityRef& effect : MadeEffects())
            if (qlr::Entity* entity = effect.Get(); entity && !entity->IsDeleted())
                entity->Delete();
        MadeEffects().clear();
        for (qlr::EntityRef& shot : FireShot::Made())
            if (qlr::Entity* entity = shot.Get(); entity && !entity->IsDeleted())
                entity->Delete();
        FireShot::Made().clear();
        DeleteParts();
        delete sounds;
        ItemTest::TearDown();
    }

    // A weapon of the Item row on mount 70 held by the holder, active,
    // full, at the origin facing +x with its muzzle up to date.
    Weapon* Armed(int item)
    {
        Weapon* weapon = MakeWeapon(item, &holder);
        if (!weapon)
            return nullptr;
        weapon->SetActive(true);
        weapon->SetAmmoMode(false, true);
        weapon->UpdateMuzzle();
        return weapon;
    }
    // One frame of the holder: the clock moves on 1/60 s, the weapon is
    // simulated and its barrels animated.
    void Frame(Weapon& weapon)
    {
        ++frame;
        FireShot::frame = frame;
        clock += kFrame * 1000.0;
        world->UpdateTimer(kFrame, clock);
        weapon.Simulate(true);
        weapon.AnimateBarrels();
    }
    // The frames in which projectiles were launched (one entry per shot).
    static std::vector<int> ShotFrames()
    {
        std::vector<int> frames;
        for (const ShotEvent& e : FireShot::Log())
            if (e.operation == "Launch" || e.operation == "AddShot")
                frames.push_back(e.frame);
        return frames;
    }
    int Played(const char* shader) const
    {
        int count = 0;
        for (const impact_bench::Played& p : sounds->plays)
            count += p.shader == shader ? 1 : 0;
        return count;
    }

    FiringHolder holder;
    impact_bench::RecordingSounds* sounds = nullptr;
    double clock = 1000.0;
    int frame = 0;
};

TEST_F(WeaponFireTest, TheFramesThatShootUnderEachTrigger)
{
    using Action = std::function<void(Weapon&, int frame)>;
    // The AI holds the trigger on a target straight ahead.
    const Action aiHolds = [](Weapon& w, int f) {
        if (f == 1) {
            w.SetTarget(nullptr, kAhead);
            w.SetTrigger(true, true, false);
        }
    };
    struct Case {
        const char* name;
        int item;
        int frames;
        Action action;
        std::vector<int> shots;
        int ammoLeft;
    };
    const Case cases[] = {
        {"a single press of a player fires one cycle", 960, 120,
         [](Weapon& w, int f) {
             if (f == 1)
                 w.SetTrigger(true, false, true);
         },
         {1}, 39},
        {"a player holding the trigger fires once; pressed again after the cycle, again", 960, 120,
         [](Weapon& w, int f) {
             if (f == 1 || f == 50)
                 w.SetTrigger(true, false, true);
             if (f == 40)
                 w.SetTrigger(false, false, true);
         },
         {1, 50}, 38},
        {"the AI's trigger at FireRate 2: every 30 frames", 960, 120, aiHolds, {1, 31, 61, 91}, 36},
        {"the AI's trigger at FireRate 10: every 6 frames", 961, 36, aiHolds, {1, 7, 13, 19, 25, 31}, 34},
        {"a SingleShot weapon held by a player fires every cycle", 962, 61,
         [](Weapon& w, int f) {
             if (f == 1)
                 w.SetTrigger(true, false, false);
         },
         {1, 31, 61}, 37},
        {"a SingleShot weapon released mid-cycle ends the cycle and fires no more", 962, 120,
         [](Weapon& w, int f) {
             if (f == 1)
                 w.SetTrigger(true, false, false);
             if (f == 10)
                 w.SetTrigger(false, false, false);
         },
         {1}, 39},
        {"the AI's trigger without a target point never fires", 960, 60,
         [](Weapon& w, int f) {
             if (f == 1)
                 w.SetTrigger(true, true, false);
         },
         {}, 40},
        {"three barrels of a Multishot weapon fire together for one round", 963, 30, aiHolds, {1, 1, 1}, 39},
        {"a magazine of three rounds runs out", 966, 120, aiHolds, {1, 31, 61}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FireShot::Log().clear();
        frame = 0;
        Weapon* weapon = Armed(c.item);
        ASSERT_NE(weapon, nullptr) << LogText();
        for (int f = 1; f <= c.frames; ++f) {
            c.action(*weapon, f);
            Frame(*weapon);
        }
        EXPECT_EQ(ShotFrames(), c.shots);
        EXPECT_EQ(weapon->GetAmmo(), c.ammoLeft);
    }
}

TEST_F(WeaponFireTest, AShotLeavesTheCurrentBarrelWithTheLaunchRecordAndTheNextBarrelFiresNext)
{
    Weapon* weapon = Armed(963);
    ASSERT_NE(weapon, nullptr) << LogText();
    holder.velocity = qlr::Vector3(10.0f, 5.0f, 0.0f);
    weapon->SetTarget(nullptr, kAhead);
    weapon->SetTrigger(true, true, false);
    Frame(*weapon);
    const std::vector<ShotEvent>& log = FireShot::Log();
    ASSERT_EQ(log.size(), 3u);
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        // Barrels at y = 3.2, 6.4 and 9.6 world units, in their order.
        EXPECT_NEAR(log[i].origin.y, 3.2f * float(i + 1), 1e-4f);
        // The holder's speed along the shot (all but along +x), the
        // mount's DamageMod.
        EXPECT_NEAR(log[i].launcherSpeed, 10.0f, 0.01f);
        EXPECT_FLOAT_EQ(log[i].damage, 1.5f);
    }
    EXPECT_EQ(weapon->GetBarrelIndex(), 0u);
    // Each barrel recoils; the holder shakes with the data's row once per
    // shot.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_GT(weapon->GetBarrel(i).recoil, 0.0f);
    EXPECT_EQ(holder.shakes, (std::vector<int>{5, 5, 5}));
    EXPECT_FLOAT_EQ(holder.shakeStrength, 1.0f);
    // The shots are the holder's, fired by the weapon.
    for (qlr::EntityRef& made : FireShot::Made()) {
        auto* shot = dynamic_cast<FireShot*>(made.Get());
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(identity::SerialOf(shot->GetOwner()), identity::SerialOf(&holder));
        EXPECT_EQ(identity::SerialOf(shot->GetWeapon()), identity::SerialOf(weapon));
    }
}

TEST_F(WeaponFireTest, ABlockedHolderOrAnInactiveWeaponDoesNotFire)
{
    struct Case {
        const char* name;
        bool blocked;
        bool active;
    };
    const Case cases[] = {{"the holder blocks its weapons", true, true}, {"the weapon is not active", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FireShot::Log().clear();
        Weapon* weapon = Armed(960);
        ASSERT_NE(weapon, nullptr);
        holder.blocked = c.blocked;
        weapon->SetTarget(nullptr, kAhead);
        weapon->SetTrigger(true, true, false);
        weapon->SetActive(c.active);
        for (int f = 0; f < 40; ++f)
            Frame(*weapon);
        EXPECT_TRUE(ShotFrames().empty());
        EXPECT_EQ(weapon->GetAmmo(), 40);
        holder.blocked = false;
    }
}

TEST_F(WeaponFireTest, AMagazineRunningLowAndRunningOutIsAnnounced)
{
    struct Case {
        const char* name;
        bool carrierUnit;
        std::vector<std::string> events;
    };
    const Case cases[] = {{"a unit of no carrier", false, {}}, {"a carrier unit", true, {"lowammo"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        holder.announced.clear();
        game.carrierEvents.clear();
        holder.carrierUnit = c.carrierUnit;
        Weapon* weapon = Armed(966);
        ASSERT_NE(weapon, nullptr);
        weapon->SetTarget(nullptr, kAhead);
        weapon->SetTrigger(true, true, false);
        std::vector<std::vector<int>> afterShot;
        for (int f = 1; f <= 90; ++f) {
            Frame(*weapon);
            if (f == 1 || f == 31 || f == 61)
                afterShot.push_back(holder.announced);
        }
        // 3 -> 2 says nothing, 2 -> 1 reaches the low mark (26), 1 -> 0 is
        // the last round (28, and no second 26).
        EXPECT_EQ(afterShot, (std::vector<std::vector<int>>{{}, {26}, {26, 28}}));
        EXPECT_EQ(game.carrierEvents, c.events);
        // Empty, the trigger is refused.
        EXPECT_FALSE(weapon->HasState(Weapon::WEAPON_TRIGGER));
        weapon->SetTrigger(true, true, false);
        EXPECT_FALSE(weapon->HasState(Weapon::WEAPON_TRIGGER));
        // A round given back fires again.
        weapon->AddAmmo(1);
        weapon->SetTrigger(true, true, false);
        FireShot::Log().clear();
        for (int f = 0; f < 31; ++f)
            Frame(*weapon);
        EXPECT_EQ(ShotFrames().size(), 1u);
    }
}

TEST_F(WeaponFireTest, TheCuesOfACycle)
{
    // A player's press: "start" and the "burst" loop with the shot; the
    // loop stops with the cycle, which ended before its "stop" could play.
    Weapon* weapon = Armed(960);
    ASSERT_NE(weapon, nullptr);
    weapon->SetTrigger(true, false, true);
    Frame(*weapon);
    EXPECT_EQ(Played("gun_start"), 1);
    EXPECT_EQ(Played("gun_burst"), 1);
    EXPECT_TRUE(weapon->IsBurstPlaying());
    for (int f = 0; f < 40; ++f)
        Frame(*weapon);
    EXPECT_FALSE(weapon->IsBurstPlaying());
    EXPECT_EQ(Played("gun_stop"), 0);
    EXPECT_EQ(weapon->GetCycle(), 0.0f);

    // A player's release mid-cycle plays "stop" at once.
    weapon->SetTrigger(false, false, true);
    weapon->SetTrigger(true, false, true);
    for (int f = 0; f < 10; ++f)
        Frame(*weapon);
    weapon->SetTrigger(false, false, true);
    EXPECT_EQ(Played("gun_stop"), 1);
    EXPECT_EQ(weapon->GetCycle(), 0.0f);
    EXPECT_FALSE(weapon->IsBurstPlaying());

    // A SingleShot weapon released mid-cycle plays "stop" when the cycle
    // ends, not before.
    Weapon* single = Armed(962);
    ASSERT_NE(single, nullptr);
    single->SetTrigger(true, false, false);
    for (int f = 0; f < 10; ++f)
        Frame(*single);
    single->SetTrigger(false, false, false);
    EXPECT_EQ(Played("gun_stop"), 1);
    int stoppedAt = -1;
    for (int f = 11; f <= 40 && stoppedAt < 0; ++f) {
        Frame(*single);
        if (Played("gun_stop") == 2)
            stoppedAt = f;
    }
    EXPECT_EQ(stoppedAt, 30);
    EXPECT_EQ(single->GetCycle(), Weapon::CYCLE_DUE);
    EXPECT_FALSE(single->HasState(Weapon::WEAPON_FIRING));
}

TEST_F(WeaponFireTest, AWeaponFiredOnOverheatsCoolsAndCoolsDown)
{
    Weapon* weapon = Armed(964);
    ASSERT_NE(weapon, nullptr);
    weapon->SetTarget(nullptr, kAhead);
    weapon->SetTrigger(true, true, false);
    int overheatAt = -1;
    for (int f = 1; f <= 200 && overheatAt < 0; ++f) {
        Frame(*weapon);
        if (weapon->GetOverheatTimer() > 0.0f)
            overheatAt = f;
    }
    // Heating at 1/2 a second: full after 2 s (the 120th frame, give or
    // take the rounding of 120 steps).
    EXPECT_GE(overheatAt, 119);
    EXPECT_LE(overheatAt, 121);
    EXPECT_EQ(Played("gun_cool"), 1);
    EXPECT_FLOAT_EQ(weapon->GetHeat(), 1.0f);
    // Blocked for OverHeatLength (3 s), then the AI's weapon starts cold
    // and fires again.
    FireShot::Log().clear();
    int firstShot = -1;
    for (int f = overheatAt + 1; f <= overheatAt + 240 && firstShot < 0; ++f) {
        Frame(*weapon);
        if (!ShotFrames().empty())
            firstShot = f;
    }
    EXPECT_GE(firstShot - overheatAt, 180);
    EXPECT_LE(firstShot - overheatAt, 182);
    EXPECT_LT(weapon->GetHeat(), 0.05f);

    // A player's weapon keeps its heat through the overheat and cools from
    // full in 4 s once the trigger is let go.
    Weapon* player = Armed(964);
    ASSERT_NE(player, nullptr);
    WeaponRecord hot;
    hot.heat = 0.995f;
    hot.ammo = 40;
    hot.barrelCount = 1;
    hot.recoils = {0.0f};
    ASSERT_TRUE(hot.LoadInto(*player)) << LogText();
    player->SetTrigger(true, false, false);
    Frame(*player);
    player->SetTrigger(false, false, false);
    ASSERT_GT(player->GetOverheatTimer(), 0.0f);
    int cooledAt = -1;
    int overheatEnded = -1;
    for (int f = 1; f <= 600 && cooledAt < 0; ++f) {
        Frame(*player);
        if (overheatEnded < 0 && player->GetOverheatTimer() == 0.0f)
            overheatEnded = f;
        if (player->GetHeat() == 0.0f)
            cooledAt = f;
    }
    EXPECT_GE(overheatEnded, 179);
    EXPECT_LE(overheatEnded, 181);
    EXPECT_GE(cooledAt - overheatEnded, 239);
    EXPECT_LE(cooledAt - overheatEnded, 241);
}

TEST_F(WeaponFireTest, RearmingFillsTheMagazineOverTheRearmTime)
{
    struct Case {
        const char* name;
        bool backup;
        int capacity;
        // Steps of 1/60 s: RearmTime 1 is 60 s, 3600 steps; with backup the
        // rate is 40 / 50 of it, 4500 steps.
        int steps;
    };
    const Case cases[] = {{"the magazine alone", false, 40, 3600}, {"with the backup", true, 50, 4500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Weapon* weapon = Armed(965);
        ASSERT_NE(weapon, nullptr);
        weapon->SetAmmoMode(c.backup, false);
        weapon->SetAmmo(0);
        EXPECT_EQ(weapon->GetAmmoCapacity(), c.capacity);
        int full = -1;
        int halfway = -1;
        for (int step = 1; step <= 6000 && full < 0; ++step) {
            weapon->Rearm(float(kFrame));
            if (halfway < 0 && weapon->GetAmmo() >= c.capacity / 2)
                halfway = step;
            if (weapon->IsAmmoFull())
                full = step;
        }
        EXPECT_GE(full, c.steps - 1);
        EXPECT_LE(full, c.steps + 1);
        EXPECT_NEAR(halfway, c.steps / 2, 2);
        EXPECT_EQ(weapon->GetAmmo(), c.capacity);
        EXPECT_EQ(weapon->GetRearmProgress(), 0.0f);
    }
    // Without a RearmTime nothing comes back.
    Weapon* slow = Armed(960);
    ASSERT_NE(slow, nullptr);
    slow->SetAmmo(0);
    for (int step = 0; step < 100; ++step)
        slow->Rearm(float(kFrame));
    EXPECT_EQ(slow->GetAmmo(), 0);
}

TEST_F(WeaponFireTest, TheAmmunitionModes)
{
    struct Case {
        const char* name;
        int ammo;
        bool backup, fill;
        int capacity, ammoAfter;
    };
    const Case cases[] = {
        {"without backup, not filled: cut to the magazine", 45, false, false, 40, 40},
        {"without backup, fewer rounds stay", 12, false, false, 40, 12},
        {"with backup, not filled: the rounds stay", 45, true, false, 50, 45},
        {"with backup, filled", 3, true, true, 50, 50},
        {"without backup, filled", 3, false, true, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Weapon* weapon = Armed(960);
        ASSERT_NE(weapon, nullptr);
        weapon->SetAmmo(c.ammo);
        weapon->SetAmmoMode(c.backup, c.fill);
        EXPECT_EQ(weapon->GetAmmoCapacity(), c.capacity);
        EXPECT_EQ(weapon->GetAmmo(), c.ammoAfter);
        EXPECT_EQ(weapon->HasState(Weapon::WEAPON_BACKUP_AMMO), c.backup);
    }
    // Mid-rearm, the progress follows the new capacity.
    Weapon* rearming = Armed(965);
    ASSERT_NE(rearming, nullptr);
    rearming->SetAmmo(10);
    rearming->Rearm(float(kFrame));
    ASSERT_GT(rearming->GetRearmProgress(), 0.0f);
    rearming->SetAmmoMode(true, false);
    EXPECT_FLOAT_EQ(rearming->GetRearmProgress(), 10.0f / 50.0f);
    // A weapon whose data holds no rounds (item 903) ends with a capacity
    // of 0: its progress is 0, not a division by zero.
    Weapon* empty = MakeWeapon(903, &holder);
    ASSERT_NE(empty, nullptr);
    WeaponRecord midway;
    midway.rearmProgress = 0.5f;
    ASSERT_TRUE(midway.LoadInto(*empty)) << LogText();
    empty->SetAmmoMode(false, false);
    EXPECT_EQ(empty->GetAmmoCapacity(), 0);
    EXPECT_EQ(empty->GetAmmo(), 0);
    EXPECT_EQ(empty->GetRearmProgress(), 0.0f);
    // Rearming it does nothing.
    empty->Rearm(float(kFrame));
    EXPECT_EQ(empty->GetAmmo(), 0);
    EXPECT_EQ(empty->GetRearmProgress(), 0.0f);
}

TEST_F(WeaponFireTest, AStreamStaysWithItsBarrelAndTakesTheNextShots)
{
    FireShot::continuous = true;
    Weapon* weapon = Armed(960);
    ASSERT_NE(weapon, nullptr);
    weapon->SetTarget(nullptr, kAhead);
    weapon->SetTrigger(true, true, false);
    for (int f = 0; f < 61; ++f)
        Frame(*weapon);
    std::vector<std::string> operations;
    std::vector<unsigned> projectiles;
    for (const ShotEvent& e : FireShot::Log()) {
        if (e.operation == "AdvanceStream") {
            // Fed the weapon's step: 1/60 s at FireRate 2.
            EXPECT_FLOAT_EQ(e.amount, float(kFrame) * 2.0f);
            continue;
        }
        operations.push_back(e.operation);
        projectiles.push_back(e.projectile);
    }
    // One projectile: launched by the first shot, which it takes as well
    // (its spawn only sets it up), and fed the next two.
    EXPECT_EQ(operations, (std::vector<std::string>{"Launch", "AddShot", "AddShot", "AddShot"}));
    EXPECT_EQ(FireShot::Made().size(), 1u);
    EXPECT_EQ(projectiles, std::vector<unsigned>(4, projectiles.front()));
    EXPECT_TRUE(weapon->HasState(Weapon::WEAPON_STREAMING));
    EXPECT_NE(weapon->GetBarrel(0).stream.Get(), nullptr);

    // No longer active: streaming ends.
    FireShot::active = false;
    Frame(*weapon);
    EXPECT_FALSE(weapon->HasState(Weapon::WEAPON_STREAMING));

    // Stopped, a stream that answers it has ended is let go of and deleted;
    // one that goes on stays.
    FireShot::stopAnswer = true;
    weapon->StopFiring(false);
    ASSERT_NE(weapon->GetBarrel(0).stream.Get(), nullptr);
    FireShot::stopAnswer = false;
    weapon->StopFiring(false);
    EXPECT_EQ(weapon->GetBarrel(0).stream.Get(), nullptr);
    qlr::Entity* gone = FireShot::Made().front().Get();
    EXPECT_TRUE(!gone || gone->IsDeleted());
}

TEST_F(WeaponFireTest, ABurstIsSingleWeaponShowsItsFlashWithEachShotAndHidesItWhenItStops)
{
    FireShot::continuous = true;
    Weapon* weapon = Armed(967);
    ASSERT_NE(weapon, nullptr);
    weapon->SetTrigger(true, false, true);
    Frame(*weapon);
    // Its own projectile for every shot, never a stream.
    EXPECT_EQ(weapon->GetBarrel(0).stream.Get(), nullptr);
    auto* flash = dynamic_cast<game::GameEntity*>(weapon->GetBarrel(0).flash.Get());
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->IsFlagSet(qlr::TFL_VISIBLE));
    // The player's cycle ends: the flash is hidden; the next press shows
    // the same flash again.
    for (int f = 0; f < 30; ++f)
        Frame(*weapon);
    EXPECT_FALSE(flash->IsFlagSet(qlr::TFL_VISIBLE));
    weapon->SetTrigger(false, false, true);
    weapon->SetTrigger(true, false, true);
    Frame(*weapon);
    EXPECT_EQ(weapon->GetBarrel(0).flash.Get(), flash);
    EXPECT_TRUE(flash->IsFlagSet(qlr::TFL_VISIBLE));
    EXPECT_EQ(FireShot::Made().size(), 2u);
}

TEST_F(WeaponFireTest, EachShotStartsTheBurstEffectAtTheMuzzleForItsFirstEmissionOnly)
{
    gamestandins::StandInImpactEffects effects;
    ImpactEffects* previous = ImpactEffects::Get();
    ImpactEffects::Choose(&effects);
    GameParts parts = GetGameParts();
    parts.createImpactEntity = MakeKeptEffect;
    SetGameParts(parts);
    Weapon* weapon = Armed(967);
    ASSERT_NE(weapon, nullptr);
    weapon->SetTrigger(true, false, true);
    Frame(*weapon);
    ASSERT_EQ(MadeEffects().size(), 1u);
    qlr::Entity* burst = MadeEffects().front().Get();
    ASSERT_NE(burst, nullptr);
    ASSERT_EQ(effects.effects.count(burst->GetSerial()), 1u);
    const gamestandins::StandInImpactEffects::Effect& played = effects.effects[burst->GetSerial()];
    EXPECT_EQ(played.particle, 77);
    EXPECT_TRUE(played.playing);
    // Stopped at once: only what it emitted first shows.
    EXPECT_FALSE(played.repeat);
    EXPECT_TRUE(burst->IsFlagSet(0x8000));
    EXPECT_FLOAT_EQ(played.placement.m[3].x, weapon->GetMuzzlePoint().x);
    EXPECT_FLOAT_EQ(played.placement.m[3].z, weapon->GetMuzzlePoint().z);
    // The next shot starts another.
    weapon->SetTrigger(false, false, true);
    weapon->SetTrigger(true, false, true);
    Frame(*weapon);
    EXPECT_EQ(MadeEffects().size(), 2u);
    ImpactEffects::Choose(previous);
}

// The player's camera at the origin looking along +x.
class AheadView : public ImpactView {
public:
    AheadView()
    {
        camera.m_Type = qlr::PROJ_PERSPECTIVE;
        camera.m_fFOV = 60.0f;
        camera.m_fNearPlane = 1.0f;
        camera.m_fFarPlane = 10000.0f;
        camera.UpdateViewMatrix();
    }
    bool GetViewCamera(qlr::CameraParams& out) const override
    {
        out = camera;
        return true;
    }
    bool GetControlledPosition(qlr::Vector3& out) const override
    {
        out = qlr::Vector3(0.0f, 0.0f, 0.0f);
        return true;
    }
    qlr::CameraParams camera;
};

TEST_F(WeaponFireTest, AShellCaseLeavesItsRingOnlyWhereThePlayerSeesIt)
{
    GameParts parts = GetGameParts();
    parts.createImpactEntity = MakeKeptEffect;
    SetGameParts(parts);
    AheadView view;
    ImpactManager& impacts = *GetImpactManager();
    impacts.SetView(&view);
    world->SetCurrent();
    impacts.CreateWorldPools();
    struct Case {
        const char* name;
        int item;
        float offset;
        bool placed;
    };
    const Case cases[] = {{"a case ahead of the camera", 968, 100.0f, true},
                          {"a case behind it", 969, -100.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Weapon* weapon = Armed(c.item);
        ASSERT_NE(weapon, nullptr);
        weapon->SetTrigger(true, false, true);
        Frame(*weapon);
        ASSERT_EQ(ShotFrames().size(), 1u);
        FireShot::Log().clear();
        ComponentPool* ring = impacts.FindShellRing(96);
        ASSERT_NE(ring, nullptr);
        // The case takes the ring's part at the offset, in the weapon's
        // frame, unscaled.
        int atOffset = 0;
        for (qlr::uint i = 0; i < ring->m_entities.Count(); ++i) {
            const qlr::Vector3 at = ring->m_entities[i]->GetOrigin();
            atOffset += std::fabs(at.x - c.offset) < 1e-3f && std::fabs(at.y) < 1e-3f ? 1 : 0;
        }
        EXPECT_EQ(atOffset, c.placed ? 1 : 0);
    }
    impacts.SetView(nullptr);
    impacts.ReleaseWorldPools();
}

TEST_F(WeaponFireTest, TheAIRecordCountsTheShotsAndTheMagazine)
{
    FakeAIObject ai;
    Weapon* weapon = Armed(961);
    ASSERT_NE(weapon, nullptr);
    weapon->CreateAIData(&ai);
    AIWeapon* record = RecordOf(*weapon);
    ASSERT_NE(record, nullptr);
    weapon->SetTarget(nullptr, kAhead);
    weapon->SetTrigger(true, true, false);
    // The record's cadence (100 ms at FireRate 10) keeps the weapon from
    // firing between its shots: the AI's game time moves 1/60 s a frame.
    for (int f = 1; f <= 60; ++f) {
        records.gameTime = float(f) * 1000.0f / 60.0f;
        Frame(*weapon);
    }
    const int shots = int(ShotFrames().size());
    EXPECT_GE(shots, 9);
    EXPECT_LE(shots, 10);
    EXPECT_EQ(record->GetRemainingMagazineAmmo(), weapon->GetAmmo());
    EXPECT_EQ(weapon->GetAmmo(), 40 - shots);
    EXPECT_FLOAT_EQ(record->GetLastShotTime(), float(ShotFrames().back()) * 1000.0f / 60.0f);
}

TEST_F(WeaponFireTest, GoingInactiveStopsTheCycleAndStopSoundsEndsTheBurst)
{
    Weapon* weapon = Armed(960);
    ASSERT_NE(weapon, nullptr);
    weapon->SetTarget(nullptr, kAhead);
    weapon->SetTrigger(true, true, false);
    Frame(*weapon);
    ASSERT_TRUE(weapon->IsBurstPlaying());
    weapon->StopSounds();
    EXPECT_FALSE(weapon->IsBurstPlaying());
    EXPECT_GE(sounds->endedBySource, 1);
    weapon->SetAimAngles(20.0f, 5.0f);
    weapon->SetActive(false);
    EXPECT_FALSE(weapon->HasState(Weapon::WEAPON_TRIGGER | Weapon::WEAPON_FIRING));
    EXPECT_EQ(weapon->GetCycle(), 0.0f);
    EXPECT_EQ(weapon->GetYaw(), 0.0f);
    // Inactive, it refuses the trigger.
    weapon->SetTrigger(true, true, false);
    EXPECT_FALSE(weapon->HasState(Weapon::WEAPON_TRIGGER));
    // Reset leaves a firing weapon idle.
    weapon->SetActive(true);
    weapon->SetTrigger(true, true, false);
    weapon->Reset();
    EXPECT_EQ(weapon->GetCycle(), 0.0f);
    EXPECT_FALSE(weapon->HasState(Weapon::WEAPON_TRIGGER | Weapon::WEAPON_FIRING));
}

} // namespace
