// The HUD object over panels of CameraHud records of the test's own and the
// data root's frame layout: which panel a camera id selects, the frame and
// the path marker that follow the choice, the strategic map and the live
// feed's change of size hiding both, the motion and ship readings handed to
// the panel, and the unit readout taken each frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/HUD/HudScreen.h"
#include "datalib/DataTemplateStore.h"
#include "hud_fixture.h"
#include "support/identity.h"
#include "world/qlr_entity.h"

namespace {

// A panel that keeps what it is handed.
class KeepingPanel : public UnitStatusPanel {
public:
    using UnitStatusPanel::UnitStatusPanel;
    void SetUnitValues(const UnitReadout& readout, int ammunition, bool asPercent) override
    {
        ++unitValues;
        health = readout.GetHealthPercent();
        this->ammunition = ammunition;
        this->asPercent = asPercent;
    }
    void SetMotionValues(float speed, float second, float elevation, float heading, float pitch, float roll,
                         float reference, float heat) override
    {
        motion = {speed, second, elevation, heading, pitch, roll, reference, heat};
    }
    void SetNavalValues(float left, float right, float steering, float collision, float depth) override
    {
        naval = {left, right, steering, collision, depth};
    }
    // The unit is read as a panel reads it.
    void SetWeapon(qlr::Entity* unit, const char* name, int slot) override
    {
        weapon = name ? name : "(none)";
        weaponSlot = slot;
        weaponUnits.push_back(identity::SerialOf(unit));
    }
    void OnUnitChanged(qlr::Entity* unit) override { unitChanges.push_back(unit != nullptr); }
    void SnapIndicators() override { ++snaps; }
    void SnapNavalIndicators() override { ++navalSnaps; }
    void RefreshTexts() override { ++captions; }
    void Update(float) override { ++updates; }

    int unitValues = 0, health = -1, ammunition = -1, snaps = 0, navalSnaps = 0, captions = 0, updates = 0;
    bool asPercent = false;
    std::vector<float> motion, naval;
    std::string weapon;
    int weaponSlot = -2;
    std::vector<unsigned> weaponUnits;
    std::vector<bool> unitChanges;
};

UnitStatusPanel* MakeKeepingPanel(qlr::IWidgetManager* widgets, HudServices* services)
{
    return new KeepingPanel(widgets, services);
}

class HudScreenTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        fsfix::Write(folder.File(std::string("data/") + HudFrame::LAYOUT),
                     bridge_test::ReadDataRoot(HudFrame::LAYOUT));
        for (const char* name : {"first", "second", "third", "six"})
            WriteLayout(std::string("gui/layouts/hud_") + name + ".layout",
                        W("WindowWidget", (std::string(name) + "Root").c_str(), "0 0", "1280 720"));
        // Two records of id 3: the later one's panel is the one id 3 selects.
        AddRecord(3, "gui/layouts/hud_first.layout");
        AddRecord(5, "gui/layouts/hud_second.layout");
        AddRecord(3, "gui/layouts/hud_third.layout");
        AddRecord(6, "gui/layouts/hud_six.layout");
        AddRecord(8, "gui/layouts/hud_missing.layout");
    }
    void DropObjects() override
    {
        screen.reset();
        for (qlr::Entity* unit : units)
            delete unit;
    }
    void AddRecord(int id, const char* layout)
    {
        auto record = std::make_unique<CCameraHudTemplate>();
        record->ID = id;
        record->TemplateId = id;
        record->LayoutFile = layout;
        records.push_back(std::move(record));
    }
    HudScreen& Make()
    {
        std::vector<const CCameraHudTemplate*> list;
        for (const auto& record : records)
            list.push_back(record.get());
        screen = std::make_unique<HudScreen>(widgets.get(), &fake, MakeKeepingPanel);
        EXPECT_TRUE(screen->LoadFrom(list));
        return *screen;
    }
    KeepingPanel* Current() const { return dynamic_cast<KeepingPanel*>(screen->GetCurrentPanel()); }
    std::string CurrentRoot() const
    {
        UnitStatusPanel* panel = screen->GetCurrentPanel();
        return panel && panel->GetRootWidget() ? panel->GetRootWidget()->GetName().cstr() : "";
    }
    bool PathRequested() const { return screen->GetFrame()->GetMarker(HudFrame::MARKER_PATH).GetState().requested; }
    qlr::Entity* NewUnit()
    {
        units.push_back(new qlr::Entity());
        return units.back();
    }

    std::vector<std::unique_ptr<CCameraHudTemplate>> records;
    std::unique_ptr<HudScreen> screen;
    std::vector<qlr::Entity*> units;
};

} // namespace

