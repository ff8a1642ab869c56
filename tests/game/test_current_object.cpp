// The player's current object: the switch and what it tells the game, the
// unit cycle over the slots, the next unit when one is lost, and the number
// keys' assemblies with the group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection_fixture.h"
#include "support/registered_instances.h"

using selection_test::SideRig;

namespace {

using game::EntityBasic;

} // namespace

TEST(CurrentObjectTest, TheCurrentObjectAgainChangesNothing)
{
    SideRig rig;
    rig.player.SetControlled(true);
    ASSERT_NE(rig.player.SelectRecord(rig.player.GetAssembly(2), false, true), nullptr);
    rig.player.AddToGroup(rig.Unit(3));
    rig.player.SetHoverTarget(rig.Unit(5));
    const std::vector<std::string> calls = rig.session.calls;
    const std::vector<int> buttons = rig.session.buttons;
    const size_t handedOver = rig.session.directControl.size();

    EXPECT_EQ(rig.SlotOf(rig.player.SetCurrentObject(rig.Unit(2), false, false, true)), 2);
    EXPECT_EQ(rig.player.GetGroupCount(), 1u) << "the group stays though clear group was asked";
    EXPECT_EQ(rig.SlotOf(rig.player.GetHoverTarget()), 5);
    EXPECT_EQ(rig.player.GetCurrentAssembly()->GetSlotIndex(), 2);
    EXPECT_EQ(rig.session.calls, calls);
    EXPECT_EQ(rig.session.buttons, buttons);
    EXPECT_EQ(rig.session.directControl.size(), handedOver);
}

TEST(CurrentObjectTest, TheSwitchTellsTheGameWhatChanged)
{
    struct Case {
        const char* what;
        bool client, map, controlled, force, wreck;
        unsigned slot;
        int current;                       // slot current afterwards, -1 none
        std::vector<std::string> calls;    // what the game was asked, in order
        std::vector<int> buttons;
    };
    const std::vector<Case> cases = {
        {"a unit in the action view", false, false, true, false, false, 3, 3, {"burst"}, {3}},
        {"on the map the highlights clear", false, true, true, false, false, 3, 3, {"burst", "highlights"}, {3}},
        {"a client tells the server", true, false, false, false, false, 6, 6, {"switch 1 unit -1"}, {6}},
        {"a wreck is refused", false, false, true, false, true, 4, 1, {}, {}},
        {"a forced wreck is taken", false, false, true, true, true, 4, 4, {"burst"}, {4}},
        {"the barque's slot marks the last button", false, false, true, false, false, 10, 10, {"burst"}, {9}},
    };
    for (const Case& c : cases) {
        SideRig rig;
        game::Unit barque(nullptr, nullptr);
        const RegisteredInstances registered{&barque};
        rig.player.GetAssembly(10)->Adopt(&barque);
        rig.player.SetCurrentObject(rig.Unit(1));
        rig.session.calls.clear();
        rig.session.buttons.clear();
        rig.session.client = c.client;
        rig.session.map = c.map;
        rig.session.action = !c.map;
        rig.player.SetControlled(c.controlled);
        game::InteractiveEntity* target = c.slot == 10 ? static_cast<game::InteractiveEntity*>(&barque) : rig.Unit(c.slot);
        if (c.wreck)
            target->SetTraits(game::InteractiveEntity::Wreck);
        rig.player.SetCurrentObject(target, c.force, false, false);
        EXPECT_EQ(rig.CurrentSlot(), c.current) << c.what;
        EXPECT_EQ(rig.session.calls, c.calls) << c.what;
        EXPECT_EQ(rig.session.buttons, c.buttons) << c.what;
        if (c.current == int(c.slot))
            EXPECT_EQ(rig.SlotOf(rig.player.GetPreviousObject()), 1) << c.what;
        rig.player.SetCurrentObject(nullptr, true);
        rig.player.GetAssembly(10)->Adopt(nullptr);
    }
}

