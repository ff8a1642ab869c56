// The unit's data and lifecycle: the boost gauge, the damage step's alpha,
// the armour and its variant, the orders and how they reach the handler,
// the save record and the network update.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AILib/UnitAI/UnitAction.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"
#include "ZeveDed/Control/FollowTask.h"
#include "ZeveDed/Entities/Actions/AttackAction.h"
#include "ZeveDed/Entities/Actions/TurnAction.h"
#include "ZeveDed/Entities/Parts/Activator.h"
#include "ZeveDed/Entities/Parts/ActivatorPart.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "materials/material_identity.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshobject.h"
#include "net/net_packet.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptcontext.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsetdef.h"
#include "sound/sound_fixture.h"
#include "support/identity.h"
#include "support/memory_save.h"
#include "unit_bench.h"

using namespace unit_test;

namespace {

class UnitDataTest : public UnitTest {};

TEST_F(UnitDataTest, TheBoostRunsItsDepletionThenRechargesAndAUnitWithoutStyleIgnoresIt)
{
    // Without a style the timers stay where they are.
    qlr::BaseWorld::MakeCurrent(nullptr);
    auto bare = std::make_unique<BenchUnit>();
    world->SetCurrent();
    Tick(0.1f);
    bare->Forsage(true);
    EXPECT_EQ(bare->GetForsageTime(), 0.0f);
    EXPECT_EQ(bare->GetForsageCooldown(), 0.0f);
    EXPECT_EQ(bare->GetForsageGauge(), 0.0f);

    // Steps of 1/16 s: the boost lasts 32 of them, the recharge 64.
    auto unit = MakeUnit();
    Tick(0.0625f);
    unit->Forsage(true);
    EXPECT_FLOAT_EQ(unit->GetForsageTime(), 2.0f);
    EXPECT_FLOAT_EQ(unit->GetForsageCooldown(), 4.0f);
    EXPECT_FLOAT_EQ(unit->GetForsageGauge(), 1.0f) << "a full boost";
    // The cooldown waits while the boost runs; the step that ends the
    // boost starts the recharge, and a request during it starts nothing.
    for (int i = 0; i < 31; ++i)
        unit->Forsage(true);
    EXPECT_FLOAT_EQ(unit->GetForsageTime(), 0.0625f);
    EXPECT_FLOAT_EQ(unit->GetForsageCooldown(), 4.0f);
    unit->Forsage(true);
    EXPECT_EQ(unit->GetForsageTime(), 0.0f);
    EXPECT_FLOAT_EQ(unit->GetForsageCooldown(), 3.9375f);
    unit->Forsage(true);
    EXPECT_EQ(unit->GetForsageTime(), 0.0f) << "no boost while recharging";
    EXPECT_FLOAT_EQ(unit->GetForsageGauge(), 1.0f - 3.875f / 4.0f);
    for (int i = 0; i < 62; ++i)
        unit->Forsage(false);
    EXPECT_FLOAT_EQ(unit->GetForsageGauge(), 1.0f);
    unit->Forsage(true);
    EXPECT_FLOAT_EQ(unit->GetForsageTime(), 2.0f) << "a new boost once recharged";
    // A unit class that cannot boost reads an empty gauge.
    unit->canForsage = false;
    EXPECT_EQ(unit->GetForsageGauge(), 0.0f);
}

TEST(UnitSpeedCurve, TheDriveFallsToNothingAtTopSpeedAndATopSpeedOfNothingGivesNoNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float a, v, vmax, k, expect;
    } cases[] = {
        {10.0f, 0.0f, 100.0f, 2.0f, 10.0f},  {10.0f, 50.0f, 100.0f, 1.0f, 5.0f}, {10.0f, -50.0f, 100.0f, 2.0f, 7.5f},
        {10.0f, 100.0f, 100.0f, 2.0f, 0.0f}, {10.0f, 150.0f, 100.0f, 2.0f, 0.0f}, {10.0f, 0.0f, 0.0f, 2.0f, 0.0f},
        {10.0f, 0.0f, -5.0f, 2.0f, 0.0f},    {10.0f, 0.0f, inf, 2.0f, 0.0f},      {10.0f, inf, 100.0f, 2.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const float limited = game::Unit::LimitBySpeedCurve(c.a, c.v, c.vmax, c.k);
        EXPECT_TRUE(std::isfinite(limited)) << c.v << " " << c.vmax;
        EXPECT_NEAR(limited, c.expect, 1e-5f) << c.v << " " << c.vmax;
    }
}

TEST_F(UnitDataTest, TheInstanceAlphaStepsByQuartersOfLostHealth)
{
    auto unit = MakeUnit();
    const struct {
        float health;
        float alpha;
    } cases[] = {{1.0f, 1.0f},           {0.76f, 1.0f},           {0.75f, 192.0f / 255.0f}, {0.51f, 192.0f / 255.0f},
                 {0.5f, 128.0f / 255.0f}, {0.26f, 128.0f / 255.0f}, {0.25f, 64.0f / 255.0f},  {0.0f, 64.0f / 255.0f}};
    for (const auto& c : cases) {
        unit->SetHealth(c.health);
        EXPECT_FLOAT_EQ(unit->GetInstanceAlpha(), c.alpha) << c.health;
    }
}

TEST_F(UnitDataTest, ArmourTakesItsVariantFromItsSortAndAddsItsHealth)
{
    auto unit = MakeUnit();
    EXPECT_EQ(unit->GetArmourRow(), nullptr);
    const float base = unit->GetAbsHealth();
    const struct {
        int item;
        int variant;
    } cases[] = {{601, 1}, {602, 2}, {603, 0}};
    for (const auto& c : cases) {
        unit->SetArmourRow(nullptr);
        unit->SetArmour(c.item);
        ASSERT_NE(unit->GetArmourRow(), nullptr) << c.item;
        EXPECT_EQ(unit->GetArmour(), c.item);
        EXPECT_EQ(unit->GetArmourVariant(), c.variant) << c.item;
        EXPECT_FLOAT_EQ(unit->GetAbsHealth(), base + 25.0f) << "the equipment's health adds to the maximum";
    }
    // A row of the variant worn changes nothing.
    unit->SetArmour(601);
    const CItemTemplate* worn = unit->GetArmourRow();
    ASSERT_NE(worn, nullptr);
    const int wornId = worn->ID;
    unit->SetArmour(601);
    ASSERT_NE(unit->GetArmourRow(), nullptr);
    EXPECT_EQ(unit->GetArmourRow()->ID, wornId);
    // An id the list lacks is no armour.
    unit->SetArmour(9999);
    EXPECT_EQ(unit->GetArmourRow(), nullptr);
    EXPECT_FLOAT_EQ(unit->GetAbsHealth(), base);
}

// A model the preloaded resources hand out.
class ArmourModel : public qlr::VObject {
public:
    ArmourModel() { SetBoundingBox(qlr::AAB(-16.0f, -16.0f, 0.0f, 16.0f, 16.0f, 32.0f), 24.0f); }
};

// A service pad made outside the world, with its service flags.
std::unique_ptr<game::Activator> MakePad(std::uint32_t flags, qlr::BaseWorld* world)
{
    qlr::BaseWorld::MakeCurrent(nullptr);
    auto pad = std::make_unique<game::Activator>(nullptr, nullptr);
    world->SetCurrent();
    pad->SetUseFlags(flags);
    return pad;
}

TEST_F(UnitDataTest, AnActivatorServesItsBoundUnitByItsFlags)
{
    auto unit = MakeUnit();
    auto healer = MakePad(game::ActivatorPart::Heals, world);
    auto fueller = MakePad(game::ActivatorPart::Refuels | game::ActivatorPart::Rearms, world);
    EXPECT_FALSE(unit->HasActivator());
    EXPECT_TRUE(unit->ApplyService(0.3f)) << "nothing bound";

    // The levels an activator starts from: the first set flag decides.
    unit->SetHealth(0.4f);
    unit->SetFuel(0.6f);
    EXPECT_FLOAT_EQ(unit->GetServiceLevel(healer.get()), 0.4f);
    EXPECT_FLOAT_EQ(unit->GetServiceLevel(fueller.get()), 0.6f);
    auto armer = MakePad(game::ActivatorPart::Rearms, world);
    EXPECT_FLOAT_EQ(unit->GetServiceLevel(armer.get()), 1.0f) << "nothing spent";
    ASSERT_NE(unit->Equip(0, 501, true), nullptr);
    // A disposable gear (one charge) without charges is spent.
    game::GearAncestor* gun = MakeItem(507);
    ASSERT_NE(gun, nullptr);
    unit->GetRack()->RackAdd(-1, gun, false, true);
    gun->SetAmmo(0);
    EXPECT_FLOAT_EQ(unit->GetServiceLevel(armer.get()), 0.99f);
    EXPECT_FLOAT_EQ(unit->GetServiceLevel(unit.get()), 1.0f) << "no activator";

    // Bound: the pad serves the unit and acts on each of its flags.
    unit->SetActivator(healer.get());
    EXPECT_EQ(identity::SerialOf(unit->GetActivatorEntity()), identity::SerialOf(healer.get()));
    EXPECT_EQ(identity::SerialOf(healer->GetUser()), identity::SerialOf(unit.get()));
    EXPECT_TRUE(unit->ApplyService(0.7f));
    EXPECT_FLOAT_EQ(unit->GetHealth(), 0.7f);
    EXPECT_FLOAT_EQ(unit->GetFuel(), 0.6f);

    // A second binding is logged and replaces the first; the first keeps
    // its user until it is cleared.
    unit->SetActivator(fueller.get());
    EXPECT_NE(LogText().find("0 Duplicate Activator at"), std::string::npos) << LogText();
    EXPECT_EQ(identity::SerialOf(unit->GetActivatorEntity()), identity::SerialOf(fueller.get()));
    EXPECT_EQ(identity::SerialOf(fueller->GetUser()), identity::SerialOf(unit.get()));
    EXPECT_TRUE(unit->ApplyService(0.9f)) << "re-armed: ready";
    EXPECT_FLOAT_EQ(unit->GetFuel(), 0.9f);
    EXPECT_FALSE(gun->IsUsedUp());
    EXPECT_FLOAT_EQ(unit->GetHealth(), 0.7f);

    unit->ClearActivator();
    EXPECT_FALSE(unit->HasActivator());
    EXPECT_EQ(fueller->GetUser(), nullptr);
}

TEST_F(UnitDataTest, APartInAContainerBindsTheContainerAndDeletionLetsItGo)
{
    auto unit = MakeUnit();
    auto pad = MakePad(game::ActivatorPart::Heals, world);
    auto container = MakePad(game::ActivatorPart::Refuels, world);
    pad->SetContainer(container.get());
    unit->SetActivator(pad.get());
    EXPECT_EQ(identity::SerialOf(unit->GetActivatorEntity()), identity::SerialOf(container.get()));
    EXPECT_EQ(identity::SerialOf(container->GetUser()), identity::SerialOf(unit.get()))
        << "the container's activator serves";
    EXPECT_EQ(pad->GetUser(), nullptr);
    unit->SetHealth(0.5f);
    EXPECT_TRUE(unit->ApplyService(0.8f));
    EXPECT_FLOAT_EQ(unit->GetFuel(), 0.8f) << "by the container's flags";
    EXPECT_FLOAT_EQ(unit->GetHealth(), 0.5f);

    // A user is kept only while none is.
    auto other = MakeUnit();
    other->SetActivator(container.get());
    EXPECT_EQ(identity::SerialOf(container->GetUser()), identity::SerialOf(unit.get()));

    // The unit's deletion frees the activator for another user.
    unit->OnDelete();
    EXPECT_FALSE(unit->HasActivator());
    EXPECT_EQ(container->GetUser(), nullptr);
    other->SetActivator(container.get());
    EXPECT_EQ(identity::SerialOf(container->GetUser()), identity::SerialOf(other.get()));
    other->ClearActivator();
}

TEST_F(UnitDataTest, ABoundActivatorThatIsDeletedLeavesTheUnitUnbound)
{
    auto unit = MakeUnit();
    unit->SetHealth(0.4f);

    // Deleted the way the game deletes a part (its deletion step, its
    // memory later), and freed bare: either way the unit lets it go.
    auto pad = MakePad(game::ActivatorPart::Heals, world);
    unit->SetActivator(pad.get());
    ASSERT_TRUE(unit->HasActivator());
    pad->BeforeDelete();
    EXPECT_FALSE(unit->HasActivator());
    EXPECT_EQ(unit->GetActivatorEntity(), nullptr);
    pad.reset();
    EXPECT_TRUE(unit->ApplyService(0.9f)) << "nothing bound";
    EXPECT_FLOAT_EQ(unit->GetHealth(), 0.4f);

    auto bare = MakePad(game::ActivatorPart::Heals, world);
    unit->SetActivator(bare.get());
    bare.reset();
    EXPECT_FALSE(unit->HasActivator());
    EXPECT_TRUE(unit->ApplyService(0.9f));
    EXPECT_FLOAT_EQ(unit->GetHealth(), 0.4f);

    // A container that goes lets go of the unit it served; its part stays
    // free for another unit.
    auto part = MakePad(game::ActivatorPart::Heals, world);
    auto container = MakePad(game::ActivatorPart::Refuels, world);
    part->SetContainer(container.get());
    unit->SetActivator(part.get());
    ASSERT_EQ(identity::SerialOf(container->GetUser()), identity::SerialOf(unit.get()));
    container->BeforeDelete();
    EXPECT_FALSE(unit->HasActivator());
    EXPECT_EQ(container->GetUser(), nullptr);
    part->SetContainer(nullptr);
    container.reset();
    auto other = MakeUnit();
    other->SetActivator(part.get());
    EXPECT_EQ(identity::SerialOf(part->GetUser()), identity::SerialOf(other.get()));

    // The unit's own deletion reaches no part that is gone, and a part freed
    // after its unit holds no link into it.
    unit->OnDelete();
    part.reset();
    EXPECT_FALSE(other->HasActivator());
}

TEST_F(UnitDataTest, ArmourOfAnotherVariantSwapsTheModelAndReloadsTheSoundSet)
{
    soundtest::RecordingSystem sounds;
    sounds.SetCurrent();
    fsfix::Write(folder.File("data/sounds/sets.xml"),
                 "<definitions><setdef name=\"unit\"><sound id=\"burn\"/></setdef></definitions>");
    ASSERT_TRUE(sounds.LoadSoundsetDefinitions("sounds/sets.xml"));
    // Every text of the store reads "row": the armour style's set file.
    fsfix::Write(folder.File("data/row"), "<soundset def=\"unit\"><sound id=\"burn\"/></soundset>");
    auto tables = Tables();
    tables["SoundSet"] = {{5, {}}};
    tables["EntityStyle"][12]["SoundSet"] = 5;
    tables["Equipment"][91]["Model"] = 95;
    Store(tables);
    ArmourModel model;
    game.preloadedModel = &model;
    auto unit = MakeUnit();
    EXPECT_EQ(unit->GetSoundSet(), nullptr) << "the unit's own style has no set";
    // The unit's own style asked for its model as the unit was made.
    game.modelRequests.clear();

    // Another variant: the armour's style, its preloaded model and its set.
    unit->SetArmour(601);
    ASSERT_EQ(game.modelRequests.size(), 1u);
    EXPECT_EQ(game.modelRequests[0], std::make_pair(95, false));
    ASSERT_NE(identity::SerialOf(&model), 0u);
    EXPECT_EQ(identity::SerialOf(unit->GetVObject()), identity::SerialOf(&model));
    auto* set = static_cast<qlr::XSoundset*>(unit->GetSoundSet());
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->GetSoundsetDef(), nullptr);
    ASSERT_NE(sounds.GetSoundsetDef("unit"), nullptr);
    EXPECT_EQ(std::string(set->GetSoundsetDef()->GetName().cstr()),
              std::string(sounds.GetSoundsetDef("unit")->GetName().cstr()));
    ASSERT_EQ(sounds.GetNumSoundsets(), 1u);
    // The unit's set is this one: a reference taken through it shows in
    // this one's count.
    const auto heldSet = [&] { return static_cast<qlr::XSoundset*>(unit->GetSoundSet()); };
    // The worn variant again: nothing.
    unit->SetArmour(601);
    EXPECT_EQ(game.modelRequests.size(), 1u);
    // A third variant: the model is asked again and the set reloaded.
    unit->SetArmour(602);
    EXPECT_EQ(game.modelRequests.size(), 2u);
    EXPECT_TRUE(material_identity::SameCounted(heldSet(), set));
    EXPECT_EQ(sounds.GetNumSoundsets(), 1u);
    EXPECT_EQ(set->RefCount(), 1) << "the old hold was released";
    // Armour of the variant already worn after none: the shown model and
    // the loaded set stay.
    unit->SetArmourRow(nullptr);
    unit->SetArmour(603);
    EXPECT_EQ(unit->GetArmourVariant(), 0);
    EXPECT_EQ(game.modelRequests.size(), 2u);
    EXPECT_TRUE(material_identity::SameCounted(heldSet(), set));
    unit->SetObject(nullptr, nullptr);
}

