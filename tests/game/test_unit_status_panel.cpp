// The unit status panel over layouts of its own: the readouts' formats and
// warning colours, the heat bar, the slot row that ends at the first gap,
// the sliding indicators (and the ones whose frame or image is missing),
// the low health and energy pulse, the shield that follows the unit, and
// layouts whose named widgets are missing or of another kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZeveDed/HUD/UnitStatusPanel.h"
#include "datalib/DataTemplateStore.h"
#include "hud_fixture.h"
#include "widgets/qlr_framewidget.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_simpleprogressbarwidget.h"
#include "world/qlr_entity.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// The layout colour of "Ammo", the panel's normal readout colour.
constexpr std::uint32_t kNormal = 0xFF00FF00u;

class UnitStatusPanelTest : public HudTest {
protected:
    void DropObjects() override
    {
        panel.reset();
        unit.reset();
    }
    static std::string Coloured(const char* cls, const char* name, const char* colour)
    {
        return std::string("<widget class=\"") + cls + "\" name=\"" + name +
               "\"><property name=\"position\" value=\"0 0\"/><property name=\"size\" value=\"40 20\"/>"
               "<property name=\"color\" value=\"" +
               colour + "\"/></widget>";
    }
    // Every readout, the indicators with frames of 100 x 200, and slots 1
    // and 3 without 2.
    std::string FullLayout() const
    {
        std::string w;
        for (const char* name : {"Spd", "Alt", "Elv", "Ang", "Health", "Energy", "WeaponName", "Collision", "Depth",
                                 "Island", "CaptionSpd", "CaptionCol"})
            w += W("TextWidget", name, "0 0", "40 20");
        w += Coloured("TextWidget", "Ammo", "0 1 0 1");
        for (const char* name : {"ProgressHealth", "ProgressShield", "ProgressEnergy", "ProgressOverHeat",
                                 "EnginePower", "ProgressAFB"})
            w += Coloured("ProgressBarWidget", name, "0 0 1 1");
        for (const char* name : {"Compas", "VerticalLeft", "VerticalRight", "AmmoImg", "ShieldImg", "WeaponVis01",
                                 "WeaponVis03", "VehicleBody", "VehicleTurret"})
            w += W("ImageWidget", name, "10 20", "24 24");
        w += W("FrameWidget", "Vertical", "0 0", "100 100");
        for (const char* name : {"VMovePower", "VMoveEngineLeft", "VMoveEngineRight", "HMoveEngineSteering",
                                 "VWeaponAngle"})
            w += W("FrameWidget", name, "0 0", "100 200",
                   W("ImageWidget", (std::string(name) + "Indicator").c_str(), "5 5", "10 10"));
        return W("WindowWidget", "PanelRoot", "0 0", "1280 720", w);
    }
    UnitStatusPanel& Load(const std::string& layout, int id = 3)
    {
        WriteLayout("gui/layouts/hud_test.layout", layout);
        CCameraHudTemplate record;
        record.ID = id;
        record.LayoutFile = "gui/layouts/hud_test.layout";
        panel = std::make_unique<UnitStatusPanel>(widgets.get(), &fake);
        EXPECT_TRUE(panel->LoadFromTemplate(record));
        return *panel;
    }
    qlr::Widget* Find(const char* name) const
    {
        return panel->GetRootWidget()->FindAnyWidget(qlr::CStr(name));
    }
    std::string Text(const char* name) const { return HudText(Find(name)); }
    std::uint32_t Colour(const char* name) const { return Find(name)->GetColor(); }
    void Readings(float health, float energy, float power, bool ready = true)
    {
        UnitReadings r;
        r.health = health;
        r.energy = energy;
        r.enginePower = power;
        r.weaponReady = ready;
        fake.readout.Refresh(&r);
    }

    std::unique_ptr<UnitStatusPanel> panel;
    std::unique_ptr<qlr::Entity> unit;
};