// A selection made for another player (a peer's unit action on the server,
// an AI side) does not take the local action view with it.
TEST(CurrentObjectTest, OnlyTheControlledPlayersSelectionTakesTheActionView)
{
    SideRig rig;
    rig.session.action = true;
    rig.player.SetControlled(false);
    ASSERT_EQ(rig.SlotOf(rig.player.SetCurrentObject(rig.Unit(3))), 3);
    EXPECT_TRUE(rig.session.directControl.empty());
    rig.player.SetControlled(true);
    ASSERT_EQ(rig.SlotOf(rig.player.SetCurrentObject(rig.Unit(4))), 4);
    ASSERT_EQ(rig.session.directControl.size(), 1u);
    EXPECT_EQ(rig.SlotOf(rig.session.directControl[0]), 4);
    rig.player.SetCurrentObject(nullptr, true);
}

TEST(CurrentObjectTest, ClearingTheCurrentObjectDropsTheAssemblyAndTellsAClient)
{
    SideRig rig;
    rig.session.client = true;
    rig.session.directEntity = rig.Unit(0);
    rig.player.SelectSlot(5);
    ASSERT_EQ(rig.CurrentSlot(), 5);
    rig.session.calls.clear();
    rig.session.directControl.clear();
    EXPECT_EQ(rig.player.SetCurrentObject(nullptr), nullptr);
    EXPECT_EQ(rig.player.GetCurrentAssembly(), nullptr);
    EXPECT_EQ(rig.SlotOf(rig.player.GetPreviousObject()), 5);
    EXPECT_EQ(rig.session.calls, std::vector<std::string>{"switch 2 none 1"});
    ASSERT_EQ(rig.session.directControl.size(), 1u) << "the game's own entity takes direct control again";
    EXPECT_EQ(rig.SlotOf(rig.session.directControl[0]), 0);
}

TEST(CurrentObjectTest, CycleUnitStepsOverTheSlotsSkippingTheCarrierAndWhatCannotBeChosen)
{
    struct Case {
        const char* what;
        unsigned from;
        int step;
        unsigned modeBits;
        std::vector<unsigned> wrecks;
        int expect;
    };
    const std::vector<Case> cases = {
        {"forward from the last Rizir wraps past the carrier", 8, +1, 0x6, {}, 1},
        {"back from the first Roridu wraps past the mirror and the barque", 1, -1, 0x6, {}, 8},
        {"a wreck is passed over", 2, +1, 0x6, {3}, 4},
        {"Rizir units not allowed: from the last Roridu back to the first", 4, +1, 0x4, {}, 1},
        {"the carrier steps to the first Roridu", 0, +1, 0x6, {}, 1},
        {"nothing else to choose keeps the current unit", 1, +1, 0x4, {2, 3, 4}, 1},
    };
    for (const Case& c : cases) {
        SideRig rig;
        rig.session.modeBits = c.modeBits;
        for (unsigned slot : c.wrecks)
            rig.Unit(slot)->SetTraits(game::InteractiveEntity::Wreck);
        rig.player.SetCurrentObject(rig.Unit(c.from), true);
        rig.player.CycleUnit(c.step);
        EXPECT_EQ(rig.CurrentSlot(), c.expect) << c.what;
    }

    // Without a current object the game makes its own choice.
    SideRig rig;
    EXPECT_EQ(rig.player.CycleUnit(+1), nullptr);
    EXPECT_EQ(rig.session.calls, std::vector<std::string>{"default selection"});
}