// The environment hears of every armour change except while the world is
// edited or a save loads, and never of a stored unit that shows its
// placeholder; an enemy-owned unit reports for the controlled side.
TEST_F(UnitDataTest, ArmourChangesAreReportedToTheEnvironmentForTheirSide)
{
    const struct {
        const char* what;
        bool edit;
        bool loading;
        bool storedPlaceholder;
        bool enemyOwned;
        bool reported;
    } cases[] = {{"plain", false, false, false, false, true},
                 {"edit mode", true, false, false, false, false},
                 {"loading", false, true, false, false, false},
                 {"stored placeholder", false, false, true, false, false},
                 {"enemy owned", false, false, false, true, true}};
    game.controlled = game.players[0].get();
    for (const auto& c : cases) {
        auto unit = MakeUnit();
        if (c.storedPlaceholder) {
            unit->GetOwner()->SetSlot(2);
            unit->AddTraits(game::Unit::PlaceholderModel);
        }
        if (c.enemyOwned)
            unit->AddTraits(game::InteractiveEntity::EnemyOwned);
        // The unit is made outside the world; it answers the world's mode
        // only while it names the world.
        unit->SetWorld(world);
        world->SetEditMode(c.edit);
        game.loading = c.loading;
        Services().armourReports.clear();
        unit->SetArmour(601);
        unit->SetArmour(601);
        world->SetEditMode(false);
        unit->SetWorld(nullptr);
        game.loading = false;
        ASSERT_EQ(Services().armourReports.size(), c.reported ? 1u : 0u) << c.what << ": once per change";
        if (!c.reported)
            continue;
        EXPECT_EQ(identity::SerialOf(Services().armourReports[0].first), identity::SerialOf(unit.get()));
        game::UnitOwner* side = c.enemyOwned ? game.controlled : unit->GetOwner()->GetPlayer();
        EXPECT_EQ(identity::SerialOf(Services().armourReports[0].second), identity::SerialOf(side)) << c.what;
        EXPECT_NE(side, nullptr);
    }
    game.controlled = nullptr;
}