TEST_F(UnitStatusPanelTest, MotionReadoutsFormatTheirValues)
{
    UnitStatusPanel& p = Load(FullLayout());
    // Each value follows another so that it is drawn (a value equal to the
    // last shown one is not).
    const struct {
        float heading;
        const char* ang;
    } headings[] = {{90.0f, "270"}, {0.0f, "000"}, {359.5f, "000"}, {0.5f, "359"}, {180.0f, "180"}};
    for (const auto& c : headings) {
        p.SetMotionValues(0, 0, 0, c.heading, 0, 0, 0, 0);
        EXPECT_EQ(Text("Ang"), c.ang) << c.heading;
    }
    const struct {
        float elevation;
        const char* elv;
    } elevations[] = {{-1.0f, "-001"}, {0.0f, " 000"}, {12.7f, " 012"}, {-20.0f, "-020"}, {-0.5f, " 000"}};
    for (const auto& c : elevations) {
        p.SetMotionValues(0, 0, c.elevation, 0, 0, 0, 0, 0);
        EXPECT_EQ(Text("Elv"), c.elv) << c.elevation;
    }
    // The second readout warns below a third and two thirds of a reference
    // that exceeds it.
    const struct {
        float value, reference;
        const char* alt;
        std::uint32_t colour;
    } seconds[] = {{20.0f, 100.0f, "020", UnitStatusPanel::RED},
                   {50.0f, 100.0f, "050", UnitStatusPanel::ORANGE},
                   {80.0f, 100.0f, "080", kNormal},
                   {32.0f, 100.0f, "032", UnitStatusPanel::RED},
                   {10.0f, 5.0f, "010", kNormal}};
    for (const auto& c : seconds) {
        p.SetMotionValues(7.9f, c.value, 0, 0, 0, 0, c.reference, 0);
        EXPECT_EQ(Text("Alt"), c.alt) << c.value;
        EXPECT_EQ(Colour("Alt"), c.colour) << c.value;
    }
    EXPECT_EQ(Text("Spd"), "007");

    // The compass strip scrolls by the heading, the ladder by the pitch.
    p.SetMotionValues(0, 0, 0, 90.0f, 36.0f, 0, 0, 0);
    const float* compass = qlr::ImageWidget::SafeCast(Find("Compas"))->GetUV();
    EXPECT_FLOAT_EQ(compass[0], -0.25f);
    EXPECT_FLOAT_EQ(compass[2], 0.0f);
    EXPECT_FLOAT_EQ(compass[5], 1.0f);
    const float* ladder = qlr::ImageWidget::SafeCast(Find("VerticalRight"))->GetUV();
    EXPECT_FLOAT_EQ(ladder[1], 0.45f);
    EXPECT_FLOAT_EQ(ladder[2], 3.0f);
    EXPECT_FLOAT_EQ(ladder[5], 0.95f);
}

TEST_F(UnitStatusPanelTest, CollisionAndDepthWarnByDistance)
{
    UnitStatusPanel& p = Load(FullLayout());
    const struct {
        float value;
        const char *collision, *depth;
        std::uint32_t collisionColour, depthColour;
    } cases[] = {
        {300.0f, "---", "300 m", kNormal, kNormal},
        {150.0f, "150 m", "150 m", UnitStatusPanel::ORANGE, UnitStatusPanel::ORANGE},
        {50.0f, "050 m", "050 m", UnitStatusPanel::RED, UnitStatusPanel::RED},
        {250.0f, "250 m", "250 m", kNormal, kNormal},
        {198.0f, "198 m", "198 m", kNormal, kNormal},
        {1000.0f, "---", "1000 m", kNormal, kNormal},
    };
    for (const auto& c : cases) {
        p.SetNavalValues(0, 0, 0, c.value, c.value);
        EXPECT_EQ(Text("Collision"), c.collision) << c.value;
        EXPECT_EQ(Text("Depth"), c.depth) << c.value;
        EXPECT_EQ(Colour("Collision"), c.collisionColour) << c.value;
        EXPECT_EQ(Colour("Depth"), c.depthColour) << c.value;
    }
    // The island's name is written when the player reaches another one.
    fake.islandNames = {"Arkos", "Beryl"};
    fake.island = 1;
    p.SetNavalValues(0, 0, 0, 10, 10);
    EXPECT_EQ(Text("Island"), "Beryl");
    fake.island = -1;
    p.SetNavalValues(0, 0, 0, 10, 10);
    EXPECT_EQ(Text("Island"), "");
}

