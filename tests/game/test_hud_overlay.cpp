// The marker overlay on a 1280 x 720 screen: which characters crowd into
// group frames, which markers stay single, the transitions that animate a
// change of grouping, and the slot badges of the player's carrier units.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "ZeveDed/HUD/HudMarkerOverlay.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "hud_fixture.h"
#include "hud_marker_fakes.h"
#include "hud_radar_fakes.h"
#include "world/qlr_entity.h"

namespace {

class OverlayTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        overlay.SetContext(&view, &game, &game);
        game.Of(eye).position = qlr::Vector3(0, 0, 0);
        game.controlled = &eye;
    }
    // A dying marker leaves the overlay, as the HUD frame has it do.
    void DropObjects() override
    {
        for (const auto& m : markers)
            overlay.RemoveMarker(m.get());
        markers.clear();
        entities.clear();
    }
    // A character of the owner whose HUD point projects to (x, y).
    HudTargetMarker& Character(float x, float y, int owner = 2, float strength = 0.9f)
    {
        entities.push_back(std::make_unique<qlr::Entity>());
        RadarGameFake::Info& info = game.Of(*entities.back());
        info.character = true;
        info.owner = owner;
        info.hudPoint = qlr::Vector3(x, y, 0.5f);
        info.position = qlr::Vector3(x, y, 0.0f);
        markers.push_back(std::make_unique<HudTargetMarker>(entities.back().get(), &game));
        strengths.push_back(strength);
        return *markers.back();
    }
    void Frame()
    {
        overlay.ClearEntries();
        for (std::size_t i = 0; i < markers.size(); ++i)
            overlay.AddEntry(strengths[i], markers[i].get());
        overlay.Layout();
    }
    bool Grouped(const HudTargetMarker& m) const
    {
        for (const auto& g : overlay.GetGroups())
            for (const HudTargetMarker* member : g.members)
                if (member == &m)
                    return true;
        return false;
    }

    HudViewFake view;
    RadarGameFake game;
    HudMarkerOverlay overlay;
    qlr::Entity eye;
    std::vector<std::unique_ptr<qlr::Entity>> entities;
    std::vector<std::unique_ptr<HudTargetMarker>> markers;
    std::vector<float> strengths;
};

} // namespace