// A mesh whose skeleton has the nodes named.
class BoneMesh : public qlr::MeshObject {
public:
    explicit BoneMesh(const std::vector<const char*>& names)
    {
        qlr::Skeleton& skeleton = GetSkeleton();
        skeleton.AllocHierarchy(qlr::uint(names.size()));
        for (qlr::uint i = 0; i < names.size(); ++i) {
            skeleton.GetNode(i).name = names[i];
            skeleton.GetNode(i).child = -1;
            skeleton.GetNode(i).sibling = -1;
            skeleton.GetNode(i).externIndex = -1;
            skeleton.GetRestKey(i).SetIdentity();
        }
    }
};

// The bone effect comes from the visual object's first effect setting, on
// the first node whose name holds the setting's bone; nothing else makes
// one and a unit keeps the one it has.
TEST_F(UnitDataTest, TheBoneEffectTakesTheFirstNodeThatNamesItsBone)
{
    qlr::AnimationSystem* previous = qlr::g_pAnimationSystem;
    {
        qlr::AnimationSystem animation;
        animation.SetCurrent();
        for (const char* bone : {"body", "exhaust_l", "exhaust_r"})
            ASSERT_NE(animation.FindOrCreateBone(qlr::CStr(bone)), nullptr);
        BoneMesh mesh({"", "body", "exhaust_l", "exhaust_r"});
        BoneMesh bare({"body", "wheel"});
        game::BoneEffectSetting setting;
        setting.id = -1;
        setting.particle.listId = 0x5EED;
        setting.particle.id = 2;
        setting.particle.fireParticle = 66;
        setting.particle.bone = "exhaust";
        setting.particle.fireThreshold = 0.3f;
        setting.particle.smokeThreshold = 0.6f;
        Services().effectSettings[mesh.GetHandleSerial()] = setting;
        Services().effectSettings[bare.GetHandleSerial()] = setting;

        auto unit = MakeUnit();
        unit->SetVisualObject(nullptr);
        unit->SetVisualObject(&bare);
        EXPECT_EQ(unit->GetBoneEffect(), nullptr) << "no node names the bone";
        qlr::VObject plain;
        unit->SetVisualObject(&plain);
        EXPECT_EQ(unit->GetBoneEffect(), nullptr) << "no effect setting";
        unit->SetVisualObject(&mesh);
        const game::Unit::BoneEffect* effect = unit->GetBoneEffect();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->anchor.GetNodeIndex(), 2u) << "the first match in index order";
        EXPECT_EQ(effect->anchor.GetBoneIndex(), std::uint32_t(animation.GetBoneExternIndex(qlr::CStr("exhaust_l"))));
        EXPECT_EQ(effect->anchor.GetDefinition().fireParticle, 66);
        EXPECT_EQ(effect->settingId, -1);
        EXPECT_FALSE(unit->IsBoneEffectPlaying());

        // The unit keeps its effect through another object: not one made
        // from the other object's setting.
        Services().effectSettings[bare.GetHandleSerial()].particle.bone = "wheel";
        const std::uint32_t boneIndex = effect->anchor.GetBoneIndex();
        unit->SetVisualObject(&bare);
        ASSERT_NE(unit->GetBoneEffect(), nullptr);
        EXPECT_EQ(unit->GetBoneEffect()->anchor.GetDefinition().bone, "exhaust");
        EXPECT_EQ(unit->GetBoneEffect()->anchor.GetDefinition().fireParticle, 66);
        EXPECT_EQ(unit->GetBoneEffect()->anchor.GetNodeIndex(), 2u);
        EXPECT_EQ(unit->GetBoneEffect()->anchor.GetBoneIndex(), boneIndex);
        EXPECT_EQ(unit->GetBoneEffect()->settingId, -1);

        // Saved and read back whole.
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { unit->Serialize(out); }));
        auto back = MakeUnit();
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            back->Serialize(in);
            EXPECT_FALSE(in.HasReadError());
        }));
        ASSERT_NE(back->GetBoneEffect(), nullptr);
        EXPECT_EQ(back->GetBoneEffect()->settingId, -1);
        EXPECT_EQ(back->GetBoneEffect()->anchor.GetDefinition().fireParticle, 66);
        EXPECT_EQ(back->GetBoneEffect()->anchor.GetDefinition().bone, "exhaust");
        EXPECT_EQ(back->GetBoneEffect()->anchor.GetNodeIndex(), 2u);
        EXPECT_EQ(back->GetBoneEffect()->anchor.GetBoneIndex(), effect->anchor.GetBoneIndex());

        // The record keeps the setting's preload key and index, the bone
        // and node indices and the particle reference, and nothing of the
        // setting itself: a setting the registry no longer knows refuses
        // the record whole.
        const game::BoneEffectSetting known = Services().effectSettings[mesh.GetHandleSerial()];
        Services().effectSettings.erase(mesh.GetHandleSerial());
        Services().effectSettings[bare.GetHandleSerial()].particle.id = 3;
        auto refused = MakeUnit();
        refused->SetViewHeading(12.0f);
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            refused->Serialize(in);
            EXPECT_TRUE(in.HasReadError());
        }));
        EXPECT_EQ(refused->GetBoneEffect(), nullptr);
        EXPECT_FLOAT_EQ(refused->GetViewHeading(), 12.0f) << "the unit is left as it was";
        Services().effectSettings[mesh.GetHandleSerial()] = known;

        // A unit that joins the game with its preloaded model learns its
        // object as it registers.
        Services().effectSettings[bare.GetHandleSerial()].particle.bone = "body";
        game.preloadedModel = &bare;
        auto registered = MakeUnit();
        game.preloadedModel = nullptr;
        ASSERT_EQ(identity::SerialOf(registered->GetVObject()), identity::SerialOf(&bare));
        ASSERT_NE(registered->GetBoneEffect(), nullptr);
        EXPECT_EQ(registered->GetBoneEffect()->anchor.GetNodeIndex(), 0u);
        registered->SetObject(nullptr, nullptr);
    }
    qlr::g_pAnimationSystem = previous;
}

