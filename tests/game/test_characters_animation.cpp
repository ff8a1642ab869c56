// The character's animation controller on an animation set built in code:
// the base rows the movement flags play, the kneel transitions, the combat
// rows and idle variations, gestures and hit reactions on the overlay slot,
// the aim solve with its turn latency and the spine twist, and the network
// state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterAnimController.h"
#include "character_fixture.h"
#include "math/qlr_random.h"
#include "models/qlr_animset.h"
#include "net/net_packet.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "support/identity.h"

namespace {

using game::CharacterAnimController;

const char* const kIds[] = {"relax_idle",    "relax_fwalk",      "relax_frun",      "relax_kneel_in",
                            "relax_kneel",   "relax_kneel_out",  "combat_idle",     "combat_fwalk",
                            "signal_danger", "signal_stop",      "reload_mag",      "relax_pain_gun",
                            "relax_pain_f_abdomen", "relax_pain_b_abdomen", "combat_pain_f_chest"};

class AnimControllerTest : public character_test::CharacterTest {
protected:
    void SetUp() override
    {
        CharacterTest::SetUp();
        std::string ids;
        for (const char* id : kIds)
            ids += std::string("<anm id='") + id + "'/>";
        Write("anm/animsetdef.xml", "<defs><setdef name='Soldier'><attributes><attribute name='ASF_AIMING' "
                                    "type='int'/></attributes>" + ids + "</setdef></defs>");
        ASSERT_TRUE(system->LoadAnimsetDefinitions("anm/animsetdef.xml"));
        qlr::AnimsetDef* def = system->GetAnimsetDef("Soldier");
        ASSERT_NE(def, nullptr);
        set = new qlr::Animset(def, nullptr);
        def->Release();
        set->SetName("anm/soldier.aset");
        ASSERT_TRUE(Manager().AddVObject(set));
        soldier = LoadModel(Soldier());
        owner.entity = Spawn(soldier);
        ASSERT_NE(Shown(owner.entity), nullptr);
    }
    void TearDown() override
    {
        controller.reset();
        if (set)
            set->Release(true);
        if (reload)
            reload->Release(true);
        CharacterTest::TearDown();
    }

    // Adds an animation of that many frames under the id; the reference's
    // playback information as given (negative: unset).
    qlr::Animation* Add(const char* id, unsigned frames, float blendIn = -1.0f, const char* aiming = nullptr,
                        float step = 0.0f)
    {
        qlr::Animation* a = MakeAnimation(frames, step);
        a->AddRef(); // the set's
        auto* ref = new qlr::AnimRef(qlr::CStr(id), a);
        ref->SetFPS(30.0f);
        ref->SetBlendIn(blendIn);
        ref->SetBlendOut(-1.0f);
        if (aiming)
            ref->SetAttributeValue(set->GetAnimsetDef()->GetAttributeIndex(qlr::CStr("ASF_AIMING")),
                                   qlr::CStr(aiming));
        set->AddAnimation(set->GetIDIndex(qlr::CStr(id)), ref);
        return a;
    }
    CharacterAnimController& Make(const char* reloadName = nullptr)
    {
        controller = std::make_unique<CharacterAnimController>(&owner, "anm/soldier.aset", reloadName);
        return *controller;
    }
    const qlr::Animation* Slot(qlr::Entity* e, unsigned slot) const
    {
        const qlr::AnimSlot* s = Shown(e)->FindAnimSlot(slot);
        return s ? s->animation : nullptr;
    }
    void Move(std::uint32_t flags, bool armed = false)
    {
        controller->UpdateMovement(qlr::Vector3(1.0f, 0.0f, 0.0f), 1.0f, 0.0f, flags, 45.0f, armed);
    }
    qlr::uint Bone(const char* name) const { return system->GetBoneExternIndex(qlr::CStr(name)); }
    bool SpineTwisted() const
    {
        qlr::Matrix43 m;
        return Shown(owner.entity)->GetAdditionalTransform(Bone("spine"), m) && !(m == qlr::Matrix43(true));
    }