// Within 65 pixels on both axes characters of one owner group; 70 apart in
// x they do not; other owners, other kinds, markers off screen or without
// strength never join.
TEST_F(OverlayTest, NeighboursOfOneOwnerGroup)
{
    struct Case {
        const char* what;
        float dx, dy;
        int owner;
        bool character;
        float y;
        float strength;
        bool grouped;
    };
    const Case cases[] = {
        {"60 px apart", 60, 0, 2, true, 300, 0.9f, true},
        {"65 px apart on both axes", 65, 65, 2, true, 300, 0.9f, true},
        {"70 px apart in x", 70, 0, 2, true, 300, 0.9f, false},
        {"another owner", 10, 0, 3, true, 300, 0.9f, false},
        {"not a character", 10, 0, 2, false, 300, 0.9f, false},
        {"off screen", 10, 0, 2, true, 800, 0.9f, false},
        {"without strength", 10, 0, 2, true, 300, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropObjects();
        strengths.clear();
        HudTargetMarker& a = Character(400, 300);
        HudTargetMarker& b = Character(400 + c.dx, c.y + c.dy, c.owner, c.strength);
        game.Of(*b.GetEntity()).character = c.character;
        Frame();
        EXPECT_EQ(Grouped(a), c.grouped);
        EXPECT_EQ(Grouped(b), c.grouped);
        EXPECT_EQ(overlay.GetGroupCount(), c.grouped ? 1u : 0u);
        EXPECT_EQ(overlay.GetEntries().size(), c.grouped ? 0u : 2u) << "grouped entries leave the list";
    }
}

// A chain of neighbours is one group: its box is the union of the members'
// squares clamped into the screen, its strength the largest, and it stands
// at the mean of its members' positions.
TEST_F(OverlayTest, AGroupIsTheWholeChainAtItsMembersMeanPosition)
{
    Character(20, 300, 2, 0.5f);
    Character(80, 300, 2, 0.8f);
    Character(140, 340, 2, 0.3f);
    Frame();
    ASSERT_EQ(overlay.GetGroupCount(), 1u);
    const HudMarkerOverlay::Group& g = overlay.GetGroups()[0];
    EXPECT_EQ(g.members.size(), 3u);
    EXPECT_FLOAT_EQ(g.box.x0, 0.0f) << "clamped to the screen";
    EXPECT_FLOAT_EQ(g.box.y0, 268.0f);
    EXPECT_FLOAT_EQ(g.box.x1, 172.0f);
    EXPECT_FLOAT_EQ(g.box.y1, 372.0f);
    EXPECT_FLOAT_EQ(g.strength, 0.8f);
    EXPECT_FLOAT_EQ(g.position.x, 80.0f);
    EXPECT_NEAR(g.position.y, 313.333f, 1e-3f);
    EXPECT_NEAR(overlay.EyeDistance(g.position), qlr::Vector3(80.0f, 313.333f, 0.0f).Length(), 1e-2f);
}

// The lock candidate and the locked target stay out of a crowd they stand
// in; a target still being locked may be grouped.
TEST_F(OverlayTest, TheLockCandidateAndTheLockedTargetAreNeverGrouped)
{
    HudTargetMarker& a = Character(400, 300);
    HudTargetMarker& b = Character(420, 300);
    HudTargetMarker& c = Character(440, 300);
    game.candidate = a.GetEntity();
    game.lockTarget = c.GetEntity();
    game.lockComplete = true;
    Frame();
    EXPECT_FALSE(Grouped(a));
    EXPECT_FALSE(Grouped(c));
    EXPECT_FALSE(Grouped(b)) << "alone in what is left";
    game.lockComplete = false;
    Frame();
    EXPECT_TRUE(Grouped(b));
    EXPECT_TRUE(Grouped(c));
    EXPECT_FALSE(Grouped(a));
}

// Eight crowds take the eight group frames; a ninth stays single, shown
// as two markers.
TEST_F(OverlayTest, ANinthCrowdStaysUngrouped)
{
    for (int i = 0; i < 9; ++i) {
        const float x = 60.0f + 130.0f * static_cast<float>(i);
        Character(x, 300);
        Character(x + 20.0f, 300);
    }
    Frame();
    EXPECT_EQ(overlay.GetGroupCount(), HudMarkerOverlay::GROUP_COUNT);
    EXPECT_FALSE(Grouped(*markers[16]));
    EXPECT_FALSE(Grouped(*markers[17]));
    EXPECT_EQ(overlay.GetEntries().size(), 2u);
    // The same the next frame: the refusal does not pile up.
    Frame();
    EXPECT_EQ(overlay.GetGroupCount(), HudMarkerOverlay::GROUP_COUNT);
}

// A group that breaks up gives each marker one transition from the old box
// to its own, lasting 0.3 s; a group that forms gives its new members one
// each; a marker that dies leaves its transitions.
TEST_F(OverlayTest, BreakingUpGivesOneTransitionPerMarker)
{
    Character(400, 300);
    Character(420, 300);
    Character(440, 300);
    Frame();
    ASSERT_EQ(overlay.GetGroupCount(), 1u);
    EXPECT_EQ(overlay.GetTransitions().size(), 3u) << "each member glides into the new group";
    overlay.StepTransitions(0.3f);
    EXPECT_TRUE(overlay.GetTransitions().empty());

    for (std::size_t i = 0; i < markers.size(); ++i)
        game.Of(*entities[i]).hudPoint = qlr::Vector3(200.0f + 300.0f * static_cast<float>(i), 300.0f, 0.5f);
    Frame();
    EXPECT_EQ(overlay.GetGroupCount(), 0u);
    ASSERT_EQ(overlay.GetTransitions().size(), 3u);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const MarkerTransition& t = *overlay.GetTransitions()[i];
        ASSERT_EQ(t.GetMembers().size(), 1u);
        EXPECT_EQ(t.GetMembers().front(), markers[i].get());
        EXPECT_FLOAT_EQ(t.GetStart().x0, 368.0f) << "from the old group's box";
        EXPECT_FLOAT_EQ(t.GetStrength(), 0.9f);
    }
    overlay.StepTransitions(0.15f);
    EXPECT_EQ(overlay.GetTransitions().size(), 3u);
    EXPECT_NEAR(overlay.GetTransitions()[0]->GetCurrent().x0, (368.0f + 168.0f) / 2.0f, 1e-3f)
        << "halfway to the marker's own box";
    overlay.StepTransitions(0.15f);
    EXPECT_TRUE(overlay.GetTransitions().empty());

    Frame();
    overlay.RemoveMarker(markers[1].get());
    EXPECT_TRUE(overlay.GetTransitions().empty());
    for (const auto& e : overlay.GetEntries())
        EXPECT_NE(e.marker, markers[1].get());
}