// Particle entities made outside any world, known to the registry of live
// instances as those a script context makes are: row 66 reports fire, 67
// smoke; what is spawned, started, restarted, advanced and finished is
// recorded. The live ones are kept by their serials.
class BoneParticles : public DamageParticleServices {
public:
    BoneParticles() = default;
    BoneParticles(const BoneParticles&) = delete;
    BoneParticles& operator=(const BoneParticles&) = delete;
    ~BoneParticles() override
    {
        for (const std::unique_ptr<qlr::Entity>& entity : entities)
            qlr::ScriptContext::UnregisterInstance(entity.get());
    }
    struct Made {
        unsigned owner = 0; // the owner's serial
        int row = -1;
        int restarts = 0;
        float advanced = 0.0f;
        bool finished = false;
    };
    const std::vector<DamageParticleDefinition>& GetDefinitions(int) override { return none; }
    qlr::Entity* Spawn(qlr::Entity* owner, int row, const qlr::Matrix43&, bool) override
    {
        entities.push_back(std::make_unique<qlr::Entity>());
        qlr::ScriptContext::RegisterInstance(entities.back().get());
        live[entities.back()->GetSerial()] = Made{identity::SerialOf(owner), row};
        log.push_back("spawn " + std::to_string(row));
        return entities.back().get();
    }
    bool IsAttached(qlr::Entity*) override { return attach; }
    void StartEmitter(qlr::Entity* particle, unsigned, unsigned flags) override
    {
        log.push_back("start " + std::to_string(At(particle).row) + " flags " + std::to_string(flags));
    }
    unsigned GetKind(qlr::Entity* particle) override
    {
        const int row = IsLive(particle) ? At(particle).row : -1;
        return row == 66 ? KindFire : row == 67 ? KindSmoke : 0u;
    }
    bool HasFinished(qlr::Entity* particle) override { return IsLive(particle) && At(particle).finished; }
    void Restart(qlr::Entity* particle) override { ++At(particle).restarts; }
    void Advance(qlr::Entity* particle, float slice) override { At(particle).advanced += slice; }
    void Finish(qlr::Entity* particle) override
    {
        log.push_back("finish " + std::to_string(At(particle).row));
        live.erase(identity::SerialOf(particle));
    }
    bool IsLive(const qlr::Entity* particle) const { return live.count(identity::SerialOf(particle)) != 0; }
    Made& At(const qlr::Entity* particle) { return live.at(identity::SerialOf(particle)); }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    bool attach = true;
    std::map<unsigned, Made> live;
    std::vector<std::string> log;

private:
    std::vector<DamageParticleDefinition> none;
    std::vector<std::unique_ptr<qlr::Entity>> entities;
};