    character_test::TestOwner owner;
    qlr::Animset* set = nullptr;
    qlr::Animation* reload = nullptr;
    qlr::MeshObject* soldier = nullptr;
    std::unique_ptr<CharacterAnimController> controller;
};

TEST_F(AnimControllerTest, MovementFlagsChooseTheirRows)
{
    using namespace game;
    const struct {
        std::uint32_t flags;
        int row;
    } cases[] = {
        {0, BASEANIM_IDLE},
        {MOVE_WALK, BASEANIM_IDLE},
        {MOVE_WALK | MOVE_FORWARD, BASEANIM_FWALK},
        {MOVE_WALK | MOVE_BACKWARD | MOVE_FORWARD, BASEANIM_BWALK},
        {MOVE_WALK | MOVE_STRAFE_LEFT, BASEANIM_STRAFE_L},
        {MOVE_WALK | MOVE_STRAFE_RIGHT, BASEANIM_STRAFE_R},
        {MOVE_WALK | MOVE_CROUCH | MOVE_FORWARD, BASEANIM_KNEEL}, // walking, crouch wins
        {MOVE_FORWARD, BASEANIM_FRUN},
        {MOVE_BACKWARD, BASEANIM_BRUN},
        {MOVE_STRAFE_LEFT, BASEANIM_RUN_STRAFE_L},
        {MOVE_STRAFE_RIGHT, BASEANIM_RUN_STRAFE_R},
        {MOVE_CROUCH | MOVE_FORWARD, BASEANIM_FRUN}, // running, the direction wins
        {MOVE_CROUCH, BASEANIM_KNEEL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharacterAnimController::RequestedRow(c.flags), c.row) << std::hex << c.flags;
    EXPECT_STREQ(CharacterAnimController::BaseAnimName(3), "relax_brun");
    EXPECT_STREQ(CharacterAnimController::BaseAnimName(12), "combat_turn_180");
    EXPECT_STREQ(CharacterAnimController::BaseAnimName(47), "");
    EXPECT_STREQ(CharacterAnimController::PainAnimName(22), "combat_pain_gun");
}

TEST_F(AnimControllerTest, AMissingRowPlaysAndRecordsRowZero)
{
    qlr::Animation* idle = Add("relax_idle", 20);
    Make();
    Move(game::MOVE_WALK | game::MOVE_FORWARD); // no "relax_fwalk" in the set
    EXPECT_EQ(controller->GetBaseType(), 0);
    EXPECT_EQ(identity::SerialOf(Slot(owner.entity, 2)), identity::SerialOf(idle));
    EXPECT_EQ(controller->GetVariant(), 0);
}

TEST_F(AnimControllerTest, WalkingPacesTheAIByTheRootMovement)
{
    Add("relax_fwalk", 30, -1.0f, nullptr, 1.0f);
    Make();
    Move(game::MOVE_WALK | game::MOVE_FORWARD);
    Move(game::MOVE_WALK | game::MOVE_FORWARD);
    EXPECT_EQ(controller->GetBaseType(), game::BASEANIM_FWALK);
    EXPECT_FALSE(owner.kneeling);
    // One unit a frame at 30 frames a second.
    EXPECT_NEAR(owner.moveSpeed, 30.0f, 1.0f);
}

TEST_F(AnimControllerTest, CrouchKneelsThroughItsTransitionsAndStandsUpOnce)
{
    qlr::Animation* in = Add("relax_kneel_in", 6);
    qlr::Animation* kneel = Add("relax_kneel", 30);
    qlr::Animation* out = Add("relax_kneel_out", 6);
    qlr::Animation* walk = Add("relax_fwalk", 30);
    Make();
    std::vector<int> rows;
    auto step = [&](std::uint32_t flags) {
        Move(flags);
        if (rows.empty() || rows.back() != controller->GetBaseType())
            rows.push_back(controller->GetBaseType());
    };
    const std::uint32_t crouch = game::MOVE_WALK | game::MOVE_CROUCH | game::MOVE_FORWARD;
    step(crouch);
    EXPECT_EQ(identity::SerialOf(Slot(owner.entity, 2)), identity::SerialOf(in));
    EXPECT_TRUE(controller->IsKneeling());
    for (int i = 0; i < 20; ++i)
        step(crouch);
    EXPECT_EQ(identity::SerialOf(Slot(owner.entity, 2)), identity::SerialOf(kneel));
    EXPECT_TRUE(owner.kneeling) << "the AI's movement is held while kneeling";
    step(game::MOVE_WALK | game::MOVE_FORWARD);
    EXPECT_EQ(identity::SerialOf(Slot(owner.entity, 2)), identity::SerialOf(out));
    for (int i = 0; i < 20; ++i)
        step(game::MOVE_WALK | game::MOVE_FORWARD);
    EXPECT_FALSE(controller->IsKneeling());
    EXPECT_EQ(identity::SerialOf(Slot(owner.entity, 2)), identity::SerialOf(walk));
    EXPECT_EQ(rows, (std::vector<int>{game::BASEANIM_KNEEL_IN, game::BASEANIM_KNEEL, game::BASEANIM_KNEEL_OUT,
                                      game::BASEANIM_FWALK}));
}

TEST_F(AnimControllerTest, CombatStancePlaysTheCombatRowsAndWaitsForTheAimingBlend)
{
    Add("relax_idle", 20);
    qlr::Animation* walk = Add("combat_fwalk", 30, 0.2f, "1");
    Make();
    controller->SetCombatMode(true);
    Move(game::MOVE_WALK | game::MOVE_FORWARD);
    EXPECT_EQ(controller->GetBaseType(), game::BASEANIM_FWALK + game::BASEANIM_COMBAT_OFFSET);
    EXPECT_EQ(identity::SerialOf(Slot(owner.entity, 2)), identity::SerialOf(walk));
    EXPECT_FALSE(controller->IsAimReady()) << "the aiming animation still blends in";
    for (int i = 0; i < 5; ++i)
        Move(game::MOVE_WALK | game::MOVE_FORWARD);
    EXPECT_TRUE(controller->IsAimReady());
    // A combat row the set lacks falls back to the relaxed idle.
    Move(game::MOVE_FORWARD);
    EXPECT_EQ(controller->GetBaseType(), 0);
}

// Seconds of combat idle until the first variation, or -1 within a minute.
float FirstVariation(AnimControllerTest* test, CharacterAnimController& c, bool armed)
{
    for (int i = 0; i < 600; ++i) {
        c.UpdateMovement(qlr::Vector3(true), 0.0f, 0.0f, 0, 45.0f, armed);
        if (c.GetVariant() > 0)
            return static_cast<float>(i) * 0.1f;
    }
    (void)test;
    return -1.0f;
}

TEST_F(AnimControllerTest, TheUnarmedCombatIdleVariesAfterEightToTwentyFiveSeconds)
{
    owner.dt = 0.1f;
    Add("combat_idle", 10);
    for (std::uint32_t seed : {1u, 77u, 4242u}) {
        qlr::SetRandomState(seed);
        Make().SetCombatMode(true);
        EXPECT_EQ(FirstVariation(this, *controller, false), -1.0f) << "a single idle never varies";
    }
    Add("combat_idle", 10);
    for (std::uint32_t seed : {1u, 77u, 4242u}) {
        qlr::SetRandomState(seed);
        Make().SetCombatMode(true);
        const float at = FirstVariation(this, *controller, false);
        EXPECT_GE(at, 8.0f) << seed;
        EXPECT_LE(at, 25.2f) << seed;
        // The variation plays once, then the plain idle comes back.
        for (int i = 0; i < 10 && controller->GetVariant() != 0; ++i)
            controller->UpdateMovement(qlr::Vector3(true), 0.0f, 0.0f, 0, 45.0f, false);
        EXPECT_EQ(controller->GetVariant(), 0);
        Make().SetCombatMode(true);
        EXPECT_EQ(FirstVariation(this, *controller, true), -1.0f) << "armed, the idle stays plain";
    }
}

TEST_F(AnimControllerTest, AGestureIgnoresASecondOneAndIdZeroDoesNothing)
{
    Add("relax_idle", 20);
    qlr::Animation* danger = Add("signal_danger", 6);
    Add("signal_stop", 6);
    Add("reload_mag", 12);
    reload = MakeAnimation(12);
    reload->AddRef(); // the manager's entry
    reload->SetName("anm/reload.anm");
    ASSERT_TRUE(Manager().AddVObject(reload));
    qlr::Entity* weapon = Spawn(LoadModel(Soldier(), "models/rifle.xob"));
    owner.weapon = weapon;
    Make("anm/reload.anm");

    controller->PlayGesture(0);
    EXPECT_EQ(controller->GetGesture(), 0);
    EXPECT_EQ(Slot(owner.entity, 1), nullptr);
    controller->PlayGesture(game::GESTURE_SIGNAL_DANGER);
    EXPECT_EQ(identity::SerialOf(Slot(owner.entity, 1)), identity::SerialOf(danger));
    EXPECT_TRUE(Shown(owner.entity)->FindAnimSlot(1)->mask == system->GetBoneGroup("gesture")->GetMask());
    controller->PlayGesture(game::GESTURE_SIGNAL_STOP);
    controller->PlayHitReaction(qlr::Vector3(1.0f, 0.0f, 0.0f), 0.0f, static_cast<int>(Bone("spine")));
    EXPECT_EQ(controller->GetGesture(), game::GESTURE_SIGNAL_DANGER);
    EXPECT_EQ(controller->GetPainAnim(), 0);
    EXPECT_EQ(identity::SerialOf(Slot(owner.entity, 1)), identity::SerialOf(danger));
    for (int i = 0; i < 10; ++i)
        Move(0);
    EXPECT_EQ(controller->GetGesture(), 0) << "a finished gesture is cleared";

    // The reload gesture plays the weapon's own animation beside its own.
    controller->PlayGesture(game::GESTURE_RELOAD_MAG);
    EXPECT_EQ(controller->GetGesture(), game::GESTURE_RELOAD_MAG);
    EXPECT_EQ(identity::SerialOf(Slot(weapon, 2)), identity::SerialOf(reload));
    Move(0);
    EXPECT_GT(Shown(weapon)->GetAnimSlotFrame(2), 0.0f) << "the weapon's animation advances with the character";
}

TEST_F(AnimControllerTest, HitReactionsPickThePainRowOfTheBoneAndSide)
{
    for (const char* id : {"relax_pain_gun", "relax_pain_f_abdomen", "relax_pain_b_abdomen", "combat_pain_f_chest"})
        Add(id, 6);
    const qlr::Vector3 back(1.0f, 0.0f, 0.0f); // along the forward axis: from behind
    const qlr::Vector3 front(-1.0f, 0.0f, 0.0f);
    const struct {
        const char* bone;
        qlr::Vector3 direction;
        bool combat, local;
        int row;
        const char* name;
    } cases[] = {
        {"righthand", front, false, false, game::PAIN_GUN, "relax_pain_gun"},
        {"righthand", back, false, false, game::PAIN_GUN, "relax_pain_gun"},
        {"spine", back, false, false, 2, "relax_pain_b_abdomen"},
        {"spine", front, false, false, 1, "relax_pain_f_abdomen"},
        {"spine2", front, true, false, 14, "combat_pain_f_chest"},
        {"Layer1", front, false, false, 0, nullptr}, // in no group
        {nullptr, front, false, false, 0, nullptr},  // no bone
        {"spine", front, false, true, 0, nullptr},   // the local player's own unit
    };
    for (const auto& c : cases) {
        owner.entity = Spawn(soldier);
        owner.localPlayer = c.local;
        Make().SetCombatMode(c.combat);
        controller->PlayHitReaction(c.direction, 0.0f, c.bone ? static_cast<int>(Bone(c.bone)) : -1);
        EXPECT_EQ(controller->GetPainAnim(), c.row) << (c.bone ? c.bone : "none");
        const qlr::Animation* shown = Slot(owner.entity, 1);
        if (c.name)
            EXPECT_EQ(identity::SerialOf(shown),
                      identity::SerialOf(set->GetAnimation(qlr::CStr(c.name), 0)->GetAnimation()))
                << c.bone;
        else
            EXPECT_EQ(shown, nullptr);
    }
}

TEST_F(AnimControllerTest, ResetStopsTheOverlayAndStraightensTheSpine)
{
    Add("signal_danger", 30);
    Make();
    owner.hasWeapon = true;
    owner.rear = qlr::Vector3(-1.0f, 0.0f, 0.5f);
    owner.front = owner.muzzle = qlr::Vector3(0.0f, 0.0f, 0.5f);
    owner.clockMs = 0.0f;
    controller->UpdateAim(nullptr, nullptr, game::AIM_ON, 0.0f, qlr::Vector3(0.0f, 100.0f, 0.5f), 45.0f);
    owner.clockMs = 100.0f;
    controller->UpdateAim(nullptr, nullptr, game::AIM_ON, 0.0f, qlr::Vector3(0.0f, 100.0f, 0.5f), 45.0f);
    ASSERT_TRUE(SpineTwisted());
    controller->PlayGesture(game::GESTURE_SIGNAL_DANGER);
    controller->Reset();
    EXPECT_EQ(Slot(owner.entity, 1), nullptr);
    EXPECT_EQ(controller->GetGesture(), 0);
    EXPECT_FALSE(SpineTwisted());
}

TEST_F(AnimControllerTest, TheHeadingSolveStopsAtOnceAheadAndSpendsAtMostTwentyRounds)
{
    const qlr::Vector3 pivot(0.0f, 0.0f, 0.0f);
    qlr::Vector3 muzzle(0.0f, 0.5f, 0.0f);
    auto ahead = CharacterAnimController::SolveHeading(pivot, muzzle, qlr::Vector3(1.0f, 0.0f, 0.0f),
                                                       qlr::Vector3(100.0f, 0.5f, 0.0f));
    EXPECT_EQ(ahead.rounds, 0);
    EXPECT_NEAR(ahead.error, 0.0f, 1e-4f);
    muzzle = qlr::Vector3(0.0f, 0.5f, 0.0f);
    auto aside = CharacterAnimController::SolveHeading(pivot, muzzle, qlr::Vector3(1.0f, 0.0f, 0.0f),
                                                       qlr::Vector3(0.0f, 100.0f, 0.0f));
    EXPECT_GT(aside.rounds, 0);
    EXPECT_LE(aside.rounds, CharacterAnimController::MAX_SOLVE_ROUNDS);
    EXPECT_NEAR(aside.error, 90.0f, 1.0f) << "a quarter turn, the muzzle's offset aside";
    // A target between the pivot and the muzzle is never reached.
    muzzle = qlr::Vector3(0.0f, 2.0f, 0.0f);
    auto inside = CharacterAnimController::SolveHeading(pivot, muzzle, qlr::Vector3(1.0f, 0.0f, 0.0f),
                                                        qlr::Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(inside.rounds, CharacterAnimController::MAX_SOLVE_ROUNDS);
    EXPECT_TRUE(std::isfinite(inside.error));
    auto up = CharacterAnimController::SolvePitch(pivot, qlr::Vector3(0.0f, 0.0f, 0.5f),
                                                  qlr::Vector3(1.0f, 0.0f, 0.0f), qlr::Vector3(100.0f, 0.0f, 50.0f));
    EXPECT_GT(up.rounds, 0);
    EXPECT_LE(up.rounds, CharacterAnimController::MAX_SOLVE_ROUNDS);
    EXPECT_NEAR(up.error, std::atan2(49.5f, 100.0f) * 57.29578f, 1.0f);
}

TEST_F(AnimControllerTest, AReversedTargetKeepsTheOldTurnForItsLatency)
{
    Make();
    owner.hasWeapon = true;
    owner.rear = qlr::Vector3(-1.0f, 0.0f, 0.5f);
    owner.front = owner.muzzle = qlr::Vector3(0.0f, 0.0f, 0.5f);
    // Ten degrees to either side.
    const qlr::Vector3 left(984.8f, 173.6f, 0.5f), right(984.8f, -173.6f, 0.5f);
    auto aim = [&](float clock, const qlr::Vector3& target) {
        owner.clockMs = clock;
        controller->UpdateAim(nullptr, nullptr, game::AIM_ON, 0.0f, target, 45.0f);
        return controller->GetYaw();
    };
    EXPECT_EQ(aim(0.0f, left), 0.0f) << "the first update starts waiting";
    EXPECT_EQ(aim(50.0f, left), 0.0f);
    const float committed = aim(70.0f, left);
    EXPECT_NEAR(committed, 10.0f, 0.1f) << "accepted after 60 ms";
    // The target crosses over: the old turn goes on by 2 degrees a frame.
    EXPECT_FLOAT_EQ(aim(100.0f, right), committed + 2.0f);
    EXPECT_FLOAT_EQ(aim(160.0f, right), committed + 4.0f);
    EXPECT_LT(aim(161.0f, right), committed) << "more than 60 ms later the turn reverses";

    // A longer latency from the console holds it longer.
    ASSERT_TRUE(CharacterAnimController::SetConsoleValue("ai_aimLatency", 200.0f));
    const float now = aim(200.0f, left);
    EXPECT_FLOAT_EQ(aim(361.0f, left), now - 2.0f);
    EXPECT_TRUE(CharacterAnimController::SetConsoleValue("ai_aimLatency", 60.0f));
    EXPECT_FALSE(CharacterAnimController::SetConsoleValue("ai_other", 1.0f));
    EXPECT_FALSE(CharacterAnimController::SetConsoleValue("ai_charAimSpd", std::nanf("")));
    EXPECT_EQ(CharacterAnimController::GetConsoleValue("ai_charAimSpd"), 45.0f);
}

TEST_F(AnimControllerTest, TheAimWordAndTheSpineTwistFollowEachCall)
{
    Make();
    owner.hasWeapon = true;
    owner.rear = qlr::Vector3(-1.0f, 0.0f, 0.5f);
    owner.front = owner.muzzle = qlr::Vector3(0.0f, 0.0f, 0.5f);
    const qlr::Vector3 left(0.0f, 1000.0f, 0.5f);
    for (float clock : {0.0f, 100.0f}) {
        owner.clockMs = clock;
        controller->UpdateAim(nullptr, nullptr, game::AIM_ON | 0x4u, 0.0f, left, 45.0f);
    }
    EXPECT_TRUE(SpineTwisted());
    EXPECT_EQ(controller->GetAimFlags(), game::AIM_ON | 0x4u);
    controller->SetCombatMode(true);
    EXPECT_EQ(controller->GetAimFlags(), game::AIM_COMBAT) << "the whole word is replaced";
    controller->UpdateAim(nullptr, nullptr, 0, 0.0f, left, 45.0f);
    EXPECT_FALSE(SpineTwisted()) << "without aiming on in the call the spine stays straight";
    EXPECT_EQ(controller->GetYaw(), 0.0f);
    // No weapon part: nothing to aim with.
    owner.hasWeapon = false;
    controller->UpdateAim(nullptr, nullptr, game::AIM_ON, 0.0f, left, 45.0f);
    EXPECT_EQ(controller->GetYaw(), 0.0f);
}

TEST_F(AnimControllerTest, TheMovementTwistsTheSpineByItsPitchWithinTheLimit)
{
    Add("relax_idle", 20);
    Make();
    controller->UpdateMovement(qlr::Vector3(1.0f, 0.0f, 0.0f), 0.0f, 90.0f, 0, 45.0f, false);
    qlr::Matrix43 shown;
    ASSERT_TRUE(Shown(owner.entity)->GetAdditionalTransform(Bone("spine"), shown));
    qlr::Matrix43 third(true);
    third.SetMatrix33(qlr::Matrix33::FromAngles(0.0f, 45.0f * 0.3333f, 0.0f, 1.0f));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(shown.m[r][c], third.m[r][c], 1e-5f) << "a third of the largest pitch";
    EXPECT_EQ(controller->GetNetPitch(), 90.0f) << "replicated as given";
    controller->UpdateMovement(qlr::Vector3(1.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0, 45.0f, false);
    EXPECT_FALSE(SpineTwisted());
}

TEST_F(AnimControllerTest, LeanMovesTowardItsTargetWithinItsRange)
{
    Add("relax_idle", 20);
    Make();
    const struct {
        std::uint32_t flags;
        float settles;
    } cases[] = {{game::MOVE_LEAN_LEFT, -45.0f}, {game::MOVE_LEAN_RIGHT, 30.0f}, {0, 0.0f}};
    for (const auto& c : cases) {
        Move(c.flags);
        EXPECT_NE(controller->GetLeanAngle(), c.settles) << "60 degrees a second";
        for (int i = 0; i < 40; ++i)
            Move(c.flags);
        EXPECT_NEAR(controller->GetLeanAngle(), c.settles, 0.1f);
    }
}

TEST_F(AnimControllerTest, TheNetworkStateReadsBackEqualAndABadOneIsKeptInRange)
{
    Make();
    controller->SetCombatMode(true);
    controller->UpdateMovement(qlr::Vector3(0.0f, 1.0f, 0.0f), 96.0f, -12.5f, 0, 45.0f, true);
    NetTestPacket packet(64);
    qlr::PacketSerializeOutputAdapter out(packet.get(), nullptr);
    controller->WriteState(out);
    ASSERT_FALSE(out.HasError());

    CharacterAnimController copy(&owner, "anm/soldier.aset", nullptr);
    qlr::PacketSerializeInputAdapter in(packet.get(), nullptr);
    copy.ReadState(in);
    EXPECT_EQ(copy.GetSpeed(), 96.0f);
    EXPECT_EQ(copy.GetNetPitch(), -12.5f);
    EXPECT_TRUE(copy.GetNetDirection() == qlr::Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(copy.GetAimFlags(), game::AIM_COMBAT);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    NetTestPacket bad(64);
    qlr::PacketSerializeOutputAdapter badOut(bad.get(), nullptr);
    badOut.WriteFloat(nan);
    badOut.WriteFloat(1e30f);
    badOut.WriteVector3(qlr::Vector3(nan, 2.0f, std::numeric_limits<float>::infinity()));
    badOut.WriteUInt32(0);
    qlr::PacketSerializeInputAdapter badIn(bad.get(), nullptr);
    copy.ReadState(badIn);
    EXPECT_EQ(copy.GetSpeed(), 0.0f);
    EXPECT_EQ(copy.GetNetPitch(), 90.0f);
    EXPECT_TRUE(copy.GetNetDirection() == qlr::Vector3(0.0f, 2.0f, 0.0f));

    // A state cut short changes nothing.
    NetTestPacket cut(std::vector<unsigned char>(packet.get()->data, packet.get()->data + 9));
    qlr::PacketSerializeInputAdapter cutIn(cut.get(), nullptr);
    copy.ReadState(cutIn);
    EXPECT_EQ(copy.GetNetPitch(), 90.0f);
    EXPECT_EQ(copy.GetAimFlags(), 0u);
}

} // namespace
