// Heads-up display tests over layouts of their own: a data root with the
// layouts a test writes, a widget manager of 1280 x 720, and the game as the
// HUD asks it (HudFake), whose answers the test sets.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/HUD/HudServices.h"
#include "ZeveDed/Strategy/UnitReadout.h"
#include "bridge_fixture.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"

class HudFake : public HudServices {
public:
    bool IsMapShown() const override { return mapShown; }
    int GetLiveFeedState() const override { return liveFeedState; }
    UnitReadout* GetControlledReadout() override { return hasPlayer ? &readout : nullptr; }
    qlr::Entity* GetCurrentUnit() override { return hasPlayer ? unit : nullptr; }
    bool GetCommandCursor(int& kind, unsigned& flags) const override
    {
        kind = commandCursor;
        flags = commandFlags;
        return hasPlayer;
    }
    const char* DescribeUnit(const qlr::Entity*) const override { return "the test unit"; }
    bool IsAmmunitionInPercent() const override { return ammoInPercent; }
    bool IsCurrentCameraFree() const override { return cameraFree; }
    bool GetCruiseMissileTime(float& seconds) const override
    {
        seconds = cruiseSeconds;
        return hasCruiseMissile;
    }
    UpgradeState GetUpgradeState() const override { return upgrade; }
    void ShowUnitReadouts(int health, int energy) override { unitReadouts.push_back({health, energy}); }
    bool GetUnitState(const qlr::Entity* of, UnitState& state) const override
    {
        if (!of || !isUnit)
            return false;
        state = unitState;
        return true;
    }
    bool GetWeaponSlots(const qlr::Entity* of, std::vector<WeaponSlot>& out) const override
    {
        if (!of || !hasEquipment)
            return false;
        out = weapons;
        return true;
    }
    int GetCurrentIslandIndex() const override { return island; }
    const char* GetIslandName(int index) const override
    {
        return index >= 0 && index < static_cast<int>(islandNames.size()) ? islandNames[index].c_str() : nullptr;
    }
    bool GetAimView(AimView& out) const override
    {
        out = view;
        return hasCamera;
    }
    // A camera at the origin looking along +y: a point straight ahead lands
    // on the screen centre, and each unit of x or z off the axis moves it by
    // pixelsPerUnit pixels.
    bool ProjectToScreen(const qlr::Vector3& point, float& x, float& y) const override
    {
        if (!hasCamera)
            return false;
        x = 640.0f + point.x * pixelsPerUnit;
        y = 360.0f - point.z * pixelsPerUnit;
        return true;
    }
    qlr::Vector3 GetHudPoint(const qlr::Entity*) const override { return hudPoint; }

    bool mapShown = false;
    int liveFeedState = 2;
    bool hasPlayer = true;
    // The command mode's cursor kind and blink flags (13: none).
    int commandCursor = 13;
    unsigned commandFlags = 0;
    UnitReadout readout;
    qlr::Entity* unit = nullptr;
    bool ammoInPercent = false;
    bool cameraFree = false;
    bool hasCruiseMissile = false;
    float cruiseSeconds = 0.0f;
    UpgradeState upgrade;
    std::vector<std::pair<int, int>> unitReadouts;
    bool isUnit = true;
    UnitState unitState;
    bool hasEquipment = true;
    std::vector<WeaponSlot> weapons;
    int island = -1;
    std::vector<std::string> islandNames;
    bool hasCamera = true;
    AimView view;
    float pixelsPerUnit = 1.0f;
    qlr::Vector3 hudPoint{0.0f, 1000.0f, 0.0f};
};

class HudTest : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        widgets.reset(dynamic_cast<qlr::IWidgetManager*>(qlr::CreateWidgetManager(nullptr, 1280, 720)));
        ASSERT_NE(widgets, nullptr);
    }
    void TearDown() override
    {
        DropObjects();
        widgets.reset();
        BridgeTest::TearDown();
    }
    // What the test made over the widgets goes before them.
    virtual void DropObjects() {}
    void WriteLayout(const std::string& path, const std::string& widgetsXml)
    {
        fsfix::Write(folder.File("data/" + path),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<layout>" + widgetsXml + "</layout>\n");
    }
    // A widget of a class, a name and a rectangle, with the children given.
    static std::string W(const char* cls, const char* name, const char* pos, const char* size,
                         const std::string& children = "")
    {
        return std::string("<widget class=\"") + cls + "\" name=\"" + name +
               "\"><property name=\"position\" value=\"" + pos + "\"/><property name=\"size\" value=\"" + size +
               "\"/>" + children + "</widget>";
    }

    std::unique_ptr<qlr::IWidgetManager> widgets;
    HudFake fake;
};

inline std::string HudText(const qlr::Widget* widget)
{
    std::string out;
    const auto* text = qlr::TextWidget::SafeCast(widget);
    for (const qlr::wchar* c = text ? text->GetText().cstr() : nullptr; c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}