// A damage setting's particle follows the health through the entity's
// damage-particle update: smoke below its threshold, fire in its place when
// burning, a further hurt keeping the particle that plays; it stops at once
// when forced, else once it has finished; a restart and the frame step
// reach it while it plays; it goes with the unit.
TEST_F(UnitDataTest, TheBoneParticleStartsWithDamageAndStopsAsAsked)
{
    BoneParticles particles;
    // The recorder is the chosen particle face for this test only.
    struct Chosen {
        DamageParticleServices* previous = GetDamageParticleServices();
        ~Chosen() { SetDamageParticleServices(previous); }
    } chosen;
    SetDamageParticleServices(&particles);
    auto MakeEffect = [](int id) {
        game::BoneEffectSetting setting;
        setting.id = id;
        setting.particle.fireParticle = 66;
        setting.particle.smokeParticle = 67;
        setting.particle.fireThreshold = 0.3f;
        setting.particle.smokeThreshold = 0.6f;
        return std::make_unique<game::Unit::BoneEffect>(setting, 5u, 3u);
    };
    // Damage brings the unit's health down to the level given.
    auto HurtTo = [](game::Unit& unit, float health) {
        unit.ApplyDamage(unit.GetHealth() - health, unit.GetOrigin(), 0.0f);
        EXPECT_FLOAT_EQ(unit.GetHealth(), health);
    };
    using Log = std::vector<std::string>;
    {
        auto unit = MakeUnit();
        unit->SetBoneEffect(MakeEffect(-1));
        HurtTo(*unit, 0.8f);
        EXPECT_FALSE(unit->IsBoneEffectPlaying()) << "above both thresholds";
        HurtTo(*unit, 0.5f);
        ASSERT_TRUE(unit->IsBoneEffectPlaying()) << "smoking";
        EXPECT_EQ(particles.TakeLog(), (Log{"spawn 67", "start 67 flags 8192"}));
        qlr::Entity* smoke = unit->GetBoneEffect()->anchor.GetParticle();
        ASSERT_NE(smoke, nullptr);
        EXPECT_EQ(particles.At(smoke).owner, unit->GetSerial());
        HurtTo(*unit, 0.45f);
        EXPECT_TRUE(particles.TakeLog().empty()) << "a further hurt: the smoke plays on";
        HurtTo(*unit, 0.2f);
        EXPECT_EQ(particles.TakeLog(), (Log{"finish 67", "spawn 66", "start 66 flags 8192"}))
            << "burning: the fire takes the smoke's place";
        qlr::Entity* fire = unit->GetBoneEffect()->anchor.GetParticle();
        ASSERT_TRUE(particles.IsLive(fire));
        EXPECT_EQ(particles.At(fire).row, 66);

        Tick(0.05f);
        unit->UpdateBoneEffect();
        EXPECT_GT(particles.At(fire).advanced, 0.0f);
        unit->RestartBoneEffect();
        EXPECT_EQ(particles.At(fire).restarts, 1);
        unit->StopBoneEffect(false);
        EXPECT_TRUE(unit->IsBoneEffectPlaying()) << "still playing";
        particles.At(fire).finished = true;
        unit->StopBoneEffect(false);
        EXPECT_FALSE(unit->IsBoneEffectPlaying());
        EXPECT_TRUE(particles.live.empty());
        unit->RestartBoneEffect();
        unit->UpdateBoneEffect();
        particles.TakeLog();

        // Burning with nothing playing starts the fire; a further hurt
        // keeps it burning.
        HurtTo(*unit, 0.1f);
        EXPECT_EQ(particles.TakeLog(), (Log{"spawn 66", "start 66 flags 8192"}));
        HurtTo(*unit, 0.08f);
        EXPECT_TRUE(particles.TakeLog().empty());
        EXPECT_EQ(particles.live.size(), 1u);

        // Forced stops, a replaced effect and the unit's end let the
        // particle go.
        unit->StopBoneEffect(true);
        EXPECT_TRUE(particles.live.empty());
        HurtTo(*unit, 0.05f);
        EXPECT_EQ(particles.live.size(), 1u);
        unit->SetBoneEffect(MakeEffect(-1));
        EXPECT_TRUE(particles.live.empty()) << "the replaced effect's particle stopped";
        HurtTo(*unit, 0.04f);
        EXPECT_EQ(particles.live.size(), 1u);
        unit.reset();
        EXPECT_TRUE(particles.live.empty());
    }
    // A setting that is no damage setting starts nothing from health.
    auto other = MakeUnit();
    other->SetBoneEffect(MakeEffect(7));
    HurtTo(*other, 0.1f);
    EXPECT_FALSE(other->IsBoneEffectPlaying());

    // A particle that cannot ride the unit is let go at once: nothing plays.
    particles.attach = false;
    particles.TakeLog();
    auto starved = MakeUnit();
    starved->SetBoneEffect(MakeEffect(-1));
    HurtTo(*starved, 0.1f);
    EXPECT_FALSE(starved->IsBoneEffectPlaying());
    EXPECT_EQ(particles.TakeLog(), (Log{"spawn 66", "finish 66"}));
}