// The heat bar shows while heat is above zero and the panel is shown; past
// half heat green and blue fall to zero at full heat.
TEST_F(UnitStatusPanelTest, TheHeatBarReddensAsItFills)
{
    UnitStatusPanel& p = Load(FullLayout());
    auto* bar = qlr::SimpleProgressBarWidget::SafeCast(Find("ProgressOverHeat"));
    ASSERT_NE(bar, nullptr);
    p.SetMotionValues(0, 0, 0, 0, 0, 0, 0, 0.5f);
    EXPECT_FALSE(bar->IsVisible()) << "a hidden panel keeps its heat bar hidden";
    p.Show(true);
    const struct {
        float heat;
        bool shown;
        std::uint32_t colour;
        float value;
    } cases[] = {{0.5f, true, kNormal, 50.0f},
                 {0.75f, true, 0xFF007F7Fu, 75.0f},
                 {1.0f, true, 0xFF000000u, 100.0f},
                 {0.0f, false, 0, 0}};
    for (const auto& c : cases) {
        p.SetMotionValues(0, 0, 0, 0, 0, 0, 0, c.heat);
        EXPECT_EQ(bar->IsVisible(), c.shown) << c.heat;
        if (!c.shown)
            continue;
        EXPECT_EQ(bar->GetColor(), c.colour) << c.heat;
        EXPECT_FLOAT_EQ(bar->GetCurrent(), c.value) << c.heat;
    }
    // Shown again, the panel hides the bar until the next heat comes in.
    p.SetMotionValues(0, 0, 0, 0, 0, 0, 0, 0.6f);
    p.Show(true);
    EXPECT_FALSE(bar->IsVisible());
    p.SetMotionValues(0, 0, 0, 0, 0, 0, 0, 0.6f);
    EXPECT_TRUE(bar->IsVisible());
}

TEST_F(UnitStatusPanelTest, UnitValuesFillTextsAndBars)
{
    UnitStatusPanel& p = Load(FullLayout());
    Readings(0.5f, 0.25f, 0.75f, false);
    p.SetUnitValues(fake.readout, 12, true);
    EXPECT_EQ(Text("Ammo"), "12%");
    EXPECT_EQ(Colour("Ammo"), UnitStatusPanel::RED) << "a weapon that is not ready";
    EXPECT_EQ(Text("Health"), "050");
    EXPECT_EQ(Text("Energy"), "025");
    EXPECT_EQ(fake.unitReadouts, (std::vector<std::pair<int, int>>{{50, 25}})) << "the strategic interface's too";
    EXPECT_FLOAT_EQ(qlr::SimpleProgressBarWidget::SafeCast(Find("ProgressHealth"))->GetCurrent(), 50.0f);
    EXPECT_FLOAT_EQ(qlr::SimpleProgressBarWidget::SafeCast(Find("EnginePower"))->GetCurrent(), 0.75f);
    Readings(0.5f, 0.25f, 0.75f, true);
    p.SetUnitValues(fake.readout, 12, false);
    EXPECT_EQ(Text("Ammo"), "12");
    EXPECT_EQ(Colour("Ammo"), kNormal);

    // The power indicator glides to 1 - power by the time slice's share of
    // the way; the weapon angle jumps.
    HudIndicator* power = p.GetIndicator(UnitStatusPanel::POWER);
    ASSERT_NE(power, nullptr);
    p.Update(0.5f);
    EXPECT_FLOAT_EQ(power->GetCurrent(), 0.125f);
    EXPECT_FLOAT_EQ(Find("VMovePowerIndicator")->GetPos().y, 25.0f);
    EXPECT_FLOAT_EQ(Find("VMovePowerIndicator")->GetPos().x, 5.0f) << "the other coordinate stays";
    p.Update(5.0f);
    EXPECT_FLOAT_EQ(power->GetCurrent(), 0.25f) << "never past the target";
    p.SetMotionValues(0, 0, 29.0f, 0, 0, 0, 0, 0);
    p.Update(0.01f);
    EXPECT_FLOAT_EQ(p.GetIndicator(UnitStatusPanel::WEAPON_ANGLE)->GetCurrent(), 1.0f - 30.0f / 61.0f);
    // The steering indicator runs along x.
    p.SetNavalValues(0, 0, 0.5f, 0, 0);
    p.SnapNavalIndicators();
    EXPECT_FLOAT_EQ(Find("HMoveEngineSteeringIndicator")->GetPos().x, 50.0f);
}