TEST_F(HudScreenTest, ACameraIdSelectsItsLastPanelAndAnUnknownOneHidesTheFrame)
{
    HudScreen& s = Make();
    EXPECT_EQ(s.GetPanelCount(), 5) << "a record whose layout is missing still has its panel";
    EXPECT_FALSE(s.GetPanel(4)->IsLoaded());
    EXPECT_EQ(s.GetCurrentPanel(), nullptr) << "none selected after load";
    EXPECT_FALSE(s.GetFrame()->IsShown());

    const struct {
        int id;
        bool cameraFree;
        const char* root; // "" for none
        bool frameShown, path;
    } cases[] = {
        {3, false, "thirdRoot", true, true}, {5, true, "secondRoot", true, true},
        {6, true, "sixRoot", true, false},                               // the camera six panel hides the path
        {9, true, "", false, true},                                      // none: the path follows the free camera
        {-1, false, "", false, false},       {8, false, "", true, true}, // its panel exists without widgets
    };
    for (const auto& c : cases) {
        fake.cameraFree = c.cameraFree;
        s.SelectPanel(c.id);
        if (*c.root || c.id == 8) {
            ASSERT_NE(s.GetCurrentPanel(), nullptr) << c.id;
            EXPECT_TRUE(s.GetCurrentPanel()->HasTemplateId(c.id));
            EXPECT_TRUE(s.GetCurrentPanel()->IsVisible()) << c.id;
        } else {
            EXPECT_EQ(s.GetCurrentPanel(), nullptr) << c.id;
        }
        EXPECT_EQ(CurrentRoot(), c.root) << c.id;
        EXPECT_EQ(s.GetFrame()->IsShown(), c.frameShown) << c.id;
        EXPECT_EQ(PathRequested(), c.path) << c.id;
    }
    s.SelectPanel(3);
    s.SelectPanel(5);
    EXPECT_FALSE(s.GetPanel(2)->IsVisible()) << "the panel left is hidden";
}

// The map, or the live feed shrinking or growing, hides panel and frame at
// the next update; back in the action view both show again, with the same
// widgets.
TEST_F(HudScreenTest, TheMapHidesPanelAndFrameAndClosingShowsThemAgain)
{
    HudScreen& s = Make();
    s.SelectPanel(5);
    const unsigned panelRoot = identity::SerialOf(s.GetCurrentPanel()->GetRootWidget());
    const unsigned frameRoot = identity::SerialOf(s.GetFrame()->GetRootWidget());
    const struct {
        bool map;
        int feed;
        bool shown;
    } cases[] = {{true, 1, false}, {false, 2, true}, {false, 3, false}, {false, 4, false}, {false, 2, true}};
    for (const auto& c : cases) {
        fake.mapShown = c.map;
        fake.liveFeedState = c.feed;
        s.Update(0.016f);
        EXPECT_EQ(s.IsSuppressed(), !c.shown) << c.map << c.feed;
        EXPECT_EQ(s.GetCurrentPanel()->GetRootWidget()->IsVisible(), c.shown) << c.map << c.feed;
        EXPECT_EQ(s.GetFrame()->GetRootWidget()->IsVisible(), c.shown) << c.map << c.feed;
    }
    EXPECT_EQ(identity::SerialOf(s.GetCurrentPanel()->GetRootWidget()), panelRoot);
    EXPECT_EQ(identity::SerialOf(s.GetFrame()->GetRootWidget()), frameRoot);
    // Selected while the map is up, a panel stays hidden.
    fake.mapShown = true;
    s.Update(0.016f);
    s.SelectPanel(3);
    EXPECT_FALSE(s.GetCurrentPanel()->IsVisible());
    EXPECT_FALSE(s.GetFrame()->IsShown());
}