TEST_F(UnitDataTest, OrdersRunFromTheQueueThroughTheHandlersPlanByTheirMode)
{
    auto unit = MakeUnit();
    ASSERT_TRUE(unit->CreateAI(false));
    game::EntityAI* ai = unit->GetAI();
    const auto destinations = [&] {
        std::vector<float> xs;
        for (UnitAction* action : ai->GetActions())
            xs.push_back(action->GetDestination().x);
        return xs;
    };
    // Each order on the plan the orders before it left: 0 replaces it, 1
    // queues behind it, 2 goes ahead of it.
    const struct {
        float x;
        int mode;
        std::vector<float> plan;
    } orders[] = {
        {100.0f, 1, {100.0f}},
        {200.0f, 1, {100.0f, 200.0f}},
        {300.0f, 2, {300.0f, 100.0f, 200.0f}},
        {400.0f, 0, {400.0f}},
    };
    size_t before = 0;
    for (const auto& order : orders) {
        unit->GoTo(qlr::Vector3(order.x, 0.0f, 0.0f), order.mode);
        EXPECT_EQ(ai->GetActions().size(), before) << "orders wait for the queue";
        game.deferred.Execute();
        EXPECT_EQ(destinations(), order.plan) << order.x;
        for (UnitAction* action : ai->GetActions()) {
            EXPECT_NE(dynamic_cast<WPMoveAction*>(action), nullptr);
            EXPECT_TRUE(action->IsQueued());
        }
        before = order.plan.size();
    }

    // The unset position, a wait, and a turn (the height ignored unless
    // the unit is an aircraft).
    ai->ClearAllActions();
    unit->GoTo(qlr::Vector3(-1.0e9f, -1.0e9f, -1.0e9f), 1);
    unit->Wait(1.5f, 1);
    unit->TurnAt(unit->GetOrigin() + qlr::Vector3(3.0f, 0.0f, 4.0f), 1);
    game.deferred.Execute();
    unit->aircraft = true;
    unit->TurnAt(unit->GetOrigin() + qlr::Vector3(3.0f, 0.0f, 4.0f), 1);
    game.deferred.Execute();
    std::vector<UnitAction*> plan = ai->GetActions();
    ASSERT_EQ(plan.size(), 3u);
    auto* wait = dynamic_cast<WaitAction*>(plan[0]);
    ASSERT_NE(wait, nullptr);
    EXPECT_FLOAT_EQ(wait->GetDuration(), 1500.0f);
    auto* level = dynamic_cast<game::TurnAction*>(plan[1]);
    auto* climbing = dynamic_cast<game::TurnAction*>(plan[2]);
    ASSERT_TRUE(level && climbing);
    EXPECT_FLOAT_EQ(level->GetDirection().x, 1.0f);
    EXPECT_FLOAT_EQ(level->GetDirection().z, 0.0f);
    EXPECT_FLOAT_EQ(climbing->GetDirection().x, 0.6f);
    EXPECT_FLOAT_EQ(climbing->GetDirection().z, 0.8f);

    // Attack needs a target with an AI of an enemy side; a unit's deletion
    // withdraws its waiting orders.
    ai->ClearAllActions();
    auto friendUnit = MakeUnit();
    auto enemyUnit = MakeUnit(" player \"1\"\n");
    ASSERT_TRUE(friendUnit->CreateAI(false));
    ASSERT_TRUE(enemyUnit->CreateAI(false));
    unit->Attack(friendUnit.get(), 1);
    unit->Attack(enemyUnit.get(), 1);
    unit->Assist(friendUnit.get(), 1);
    unit->Assist(enemyUnit.get(), 1);
    game.deferred.Execute();
    plan = ai->GetActions();
    ASSERT_EQ(plan.size(), 2u);
    auto* attack = dynamic_cast<game::AttackAction*>(plan[0]);
    auto* assist = dynamic_cast<game::FollowTask*>(plan[1]);
    ASSERT_TRUE(attack && assist);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const qlr::Entity*>(attack->GetTarget())),
              identity::SerialOf(enemyUnit.get()));
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const qlr::Entity*>(assist->GetLeader())),
              identity::SerialOf(friendUnit.get()));
    enemyUnit->Wait(1.0f, 0);
    enemyUnit->OnDelete();
    enemyUnit.reset();
    game.deferred.Execute();

    // Without an AI, orders do nothing.
    auto plain = MakeUnit();
    plain->GoTo(qlr::Vector3(1.0f, 2.0f, 3.0f), 0);
    game.deferred.Execute();
    EXPECT_EQ(plain->GetAI(), nullptr);
}