// Slots run from WeaponVis01 to the first number missing; a slot is
// present when a weapon carries its number, and reddens as its level falls.
TEST_F(UnitStatusPanelTest, TheSlotRowEndsAtTheFirstGap)
{
    UnitStatusPanel& p = Load(FullLayout());
    ASSERT_EQ(p.GetWeaponSlotMarkerCount(), 1);
    unit = std::make_unique<qlr::Entity>();
    WeaponSlotMarker* marker = p.GetWeaponSlotMarker(0);
    EXPECT_EQ(marker->GetBaseColour(), 0xFFFFFFu);

    fake.weapons = {{2, 0.5f}};
    p.SetWeapon(unit.get(), "Cannon", 0);
    EXPECT_EQ(marker->GetAlphaWord(), WeaponSlotMarker::ABSENT_ALPHA);
    EXPECT_EQ(Text("WeaponName"), "Cannon");
    p.UpdateWeaponSlotLevels(unit.get());
    EXPECT_EQ(marker->GetImage()->GetColor(), 0x1FFFFFFFu) << "no weapon in the slot: full level";

    fake.weapons = {{2, 1.0f}, {0, 0.0f}, {0, 1.0f}};
    p.SetWeapon(unit.get(), "Cannon", 0);
    EXPECT_EQ(marker->GetAlphaWord(), WeaponSlotMarker::PRESENT_ALPHA);
    p.UpdateWeaponSlotLevels(unit.get());
    EXPECT_EQ(marker->GetImage()->GetColor(), 0xFFFF0000u) << "the first weapon of the slot, at level 0";
    fake.weapons = {{0, 0.5f}};
    p.UpdateWeaponSlotLevels(unit.get());
    EXPECT_EQ(marker->GetImage()->GetColor(), 0xFFFF7F7Fu);

    p.SetWeapon(unit.get(), nullptr, -1);
    EXPECT_FALSE(Find("WeaponName")->IsVisible());
    EXPECT_FALSE(Find("Ammo")->IsVisible());
    EXPECT_FALSE(Find("AmmoImg")->IsVisible());
    // Without an equipment list the slots stay as they were.
    fake.hasEquipment = false;
    fake.weapons = {};
    p.SetWeapon(unit.get(), "Cannon", 0);
    EXPECT_EQ(marker->GetAlphaWord(), WeaponSlotMarker::PRESENT_ALPHA);
}