// Two groups that merge give a transition from each old box; characters of
// one group that split into two groups give one from the old box to each.
TEST_F(OverlayTest, MergesAndSplitsGlideFromEachOldBox)
{
    Character(200, 300);
    Character(220, 300);
    Character(600, 300);
    Character(620, 300);
    Frame();
    ASSERT_EQ(overlay.GetGroupCount(), 2u);
    overlay.StepTransitions(1.0f);
    game.Of(*entities[2]).hudPoint = qlr::Vector3(260, 300, 0.5f);
    game.Of(*entities[3]).hudPoint = qlr::Vector3(280, 300, 0.5f);
    Frame();
    ASSERT_EQ(overlay.GetGroupCount(), 1u);
    EXPECT_EQ(overlay.GetTransitions().size(), 2u);
    overlay.StepTransitions(1.0f);

    game.Of(*entities[2]).hudPoint = qlr::Vector3(900, 300, 0.5f);
    game.Of(*entities[3]).hudPoint = qlr::Vector3(920, 300, 0.5f);
    Frame();
    ASSERT_EQ(overlay.GetGroupCount(), 2u);
    EXPECT_EQ(overlay.GetTransitions().size(), 2u);
    for (const auto& t : overlay.GetTransitions())
        EXPECT_EQ(t->GetMembers().size(), 4u) << "the old box's markers";
}

// The player's carrier units carry the badge of their slot: the Roridu in
// slot 1 image 2, the Rizir in slot 8 image 9, offset by kind.
TEST_F(OverlayTest, CarrierUnitsCarryTheirSlotBadge)
{
    EXPECT_EQ(overlay.GetBadgeImage(1), 2);
    EXPECT_EQ(overlay.GetBadgeImage(8), 9);
    EXPECT_EQ(overlay.GetBadgeImage(0), 0);
    EXPECT_EQ(overlay.GetBadge(9), nullptr);

    game.widgets = widgets.get();
    overlay.MakeWidgets(nullptr);
    HudTargetMarker& roridu = Character(300, 300);
    HudTargetMarker& rizir = Character(900, 300);
    for (auto [marker, slot, isRizir] : {std::tuple{&roridu, 1, false}, std::tuple{&rizir, 8, true}}) {
        RadarGameFake::Info& info = game.Of(*marker->GetEntity());
        info.side = HudMarkerHost::SIDE_LOCAL;
        info.character = false;
        info.carrierUnit = true;
        info.slot = slot;
        info.rizir = isRizir;
    }
    Frame();
    const qlr::Widget* one = overlay.GetBadge(1)->GetWidget();
    const qlr::Widget* eight = overlay.GetBadge(8)->GetWidget();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(eight, nullptr);
    EXPECT_TRUE(one->IsVisible());
    EXPECT_TRUE(eight->IsVisible());
    EXPECT_FALSE(overlay.GetBadge(2)->GetWidget()->IsVisible());
    EXPECT_FLOAT_EQ(one->GetPos().x, 300.0f);
    EXPECT_FLOAT_EQ(one->GetPos().y, 284.0f);
    EXPECT_FLOAT_EQ(eight->GetPos().x, 916.0f);
    EXPECT_FLOAT_EQ(eight->GetSize().x, 12.0f);

    game.Of(*rizir.GetEntity()).side = HudMarkerHost::SIDE_OTHER;
    Frame();
    EXPECT_FALSE(eight->IsVisible()) << "an enemy's unit carries none";
    overlay.Clear();
    EXPECT_FALSE(one->IsVisible());
}