TEST_F(UnitDataTest, NearCarrierWithoutACarrierAndTheAIAndPlanSwitches)
{
    auto unit = MakeUnit();
    EXPECT_TRUE(unit->IsNearCarrier()) << "a side without a carrier";
    EXPECT_FALSE(unit->IsAIEnabled());
    EXPECT_FALSE(unit->HasPlan());
    ASSERT_TRUE(unit->CreateAI(false));
    unit->EnableAI();
    EXPECT_TRUE(unit->IsAIEnabled());
    EXPECT_TRUE(unit->IsAIDriven());
    unit->GoTo(qlr::Vector3(10.0f, 0.0f, 0.0f), 0);
    game.deferred.Execute();
    EXPECT_TRUE(unit->HasPlan());
    EXPECT_FALSE(unit->IsPlanSuspended());
    unit->PlanSuspend();
    EXPECT_TRUE(unit->IsPlanSuspended());
    unit->PlanEnable();
    unit->DisableAI();
    EXPECT_TRUE(unit->IsPlanSuspended()) << "a plan is suspended while the AI does not drive";
    unit->ClearPlan();
    game.deferred.Execute();
    EXPECT_FALSE(unit->HasPlan());
    unit->SuppressMotion(true);
    EXPECT_TRUE(unit->MotionSuppressed());
    unit->SuppressMotion(false);
    EXPECT_FALSE(unit->MotionSuppressed());
}