// Heading is the angle less 90 wrapped to 0..360, pitch wrapped likewise,
// roll negated; the second readout is in metres (world units / 32).
TEST_F(HudScreenTest, MotionReachesThePanelInItsOwnAngles)
{
    HudScreen& s = Make();
    s.SetMotion(qlr::Vector3(45.0f, -30.0f, 10.0f), 120.0f, 640.0f, 50.0f, 7.0f, 0.5f);
    s.SetNavalValues(nullptr, 1, 2, 3, 4, 5);
    EXPECT_EQ(s.GetMotionValues()[2], 0.0f) << "nothing without a panel";

    s.SelectPanel(5);
    s.SetMotion(qlr::Vector3(45.0f, -30.0f, 10.0f), 120.0f, 640.0f, 50.0f, 7.0f, 0.5f);
    const std::vector<float> motion{120.0f, 20.0f, 7.0f, 315.0f, 330.0f, -10.0f, 50.0f, 0.5f};
    EXPECT_EQ(Current()->motion, motion);
    s.SetMotion(qlr::Vector3(450.0f, 400.0f, -5.0f), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Current()->motion[3], 0.0f);
    EXPECT_FLOAT_EQ(Current()->motion[4], 40.0f);
    EXPECT_FLOAT_EQ(Current()->motion[5], 5.0f);

    qlr::Entity* ship = NewUnit();
    s.SetNavalValues(ship, 0.5f, -0.5f, 0.25f, 150.0f, 40.0f);
    s.SetNavalValues(ship, 0.5f, -0.5f, 0.25f, 150.0f, 40.0f);
    EXPECT_EQ(Current()->naval, (std::vector<float>{0.5f, -0.5f, 0.25f, 150.0f, 40.0f}));
    EXPECT_EQ(Current()->navalSnaps, 1) << "snapped once, as the ship became the unit";
}

// Each frame: a changed readout goes to the panel (ammunition in percent
// when the weapon counts so), a new unit snaps the indicators and is
// announced once, a changed weapon sends its name and slot; without a
// controlled player the panel is not updated.
TEST_F(HudScreenTest, TheReadoutReachesThePanelWhenItChanges)
{
    HudScreen& s = Make();
    s.SelectPanel(5);
    qlr::Entity* unit = NewUnit();
    fake.unit = unit;
    UnitReadings readings;
    readings.ammunition = 30;
    readings.fill = 0.5f;
    readings.health = 0.75f;
    static const int weapon = 0;
    readings.weapon = &weapon;
    readings.weaponSlot = 2;
    readings.weaponName = "Cannon";
    fake.readout.Refresh(&readings);
    s.Update(0.016f);
    KeepingPanel* panel = Current();
    EXPECT_EQ(panel->unitValues, 1);
    EXPECT_EQ(panel->health, 75);
    EXPECT_EQ(panel->ammunition, 30);
    EXPECT_FALSE(panel->asPercent);
    EXPECT_EQ(panel->snaps, 1);
    EXPECT_EQ(panel->unitChanges, std::vector<bool>{true});
    EXPECT_EQ(panel->weapon, "Cannon");
    EXPECT_EQ(panel->weaponSlot, 2);
    EXPECT_EQ(panel->updates, 1);

    s.Update(0.016f);
    EXPECT_EQ(panel->unitValues, 1) << "unchanged readings are not sent again";
    EXPECT_EQ(panel->unitChanges.size(), 1u);

    fake.ammoInPercent = true;
    readings.ammunition = 20;
    fake.readout.Refresh(&readings);
    s.Update(0.016f);
    EXPECT_TRUE(panel->asPercent);
    EXPECT_EQ(panel->ammunition, fake.readout.GetAmmunitionPercent());

    // A language change rewrites the captions and the weapon's name at once
    // and the readings at the readout's next refresh, unchanged as they are.
    panel->weapon.clear();
    s.RefreshTexts();
    EXPECT_EQ(panel->captions, 1);
    EXPECT_EQ(panel->weapon, "Cannon");
    EXPECT_EQ(panel->unitValues, 2);
    fake.readout.Refresh(&readings);
    s.Update(0.016f);
    EXPECT_EQ(panel->unitValues, 3);

    // The unit removed is forgotten: the next change announces it anew.
    s.OnEntityRemoved(unit);
    EXPECT_EQ(s.GetCurrentUnit(), nullptr);
    fake.readout.RequestRefresh();
    fake.readout.Refresh(&readings);
    s.Update(0.016f);
    EXPECT_EQ(panel->snaps, 2);
    EXPECT_EQ(panel->unitChanges.size(), 2u);

    fake.hasPlayer = false;
    const int updates = panel->updates;
    s.Update(0.016f);
    EXPECT_EQ(panel->updates, updates);
}