TEST(CurrentObjectTest, FindNextUnitPrefersTheGroupThenTheNearestThenTheCarrier)
{
    {
        // Only the lost unit and the carrier: slot 0, or -1 without a carrier.
        SideRig rig;
        for (unsigned slot = 1; slot <= 8; ++slot)
            if (slot != 3)
                rig.player.GetAssembly(slot)->SetFlags(EntityBasic::Destroyed);
        EXPECT_EQ(rig.player.FindNextUnit(rig.Unit(3)), 0);
        rig.player.GetAssembly(0)->Adopt(nullptr);
        EXPECT_EQ(rig.player.FindNextUnit(rig.Unit(3)), -1);
    }
    {
        // Units stand 100 apart by slot: the nearest of another slot wins,
        // unless a group member of the same kind stands by.
        SideRig rig;
        EXPECT_EQ(rig.player.FindNextUnit(rig.Unit(3)), 2);
        rig.player.AddToGroup(rig.Unit(1));
        rig.player.AddToGroup(rig.Unit(6));
        EXPECT_EQ(rig.player.FindNextUnit(rig.Unit(3)), 1) << "the Roridu of the group";
        EXPECT_EQ(rig.player.FindNextUnit(rig.Unit(7)), 6) << "the Rizir of the group";
        // A unit kept back or destroyed is no candidate; nor one of a kind
        // the control mode does not allow, while another can be chosen.
        rig.player.RemoveFromGroup(rig.Unit(1));
        rig.player.RemoveFromGroup(rig.Unit(6));
        rig.player.GetAssembly(2)->SetFlags(EntityBasic::Kept);
        rig.player.GetAssembly(4)->SetFlags(EntityBasic::Destroyed);
        rig.player.GetAssembly(1)->SetFlags(EntityBasic::Destroyed);
        EXPECT_EQ(rig.player.FindNextUnit(rig.Unit(3)), 5);
        rig.session.modeBits = 0x4;
        rig.player.GetAssembly(1)->ClearFlags(EntityBasic::Destroyed);
        EXPECT_EQ(rig.player.FindNextUnit(rig.Unit(3)), 1) << "the Rizir as near cannot be chosen";
        // The lost unit's next one is selected.
        rig.player.SetCurrentObject(rig.Unit(3));
        rig.player.SelectNextUnit(rig.Unit(3));
        EXPECT_EQ(rig.CurrentSlot(), 1);
        rig.session.destroying = true;
        rig.player.SelectNextUnit(rig.Unit(1));
        EXPECT_EQ(rig.CurrentSlot(), 1) << "nothing is chosen while the world goes";
    }
}

TEST(CurrentObjectTest, SelectAssemblyTogglesTheGroupOrSelectsTheSlot)
{
    SideRig rig;
    rig.player.SelectSlot(2, false, true);
    rig.player.AddToGroup(rig.Unit(2));
    // The current assembly itself, alone in its group: nothing changes.
    EXPECT_TRUE(rig.player.SelectAssembly(2, true));
    EXPECT_EQ(rig.player.GetGroupCount(), 1u);
    EXPECT_EQ(rig.CurrentSlot(), 2);
    EXPECT_EQ(rig.player.GetCurrentAssembly()->GetSlotIndex(), 2);

    // Another record joins, and leaves again.
    EXPECT_TRUE(rig.player.SelectAssembly(5, true));
    EXPECT_TRUE(rig.player.IsInGroup(rig.Unit(5)));
    EXPECT_TRUE(rig.player.SelectAssembly(5, true));
    EXPECT_FALSE(rig.player.IsInGroup(rig.Unit(5)));
    // With two, the current one leaves and the first remaining is current.
    rig.player.SelectAssembly(6, true);
    EXPECT_TRUE(rig.player.SelectAssembly(2, true));
    EXPECT_EQ(rig.player.GetGroupCount(), 1u);
    EXPECT_EQ(rig.CurrentSlot(), 6);

    // Without the toggle: the menu closes, the group clears, the slot is
    // selected; a slot the control mode forbids is refused.
    rig.session.calls.clear();
    EXPECT_TRUE(rig.player.SelectAssembly(3, false));
    EXPECT_EQ(rig.player.GetGroupCount(), 0u);
    EXPECT_EQ(rig.CurrentSlot(), 3);
    EXPECT_EQ(rig.session.calls.front(), "close menu");
    rig.session.modeBits = 0x4;
    EXPECT_FALSE(rig.player.SelectAssembly(7, false));
    EXPECT_EQ(rig.CurrentSlot(), 3);
    // The toggle is refused while the current assembly is kept back.
    rig.player.GetAssembly(3)->SetFlags(EntityBasic::Kept);
    EXPECT_FALSE(rig.player.SelectAssembly(2, true));
}

TEST(CurrentObjectTest, TheEffectiveUnitOfTheMirrorIsTheCarrierRecord)
{
    SideRig rig;
    EXPECT_EQ(rig.player.GetEffectiveUnit(), nullptr);
    rig.player.SetCurrentAssembly(rig.player.GetMirror());
    ASSERT_NE(rig.player.GetEffectiveUnit(), nullptr);
    EXPECT_EQ(rig.player.GetEffectiveUnit()->GetSlotIndex(), 0);
    rig.player.SetCurrentAssembly(rig.player.GetAssembly(4));
    EXPECT_EQ(rig.player.GetEffectiveUnit()->GetSlotIndex(), 4);
}