TEST_F(UnitDataTest, TheSaveRecordKeepsItsOrderAndNoArmourReadsBackAsNone)
{
    for (const bool armoured : {false, true}) {
        auto unit = MakeUnit();
        if (armoured)
            unit->SetArmour(602);
        unit->SetViewHeading(370.0f);
        unit->SetViewPitch(-30.0f);
        Tick(0.1f);
        unit->Forsage(true);
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { unit->Serialize(out); }));

        // The unit's own fields after the interactive entity's record, which
        // a plain interactive entity reads alone.
        auto copy = Make();
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            copy->Serialize(in);
            ASSERT_FALSE(in.HasReadError());
            in.ReadReference(qlr::Entity::INSTANCE_TAG);
            in.ReadReference(qlr::Entity::INSTANCE_TAG);
            EXPECT_EQ(in.ReadUInt32(), armoured ? 602u : 0xFFFFFFFFu);
            EXPECT_EQ(in.ReadUInt8(), armoured ? 2u : 0u);
            EXPECT_EQ(in.ReadUInt32(), 19u);
            EXPECT_FLOAT_EQ(in.ReadFloat(), 2.0f);
            EXPECT_FLOAT_EQ(in.ReadFloat(), 4.0f);
            float eight[8];
            for (float& f : eight)
                f = in.ReadFloat();
            std::uint32_t bits = 0;
            std::memcpy(&bits, &eight[3], sizeof bits);
            EXPECT_EQ(bits, 0x00800000u) << "the fourth float is the not-falling start height";
            EXPECT_FLOAT_EQ(in.ReadFloat(), 10.0f);
            EXPECT_FLOAT_EQ(in.ReadFloat(), 330.0f);
            EXPECT_FALSE(in.ReadBool());
            EXPECT_FALSE(in.ReadBool());
            EXPECT_FALSE(in.HasReadError());
        }));

        // Read back whole.
        auto back = MakeUnit();
        back->SetArmour(601);
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            back->Serialize(in);
            EXPECT_FALSE(in.HasReadError());
        }));
        EXPECT_EQ(back->GetArmour(), armoured ? 602 : 0);
        EXPECT_EQ(back->GetArmourVariant(), armoured ? 2 : 0);
        EXPECT_FLOAT_EQ(back->GetForsageTime(), 2.0f);
        EXPECT_FLOAT_EQ(back->GetViewHeading(), 10.0f);
        EXPECT_EQ(back->GetFallStartHeight(), game::Unit::NotFalling);
    }
}

TEST_F(UnitDataTest, AShortSaveRecordChangesNothing)
{
    auto unit = MakeUnit();
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) {
        unit->InteractiveEntity::Serialize(out);
        out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
    }));
    auto back = MakeUnit();
    back->SetViewHeading(45.0f);
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        back->Serialize(in);
        EXPECT_TRUE(in.HasReadError());
    }));
    EXPECT_FLOAT_EQ(back->GetViewHeading(), 45.0f);
}

// The update the server writes for a unit, as bytes.
std::vector<unsigned char> UpdateBytes(game::Unit& unit)
{
    NetTestPacket packet(256);
    qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    unit.WriteNetworkUpdate(writer);
    EXPECT_FALSE(writer.HasError());
    return packet.Bytes(writer.GetLength());
}

bool Receive(qlr::uint peer, game::Unit* unit, const std::vector<unsigned char>& bytes)
{
    NetTestPacket packet(bytes);
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    return game::Unit::ReadNetworkUpdate(peer, unit, reader);
}

TEST_F(UnitDataTest, TheNetworkUpdateIsTakenFromTheServerOnlyAndWhenFinite)
{
    auto unit = MakeUnit();
    unit->CreatePhysics(1);
    qlr::Matrix43 placed(true);
    placed.SetMatrix33(qlr::Matrix33::RotationZ(90.0f));
    placed.m[3] = qlr::Vector3(100.0f, 200.0f, 30.0f);
    unit->SetMatrix(placed);
    unit->Body()->velocity = qlr::Vector3(1.0f, 2.0f, 3.0f);
    game::Unit::s_timingValue = 0.25f;
    const std::vector<unsigned char> bytes = UpdateBytes(*unit);
    ASSERT_FALSE(bytes.empty());

    auto copy = MakeUnit();
    copy->CreatePhysics(1);
    game::Unit::ResetDroppedUpdates();
    EXPECT_FALSE(Receive(7, copy.get(), bytes)) << "a client peer";
    EXPECT_FALSE(Receive(qlr::NetHost::SERVER_PEER, nullptr, bytes)) << "no such unit";
    EXPECT_FALSE(Receive(qlr::NetHost::SERVER_PEER, copy.get(),
                         std::vector<unsigned char>(bytes.begin(), bytes.end() - 3))) << "short";
    EXPECT_EQ(game::Unit::GetDroppedUpdates(), 3u);
    EXPECT_EQ(copy->GetOrigin(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Receive(qlr::NetHost::SERVER_PEER, copy.get(), bytes));
    EXPECT_NEAR(copy->GetOrigin().x, 100.0f, 1e-3f);
    EXPECT_NEAR(copy->IGetMatrix().m[0].y, 1.0f, 1e-3f);
    EXPECT_EQ(copy->Body()->velocity, qlr::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(copy->GetReceivedTiming(), 0.25f);

    // A velocity that is not a number is dropped, and so is a timing value.
    unit->Body()->velocity = qlr::Vector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    EXPECT_FALSE(Receive(qlr::NetHost::SERVER_PEER, copy.get(), UpdateBytes(*unit)));
    unit->Body()->velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    game::Unit::s_timingValue = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(Receive(qlr::NetHost::SERVER_PEER, copy.get(), UpdateBytes(*unit)));
    EXPECT_EQ(game::Unit::GetDroppedUpdates(), 5u);
    EXPECT_EQ(copy->Body()->velocity, qlr::Vector3(1.0f, 2.0f, 3.0f));
    game::Unit::s_timingValue = 0.0f;
}

} // namespace