// A unit that goes while the HUD holds it, without a word to the HUD (as
// a loaded save replaces the world's entities), is never read again: a
// changed weapon finds no unit to name it for, and the game's next unit is
// a new one, snapped and announced, wherever it was made.
TEST_F(HudScreenTest, AUnitThatWentIsNeverReadAgain)
{
    HudScreen& s = Make();
    s.SelectPanel(5);
    qlr::Entity* first = NewUnit();
    fake.unit = first;
    UnitReadings readings;
    readings.health = 0.5f;
    static const int weapon = 0;
    readings.weapon = &weapon;
    readings.weaponName = "Gun";
    fake.readout.Refresh(&readings);
    s.Update(0.016f);
    KeepingPanel* panel = Current();
    const unsigned firstSerial = identity::SerialOf(first);
    ASSERT_EQ(panel->weaponUnits, std::vector<unsigned>{firstSerial});

    units.pop_back();
    delete first;
    fake.unit = nullptr;
    fake.readout.RequestRefresh();
    s.Update(0.016f);
    EXPECT_EQ(panel->weaponUnits.size(), 1u) << "no unit to name the weapon for";
    EXPECT_EQ(s.GetCurrentUnit(), nullptr);

    qlr::Entity* second = NewUnit();
    fake.unit = second;
    fake.readout.Refresh(&readings);
    s.Update(0.016f);
    EXPECT_EQ(panel->snaps, 2);
    EXPECT_EQ(panel->unitChanges, (std::vector<bool>{true, true}));
    EXPECT_EQ(panel->weaponUnits, (std::vector<unsigned>{firstSerial, identity::SerialOf(second)}));
}

// The unit the player takes control of is the HUD's at once: its
// indicators snap as it is taken, not again when the readout names it; a
// unit let go is taken anew by the next readout. A new current item has the
// weapon written again without a change of readout.
TEST_F(HudScreenTest, AUnitTakenAndItsItemReachThePanel)
{
    HudScreen& s = Make();
    s.SelectPanel(5);
    KeepingPanel* panel = Current();
    qlr::Entity* unit = NewUnit();
    s.TakeUnit(unit);
    EXPECT_EQ(panel->snaps, 1);
    s.TakeUnit(unit);
    EXPECT_EQ(panel->snaps, 1) << "the same unit again";

    fake.unit = unit;
    UnitReadings readings;
    static const int weapon = 0;
    readings.weapon = &weapon;
    readings.weaponName = "Gun";
    fake.readout.Refresh(&readings);
    s.Update(0.016f);
    EXPECT_EQ(panel->snaps, 1);
    EXPECT_EQ(panel->unitChanges, std::vector<bool>{true}) << "announced with the readout";
    ASSERT_EQ(panel->weaponUnits.size(), 1u);

    s.RefreshWeapon();
    s.Update(0.016f);
    EXPECT_EQ(panel->weaponUnits.size(), 2u);
    s.Update(0.016f);
    EXPECT_EQ(panel->weaponUnits.size(), 2u) << "once";

    s.TakeUnit(nullptr);
    EXPECT_EQ(s.GetCurrentUnit(), nullptr);
    s.RefreshWeapon();
    fake.readout.Refresh(&readings);
    s.Update(0.016f);
    EXPECT_EQ(panel->snaps, 2) << "taken anew by the readout";
}

// The HUD hears of an entity that goes: the waypoint that pointed at it is
// cleared and the unit is forgotten.
TEST_F(HudScreenTest, AnEntityRemovedLeavesTheWaypointsAndTheUnit)
{
    HudScreen& s = Make();
    s.SelectPanel(5);
    qlr::Entity* target = NewUnit();
    fake.unit = target;
    UnitReadings readings;
    fake.readout.Refresh(&readings);
    s.Update(0.016f);
    HudWaypointMarker& marker = s.GetFrame()->GetMarker(HudFrame::MARKER_TARGET);
    HudWaypointMarker::State placed;
    placed.active = placed.enabled = placed.requested = placed.shown = true;
    marker.Restore(placed);
    marker.SetTarget(target);
    ASSERT_TRUE(marker.IsActive());

    s.OnEntityRemoved(NewUnit());
    EXPECT_TRUE(marker.IsActive()) << "another entity";
    EXPECT_EQ(identity::SerialOf(s.GetCurrentUnit()), identity::SerialOf(target));
    s.OnEntityRemoved(target);
    EXPECT_FALSE(marker.IsActive());
    EXPECT_EQ(s.GetCurrentUnit(), nullptr);
}

// A new game clears the custom waypoint: hidden, inactive, at the origin.
TEST_F(HudScreenTest, ANewGameClearsTheCustomWaypoint)
{
    HudScreen& s = Make();
    HudWaypointMarker::State placed;
    placed.name = "Home";
    placed.position = qlr::Vector3(5.0f, 6.0f, 7.0f);
    placed.active = placed.enabled = placed.requested = placed.shown = true;
    HudWaypointMarker& custom = s.GetFrame()->GetMarker(HudFrame::MARKER_CUSTOM);
    custom.Restore(placed);
    s.ResetForNewGame();
    EXPECT_FALSE(custom.IsActive());
    EXPECT_FALSE(custom.IsShown());
    EXPECT_EQ(custom.GetState().position, qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(custom.GetState().name, "Home") << "its name stays for the next target";
}