// An indicator needs both its frame and its image; the half that exists is
// never moved.
TEST_F(UnitStatusPanelTest, AnIndicatorMissingAPartIsNeverTouched)
{
    std::string w = W("FrameWidget", "VMovePower", "0 0", "100 200");
    w += W("ImageWidget", "VWeaponAngleIndicator", "7 9", "10 10");
    w += W("FrameWidget", "VMoveEngineLeft", "0 0", "100 200", W("ImageWidget", "VMoveEngineLeftIndicator", "3 3", "4 4"));
    UnitStatusPanel& p = Load(W("WindowWidget", "PanelRoot", "0 0", "1280 720", w));
    EXPECT_EQ(p.GetIndicator(UnitStatusPanel::POWER), nullptr);
    EXPECT_EQ(p.GetIndicator(UnitStatusPanel::WEAPON_ANGLE), nullptr);
    ASSERT_NE(p.GetIndicator(UnitStatusPanel::ENGINE_LEFT), nullptr);
    Readings(1, 1, 0.3f);
    p.SetUnitValues(fake.readout, 0, false);
    p.SetMotionValues(1, 1, 20, 1, 1, 1, 1, 0);
    p.SetNavalValues(0.5f, 0.5f, 0.5f, 1, 1);
    p.OnUnitChanged(nullptr);
    p.SnapIndicators();
    p.SnapNavalIndicators();
    p.Update(1.0f);
    EXPECT_FLOAT_EQ(Find("VWeaponAngleIndicator")->GetPos().x, 7.0f);
    EXPECT_FLOAT_EQ(Find("VWeaponAngleIndicator")->GetPos().y, 9.0f);
    EXPECT_FLOAT_EQ(Find("VMoveEngineLeftIndicator")->GetPos().y, 100.0f);
}

// Health at or below a third, or energy at or below its threshold, pulse
// their bar red; otherwise the bar keeps its layout colour.
TEST_F(UnitStatusPanelTest, LowHealthAndEnergyPulseTheirBars)
{
    UnitStatusPanel& p = Load(FullLayout());
    unit = std::make_unique<qlr::Entity>();
    fake.unit = unit.get();
    const struct {
        float health, energy, threshold;
        bool healthLow, energyLow;
    } cases[] = {{0.33f, 0.5f, 0.2f, true, false},
                 {0.34f, 0.2f, 0.2f, false, true},
                 {0.9f, 0.9f, 0.2f, false, false},
                 {0.1f, 0.1f, 0.2f, true, true}};
    for (const auto& c : cases) {
        fake.unitState.health = c.health;
        fake.unitState.energy = c.energy;
        fake.unitState.energyThreshold = c.threshold;
        p.Show(true);
        // A rise at 16 radians a second: at 1/32 s sin^2(0.5) of full alpha.
        p.Update(1.0f / 32.0f);
        const std::uint32_t pulsed = static_cast<std::uint32_t>(0.229849f * 255.0f) << 24 | 0xFF0000u;
        EXPECT_EQ(Colour("ProgressHealth"), c.healthLow ? pulsed : 0xFF0000FFu) << c.health;
        EXPECT_EQ(Colour("ProgressEnergy"), c.energyLow ? pulsed : 0xFF0000FFu) << c.energy;
        EXPECT_EQ(p.GetWarningPulse().IsActive(), c.healthLow || c.energyLow);
    }
    // Without a controlled unit nothing warns.
    fake.unit = nullptr;
    p.Update(0.1f);
    EXPECT_EQ(Colour("ProgressHealth"), 0xFF0000FFu);
}

TEST_F(UnitStatusPanelTest, TheShieldAndOutlineFollowTheUnit)
{
    UnitStatusPanel& p = Load(FullLayout());
    unit = std::make_unique<qlr::Entity>();
    fake.unit = unit.get();
    for (bool shield : {true, false}) {
        fake.unitState.hasShield = shield;
        p.OnUnitChanged(unit.get());
        EXPECT_EQ(Find("ProgressShield")->IsVisible(), shield);
        EXPECT_EQ(Find("ShieldImg")->IsVisible(), shield);
    }
    fake.unitState.hasShield = true;
    p.OnUnitChanged(nullptr);
    EXPECT_FALSE(Find("ProgressShield")->IsVisible());

    ASSERT_NE(p.GetVehicleOutline(), nullptr);
    p.Show(true);
    EXPECT_TRUE(Find("VehicleTurret")->IsVisible());
    // Turret angle = wrap(H - (heading + 90)); the turret turns by minus it
    // about its pivot, the body's position.
    fake.unitState.heading = 10.0f;
    p.SetMotionValues(0, 0, 0, 300.0f, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(p.GetVehicleOutline()->GetPivotX(), 10.0f);
    EXPECT_FLOAT_EQ(p.GetVehicleOutline()->GetPivotY(), 20.0f);
    p.Show(false);
    EXPECT_FALSE(Find("VehicleBody")->IsVisible());
    EXPECT_FALSE(p.GetRootWidget()->IsVisible());
}

TEST_F(UnitStatusPanelTest, CaptionsTakeTheirKeysAndTheRecordIsKept)
{
    UnitStatusPanel& p = Load(FullLayout(), 6);
    EXPECT_TRUE(p.HasTemplateId(6));
    EXPECT_FALSE(p.HasTemplateId(3));
    EXPECT_TRUE(p.IsCameraSix());
    EXPECT_FALSE(p.GetRootWidget()->IsVisible()) << "loaded hidden";
    EXPECT_EQ(Text("CaptionSpd"), "");
    p.RefreshTexts();
    EXPECT_EQ(Text("CaptionSpd"), "#hud_speed");
    EXPECT_EQ(Text("CaptionCol"), "#hud_collision");

    CCameraHudTemplate missing;
    missing.ID = 9;
    missing.LayoutFile = "gui/layouts/none.layout";
    UnitStatusPanel lost(widgets.get(), &fake);
    EXPECT_FALSE(lost.LoadFromTemplate(missing));
    EXPECT_FALSE(lost.IsLoaded());
    EXPECT_TRUE(lost.HasTemplateId(9));
}

// Layouts that lack the named widgets, or have them as another kind, load
// and run every operation without touching them.
TEST_F(UnitStatusPanelTest, MissingOrRetypedWidgetsAreSkipped)
{
    std::string retyped;
    for (const char* name : {"Compas", "VerticalLeft", "AmmoImg", "ShieldImg", "WeaponVis01", "VehicleBody",
                             "VMovePowerIndicator", "VWeaponAngleIndicator"})
        retyped += W("TextWidget", name, "0 0", "10 10");
    for (const char* name : {"Spd", "Alt", "Elv", "Ang", "Ammo", "Health", "Energy", "WeaponName", "Collision",
                             "Depth", "Island", "CaptionSpd"})
        retyped += W("ImageWidget", name, "0 0", "10 10");
    for (const char* name : {"ProgressHealth", "ProgressShield", "ProgressEnergy", "ProgressOverHeat", "Vertical",
                             "VMovePower", "VWeaponAngle"})
        retyped += W("ImageWidget", name, "0 0", "10 10");
    unit = std::make_unique<qlr::Entity>();
    fake.unit = unit.get();
    fake.unitState.health = 0.1f;
    fake.weapons = {{0, 0.5f}};
    fake.islandNames = {"Arkos"};
    fake.island = 0;
    for (const std::string& layout : {W("WindowWidget", "PanelRoot", "0 0", "1280 720", retyped),
                                      W("WindowWidget", "PanelRoot", "0 0", "1280 720")}) {
        UnitStatusPanel& p = Load(layout);
        EXPECT_EQ(p.GetWeaponSlotMarkerCount(), 0);
        EXPECT_EQ(p.GetVehicleOutline(), nullptr);
        EXPECT_EQ(p.GetIndicator(UnitStatusPanel::POWER), nullptr);
        p.Show(true);
        Readings(0.1f, 0.1f, 0.5f);
        p.SetUnitValues(fake.readout, 3, true);
        p.SetMotionValues(10, 20, 30, 40, 50, 60, 70, 0.9f);
        p.SetNavalValues(1, 2, 3, 40, 50);
        p.SetWeapon(unit.get(), "Gun", 0);
        p.UpdateWeaponSlotLevels(unit.get());
        p.OnUnitChanged(unit.get());
        p.SnapIndicators();
        p.RefreshTexts();
        p.Update(0.1f);
        p.Show(false);
        EXPECT_EQ(HudText(Find("Spd")), "");
        EXPECT_EQ(HudText(Find("Compas")), "");
    }
}

} // namespace
