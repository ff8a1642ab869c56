// The strategic view over islands and markers the test places: the switch
// between the map and the action view and its refusals, the islands the
// cursor hovers by the zoom, the marker the cursor points, the pointer
// shape the session chooses, and the map's press and click.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Control/ActionDispatcher.h"
#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/NavalBasic.h"
#include "ZeveDed/Entities/Records/NavalRecordUnit.h"
#include "ZeveDed/Entities/StandIns/StandInMapOrderQueries.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/FilmGrainFlicker.h"
#include "ZeveDed/Session/LayoutGameView.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "bridge_fixture.h"
#include "recording_player_orders.h"
#include "fixed_warp.h"
#include "math/qlr_random.h"
#include "resources/qlr_vobject.h"
#include "standins/GameStandIns.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "ZeveDed/Interface/PointerCursor.h"
#include "island_identity.h"
#include "support/bench_world.h"
#include "support/identity.h"
#include "support/scripted_input.h"
#include "support/shipped_carrier_rows.h"
#include "support/recording_hud.h"
#include "support/recording_player_controller.h"
#include "ZeveDed/Control/PlayerController.h"
#include "support/recording_strategic_view.h"
#include "support/recording_ui.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "template_cache.h"
#include "widgets/qlr_widget.h"
#include "world/qlr_camera.h"
#include "script/qlr_scriptcontext.h"

namespace {

using qlr::Vector3;

// A cutscene that plays while the test says so.
class ToggleCutscenes : public CutscenePlayer {
public:
    bool StartLooped(qlr::Entity*) override { return true; }
    void Stop(qlr::Entity*) override {}
    void StopAll() override {}
    void InitPoints(qlr::BaseWorld*) override {}
    bool IsRunning() const override { return playing; }
    bool HasCurrent() const override { return playing; }
    bool IsCurrentFinished() const override { return !playing; }
    bool playing = false;
};

class MapGame : public CGame {
public:
    void OnGameEvent(const char* name) override { events.emplace_back(name); }
    void OnCarrierUnitEvent(qlr::Instance* unit, const char* name) override
    {
        unitEvents.emplace_back(unit, name);
    }
    std::vector<std::string> events;
    std::vector<std::pair<qlr::Instance*, std::string>> unitEvents;
};

// An interactive entity that answers the building test, as a building does.
// A unit of the carrier's class.
class MapCarrier : public game::Unit {
public:
    MapCarrier() : game::Unit(nullptr, nullptr) {}
    bool IsCarrier() override { return true; }
};

class MapBuilding : public game::InteractiveEntity {
public:
    MapBuilding() : InteractiveEntity(nullptr, nullptr) {}
    bool IsBuilding() override { return true; }
};

// Islands A (1000, 1000) and B (3000, 1000), radius 100 and area size 100;
// A is the current island. Player 1 ("Me") is controlled, player 2 the
// enemy. The map camera is the session's strategy camera in a world of the
// test, over three zoom levels: level 0 (where it starts) 1200 units high,
// islands not selectable, their selection at scale 1; level 1 600 high,
// scale 0.5; level 2 2400 high, scale 2; islands selectable on both.
// The strategic view and the heads-up display are the stand-ins,
// the game view is loaded from the data root's layout over a widget
// manager of its own; the UI answers as each test sets it, the controls
// module (the map on "m", the function key on "shift") as the test's keys
// and input state say.
//
// The pointer flag is not the controls' own: the test sets it.
class StrategicControls : public scriptedinput::ScriptedControls {
public:
    StrategicControls()
        : ScriptedControls("<settings><controls><action><key code=\"m\" action=\"map\"/></action><shortcut>"
                           "<key code=\"shift\" action=\"func_function\"/></shortcut></controls></settings>")
    {
        // The first frames settle the control mode.
        Frame({});
        Frame({});
    }
    bool GetPointerFlag() const override { return pointerFlag; }
    bool pointerFlag = true;
    // The function key held (or let go) over two frames.
    void HoldModifier(bool down)
    {
        Frame(down ? std::initializer_list<qlr::uint>{42} : std::initializer_list<qlr::uint>{});
        Frame(down ? std::initializer_list<qlr::uint>{42} : std::initializer_list<qlr::uint>{});
    }
    // The local input state's three pointer switches.
    void SetPointerSwitches(bool first, bool second, bool third)
    {
        InputState& state = GetPlayerController().GetPlayerInputState();
        state.SetActionFlag(first);
        state.SetExtraKey(second);
        state.SetStickInUse(third);
    }
};

class StrategicMap : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        saved = GetGameParts();
        GameParts parts = saved;
        parts.createGameView = []() -> GameView* { return new LayoutGameView(); };
        parts.createHud = MakeRecordingHud;
        parts.createStrategicView = MakeRecordingStrategicView;
        parts.findPlayerController = RecordingPlayerController::Find;
        parts.createCutscenePlayer = []() -> CutscenePlayer* { return new ToggleCutscenes(); };
        SetGameParts(parts);
        SetUIManager(&ui);
        SetInputManager(&input);
        // The game's classes bound: the session makes its map camera of
        // the scripts' class.
        ASSERT_TRUE(LoadAndBind("")) << LogText();
        const std::vector<uint8_t> rows = TemplateCache(
            {{"CameraZoom",
              {{1, {{"Zoom", 1200.0f}, {"ScaleIslandSelection", 1.0f}, {"IslandA", 1.0f}, {"IslandB", 1.0f},
                    {"IslandC", 1.0f}}},
               {2, {{"Zoom", 600.0f}, {"ScaleIslandSelection", 0.5f}, {"CanSelectIsland", 1.0f}, {"IslandA", 1.0f},
                    {"IslandB", 1.0f}, {"IslandC", 1.0f}}},
               {3, {{"Zoom", 2400.0f}, {"ScaleIslandSelection", 2.0f}, {"CanSelectIsland", 1.0f}, {"IslandA", 1.0f},
                    {"IslandB", 1.0f}, {"IslandC", 1.0f}}}}}},
            "strategicmap");
        store = std::make_unique<DataTemplateStore>("", rows.data(), rows.size(), "strategicmap");
        ASSERT_EQ(store->Result, 0);
        fsfix::Write(folder.File(std::string("data/") + LayoutGameView::LAYOUT),
                     bridge_test::ReadDataRoot(LayoutGameView::LAYOUT));
        widgets.reset(dynamic_cast<qlr::IWidgetManager*>(qlr::CreateWidgetManager(nullptr, 1280, 720)));
        ASSERT_NE(widgets, nullptr);
        {
            const game::RecordingPlayerOrders::Chosen recorder;
            game = std::make_unique<MapGame>();
        }
        SetGame(game.get());
        for (const float x : {1000.0f, 3000.0f}) {
            const char* name = x < 2000.0f ? "A" : "B";
            islands.push_back(std::make_unique<IslandModel>(name, name, ""));
            islands.back()->SetPosition(Vector3(x, 1000.0f, 0.0f));
            islands.back()->SetRadius(100.0f);
            islands.back()->SetAreaSize(100.0f);
            islands.back()->SetEnabledOnMap(true);
            islands.back()->AddDockPoint(Vector3(x + 50.0f, 1000.0f, 0.0f));
            game->RegisterIsland(islands.back().get());
        }
        game->SetCurrentIsland(islands[0].get());
        game->AddPlayer("Neutral", 0u, 0u, 0u);
        game->CreatePlayers();
        game->SetControlledPlayer(1);
        me = game->GetPlayer(1);
        enemy = game->GetPlayer(2);
        me->BuildAssemblies({{1, 3211}});
        // Each side is its own script object, as the scripts' players are.
        me->SetScriptObject(me);
        enemy->SetScriptObject(enemy);
        game->InitIslandMaps();
        ASSERT_TRUE(game->GetSubsystems().cameras.CreateStrategyCamera(&mapWorld)) << LogText();
        camera = game->GetStrategyCamera();
        ASSERT_EQ(camera->GetLevels().size(), 3u);
        ASSERT_EQ(camera->GetCurrentLevel(), 0);
        hud = static_cast<RecordingHud*>(game->GetHud());
        view = static_cast<RecordingStrategicView*>(game->GetStrategicView());
        gameView = static_cast<LayoutGameView*>(game->GetGameView());
        ASSERT_TRUE(gameView->Load()) << LogText();
        ui.m_cursorMode = true;
        gamestandins::StepLog().clear();
    }
    void TearDown() override
    {
        for (const auto& unit : units)
            qlr::ScriptContext::UnregisterInstance(unit.get());
        for (auto& marker : markers)
            game->RemoveEntityFromLists(marker.get(), false, true);
        if (me && me->GetCarrierBasic())
            me->GetCarrierBasic()->Adopt(nullptr);
        for (auto& unit : units)
            unit->SetOwner(nullptr);
        for (auto& entity : others)
            entity->SetOwner(nullptr);
        game->SetTimeWarpController(nullptr);
        game->ClearIslands();
        game->GetSubsystems().cameras.ForgetStrategyCamera();
        if (camera) {
            mapWorld.RemoveEntity(camera);
            camera->Delete();
        }
        SetGame(nullptr);
        game.reset();
        widgets.reset();
        units.clear();
        others.clear();
        records.clear();
        markers.clear();
        SetInputManager(nullptr);
        SetUIManager(nullptr);
        SetGameParts(saved);
        store.reset();
        BridgeTest::TearDown();
    }
    // A marker at the map point showing the unit (none for null), in the
    // list of the unit's player.
    game::GameEntity* AddMarker(float x, float y, game::InteractiveEntity* shown, VHPlayer* side)
    {
        markers.push_back(std::make_unique<game::GameEntity>(nullptr, nullptr));
        game::GameEntity* marker = markers.back().get();
        marker->SetOrigin(Vector3(x, y, 0.0f));
        marker->m_markerRadius = 10.0f;
        marker->m_shownEntity = shown;
        marker->m_markerState = CGame::MarkerKeepsAIOut;
        EXPECT_TRUE(game->RegisterEntity(marker, side));
        return marker;
    }
    game::Unit* AddUnit(VHPlayer* side, bool carrierClass = false)
    {
        if (carrierClass)
            units.push_back(std::make_unique<MapCarrier>());
        else
            units.push_back(std::make_unique<game::Unit>(nullptr, nullptr));
        qlr::ScriptContext::RegisterInstance(units.back().get());
        units.back()->m_player = game::PlayerObjectRef(side, game::InteractiveSession::Get());
        return units.back().get();
    }
    // The local side's carrier, current, sailing as its record's naval unit
    // from the first island's map point (1050, 1000); the unit goes with
    // the test.
    std::unique_ptr<game::NavalRecordUnit> AddSailingCarrier(game::Unit** unit = nullptr, bool carrierClass = false)
    {
        game::Unit* carrier = AddUnit(me, carrierClass);
        auto* record = dynamic_cast<game::NavalBasic*>(me->GetCarrierBasic());
        if (!record)
            return nullptr;
        record->Adopt(carrier);
        record->m_center = qlr::Vector3(1050.0f, 1000.0f, 0.0f);
        record->SetIsland(0);
        auto naval = std::make_unique<game::NavalRecordUnit>(*record);
        record->SetNavalUnit(naval.get());
        me->SetCurrentUnit(carrier);
        if (unit)
            *unit = carrier;
        return naval;
    }
    // The cursor at the map point, over the map target (or not), and the
    // frames of the strategic map that follow it: the camera is centred so
    // that, through its projection, the pointer shows the point.
    void PointAt(float x, float y, bool overMap = true)
    {
        PointerOverMap(overMap);
        qlr::Vector2 offset(0.0f, 0.0f);
        float px = 0.0f, py = 0.0f, width = 0.0f, height = 0.0f;
        qlr::Vector3 under;
        if (gameView->GetMapPointer(px, py, width, height) && camera->CursorToMap(px, py, width, height, under))
            offset = qlr::Vector2(under.x - camera->GetPosition().x, under.y - camera->GetPosition().y);
        camera->CenterOn(Vector3(x - offset.x, y - offset.y, 0.0f));
        // The markers read the cursor the hover step stored the frame
        // before.
        game->UpdateStrategic(false);
        game->UpdateStrategic(false);
    }
    // A building of the side (none: of no side), or an interactive entity
    // that is neither building nor unit.
    game::InteractiveEntity* AddOther(VHPlayer* side, bool building)
    {
        others.push_back(building ? std::make_unique<MapBuilding>()
                                  : std::make_unique<game::InteractiveEntity>(nullptr, nullptr));
        others.back()->m_player = game::PlayerObjectRef(side, game::InteractiveSession::Get());
        return others.back().get();
    }
    // A record of the kind in the slot of the carrier's storage, owning
    // the entity.
    game::EntityBasic* Record(game::InteractiveEntity* entity, int kind, unsigned slot)
    {
        records.push_back(std::make_unique<game::EntityBasic>(kind, -1));
        records.back()->SetSlot(slot);
        entity->SetOwner(records.back().get());
        return records.back().get();
    }
    game::StandInMapOrderQueries& Queries()
    {
        return static_cast<game::StandInMapOrderQueries&>(game->GetMapOrderQueries());
    }
    std::vector<game::RecordingPlayerOrders::Order>& Orders()
    {
        return static_cast<game::RecordingPlayerOrders&>(game->GetPlayerOrders()).orders;
    }
    // The pointer over the middle of the "Map" target, or off it.
    void PointerOverMap(bool over)
    {
        const qlr::Rect2D& map = gameView->GetMapTarget()->GetRect();
        const unsigned buttons[3] = {0, 0, 0};
        if (over)
            widgets->ReportMouse(static_cast<int>(map.x + map.width / 2), static_cast<int>(map.y + map.height / 2),
                                 buttons, 0, nullptr);
        else
            widgets->ReportMouse(2, 2, buttons, 0, nullptr);
    }
    bool Shown(const qlr::Widget* widget) const { return widget->IsVisible(); }
    ToggleCutscenes& Cutscenes() { return *static_cast<ToggleCutscenes*>(game->GetCutscenePlayer()); }
    size_t Logged(const char* step) const
    {
        const auto& log = gamestandins::StepLog();
        return size_t(std::count(log.begin(), log.end(), std::string(step)));
    }

    GameParts saved;
    RecordingUIManager ui;
    StrategicControls input;
    std::unique_ptr<qlr::IWidgetManager> widgets;
    std::unique_ptr<MapGame> game;
    std::vector<std::unique_ptr<IslandModel>> islands;
    std::vector<std::unique_ptr<game::Unit>> units;
    std::vector<std::unique_ptr<game::InteractiveEntity>> others;
    std::vector<std::unique_ptr<game::EntityBasic>> records;
    std::vector<std::unique_ptr<game::GameEntity>> markers;
    std::unique_ptr<DataTemplateStore> store;
    BenchWorld mapWorld;
    game::StrategyCamera* camera = nullptr;
    VHPlayer* me = nullptr;
    VHPlayer* enemy = nullptr;
    RecordingHud* hud = nullptr;
    RecordingStrategicView* view = nullptr;
    LayoutGameView* gameView = nullptr;
};

} // namespace

namespace {

std::size_t CountOf(const std::string& text, const char* what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(StrategicMap, TheMapAndTheActionViewTakeTurns)
{
    ui.m_menuShown = true;
    camera->CenterOn(Vector3(250.0f, -75.0f, 0.0f));
    ASSERT_NE(mapWorld.GetCamera(camera->GetCameraIndex()).m_Camera.m[3].x, 250.0f);
    ASSERT_TRUE(game->ShowMap());
    EXPECT_TRUE(game->IsMapShown());
    EXPECT_FALSE(game->IsActionShown());
    EXPECT_TRUE(game->IsBridgeShown());
    EXPECT_TRUE(Shown(gameView->GetBridgeTarget()) && Shown(gameView->GetMapTarget()));
    EXPECT_TRUE(Shown(gameView->GetInterlaceLine()) && Shown(gameView->GetLeftLight()));
    // The map camera is the active one: it wrote the map world's camera.
    EXPECT_EQ(mapWorld.GetCamera(camera->GetCameraIndex()).m_Camera.m[3], camera->GetPosition());
    EXPECT_EQ(camera->GetPosition().x, 250.0f);
    EXPECT_EQ(camera->GetPosition().y, -75.0f);
    EXPECT_TRUE(view->IsMapShown());
    EXPECT_FALSE(ui.m_menuShown) << "an open menu closes";
    EXPECT_EQ(Logged("ViewChange map"), 1u);

    // Shown already: true without a change.
    EXPECT_TRUE(game->ShowMap());
    EXPECT_EQ(Logged("ViewChange map"), 1u);

    gameView->m_pressTaken = 1;
    gameView->GetMainMenuTarget()->Show(true);
    ASSERT_TRUE(game->ShowAction());
    EXPECT_TRUE(game->IsActionShown());
    EXPECT_FALSE(game->IsMapShown());
    EXPECT_FALSE(game->IsBridgeShown());
    EXPECT_FALSE(Shown(gameView->GetBridgeTarget()) || Shown(gameView->GetMapTarget()));
    EXPECT_FALSE(Shown(gameView->GetBridgeNoise()) || Shown(gameView->GetRightLight()));
    EXPECT_EQ(ui.m_pointerResets, 1);
    EXPECT_EQ(gameView->m_pressTaken, 0) << "leaving the map consumes the press mark";
    EXPECT_TRUE(Shown(gameView->GetMainMenuTarget())) << "the action view was not left";
    EXPECT_TRUE(game->ShowMap());
    EXPECT_EQ(hud->m_hudMessage, -1) << "the HUD frame's panels go with the action view";
    EXPECT_FALSE(Shown(gameView->GetMainMenuTarget())) << "leaving the action view hides the menu target";
}

TEST_F(StrategicMap, AnAnimatedChangeEntersTheBridgeAndEndsWithTheDisplay)
{
    hud->m_displayState = 2;
    hud->m_animated = true;
    ASSERT_TRUE(game->SwitchView());
    EXPECT_FALSE(game->IsMapShown()) << "the display ends the change";
    EXPECT_TRUE(game->IsBridgeShown());
    EXPECT_TRUE(Shown(gameView->GetMapTarget()) && Shown(gameView->GetBridgeTarget()));
    EXPECT_EQ(hud->m_hudMessage, -1);
    EXPECT_EQ(hud->GetStrategicDisplayState(), 3);
    game->FinishSwitchToMap();
    EXPECT_TRUE(game->IsMapShown());

    hud->m_displayState = 1;
    ASSERT_TRUE(game->SwitchView());
    EXPECT_TRUE(game->IsMapShown()) << "still on the map until the change ends";
    EXPECT_TRUE(game->FinishSwitchToAction(false));
    EXPECT_TRUE(game->IsActionShown());
}

TEST_F(StrategicMap, TheMapOpensOverTheCurrentUnitsPointOnTheMap)
{
    // The current island A lies at (1000, 1000) on the map; a unit 446 and
    // 160 units off its centre in the action world stands 4.46 and 1.6 map
    // units off it.
    game::Unit* mine = AddUnit(me);
    qlr::Matrix43 at = mine->IGetMatrix();
    at[3] = Vector3(446.0f, 160.0f, 30.0f);
    mine->ISetMatrix(at);
    me->SetCurrentUnit(mine);
    game->SetControlModeFull();
    hud->m_displayState = 1;
    ASSERT_TRUE(game->SwitchView());
    ASSERT_TRUE(game->FinishSwitchToAction(false));
    ASSERT_TRUE(game->IsActionShown());
    hud->m_displayState = 2;
    ASSERT_TRUE(game->SwitchView());
    EXPECT_NEAR(camera->GetPosition().x, 1004.46f, 0.01f);
    EXPECT_NEAR(camera->GetPosition().y, 1001.6f, 0.01f);
    me->SetCurrentUnit(nullptr);
}

TEST_F(StrategicMap, TheSwitchIsRefusedWhileTheSessionCannotSwitch)
{
    FixedWarp warp;
    const struct Case {
        const char* name;
        std::function<void()> set;
    } cases[] = {
        {"a cutscene plays", [&] { Cutscenes().playing = true; }},
        {"the time warp runs", [&] {
             warp.factor = 4.0f;
             game->SetTimeWarpController(&warp);
         }},
        {"an overlay screen is up", [&] { ui.m_overlayScreen = true; }},
        {"no carrier and no pointer", [&] { ui.m_cursorMode = false; }},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_FALSE(game->ShowMap()) << c.name;
        EXPECT_FALSE(game->IsMapShown()) << c.name;
        EXPECT_FALSE(game->IsBridgeShown()) << c.name;
        EXPECT_EQ(Logged("ViewChange map"), 0u) << c.name;
        Cutscenes().playing = false;
        game->SetTimeWarpController(nullptr);
        ui.m_overlayScreen = false;
        ui.m_cursorMode = true;
    }
    // A carrier lets the session switch with the pointer hidden.
    ui.m_cursorMode = false;
    game::Unit* carrier = AddUnit(me);
    me->GetCarrierBasic()->Adopt(carrier);
    EXPECT_TRUE(game->ShowMap());
}

TEST_F(StrategicMap, AnIslandIsHoveredWithinHalfItsAreaScaledByTheZoom)
{
    ASSERT_TRUE(game->ShowMap());
    game::GameEntity* islandMarker = AddMarker(1000.0f, 1000.0f, nullptr, nullptr);
    islands[0]->SetMarker(islandMarker);
    // The camera's levels 2, 0 and 1 scale the selection by 2, 1 and 0.5.
    const struct Case {
        int level;
        float x;
        bool hovered;
    } cases[] = {
        {2, 1099.0f, true},  {2, 1101.0f, false}, {0, 1049.0f, true},
        {0, 1051.0f, false}, {0, 1000.0f, true},  {1, 1026.0f, false},
    };
    for (const Case& c : cases) {
        camera->SetLevel(c.level);
        const float zoom = camera->GetZoomLevel(game::StrategyCamera::ScaleIslandSelection);
        PointAt(c.x, 1000.0f);
        EXPECT_EQ(IslandNameOf(game->GetHoveredIsland()), IslandNameOf(c.hovered ? islands[0].get() : nullptr))
            << zoom << " " << c.x;
        EXPECT_EQ((islandMarker->GetEventFlags() & game::GameEntity::EventHoveredIsland) != 0, c.hovered)
            << zoom << " " << c.x;
        EXPECT_FLOAT_EQ(game->GetCursorPos().x, c.x);
    }
    // An island the map does not show is never hovered.
    islands[0]->SetEnabledOnMap(false);
    PointAt(1000.0f, 1000.0f);
    EXPECT_EQ(game->GetHoveredIsland(), nullptr);
}

TEST_F(StrategicMap, TheMarkerUnderTheCursorIsPointedOnlyOverTheMapTarget)
{
    ASSERT_TRUE(game->ShowMap());
    game::GameEntity* own = AddMarker(2000.0f, 2000.0f, AddUnit(me), me);
    game::GameEntity* hostile = AddMarker(2100.0f, 2000.0f, AddUnit(enemy), enemy);
    game::GameEntity* empty = AddMarker(2200.0f, 2000.0f, nullptr, enemy);
    const struct Case {
        const char* name;
        float x;
        bool overMap;
        game::GameEntity* pointed;
        game::GameEntity* pointedUnit;
    } cases[] = {
        {"another player's unit", 2105.0f, true, hostile, hostile},
        {"the local player's unit", 1995.0f, true, own, nullptr},
        {"a marker of no entity", 2200.0f, true, empty, nullptr},
        {"nearest but missed", 2150.0f, true, nullptr, nullptr},
        {"off the map target", 2100.0f, false, nullptr, nullptr},
        {"again the other player's", 2100.0f, true, hostile, hostile},
    };
    game::GameEntity* before = nullptr;
    for (const Case& c : cases) {
        PointAt(c.x, 2000.0f, c.overMap);
        EXPECT_EQ(identity::SerialOf(game->GetPointedMarker()), identity::SerialOf(c.pointed)) << c.name;
        EXPECT_EQ(identity::SerialOf(game->GetPointedUnit()), identity::SerialOf(c.pointedUnit)) << c.name;
        if (c.pointed) {
            EXPECT_TRUE(c.pointed->GetEventFlags() & game::GameEntity::EventPointed) << c.name;
        }
        if (before && identity::SerialOf(before) != identity::SerialOf(c.pointed)) {
            EXPECT_FALSE(before->GetEventFlags() & game::GameEntity::EventPointed) << c.name << ": the old one";
        }
        before = c.pointed;
    }

    // The menus' hidden pointer counts as over the map.
    ui.m_menuPointerShape = 18;
    PointAt(2000.0f, 2000.0f, false);
    EXPECT_EQ(identity::SerialOf(game->GetPointedMarker()), own->GetSerial());
    // The change is raised once, at the next frame.
    EXPECT_TRUE(game->IsMapEntityPointed());
    game->UpdateStrategic(false);
    EXPECT_FALSE(game->IsMapEntityPointed());
    // A marker of the hovered island takes no pointed flag.
    islands[1]->SetMarker(empty);
    empty->SetEventFlags(game::GameEntity::EventHoveredIsland);
    game->SetPointedMarker(empty);
    EXPECT_FALSE(empty->GetEventFlags() & game::GameEntity::EventPointed);
}

TEST_F(StrategicMap, ThePointerShapeFollowsTheViewsAndWhatIsPointed)
{
    game::Unit* current = AddUnit(me);
    game::GameEntity* hostile = AddMarker(2100.0f, 2000.0f, AddUnit(enemy), enemy);
    game::GameEntity* empty = AddMarker(2300.0f, 2000.0f, nullptr, enemy);
    ui.m_menuPointerShape = 4;
    ui.m_pointerIndex = 17;
    const struct Case {
        const char* name;
        std::function<void()> set;
        int shape;
    } cases[] = {
        {"a cutscene plays", [&] { Cutscenes().playing = true; }, 18},
        {"an autosave is pending", [&] { game->RequestAutoSave("auto", false); }, 18},
        {"the radial menu is up", [&] { hud->m_radialMenu = true; }, 18},
        {"the action view, the command bar closed", [&] { game->ShowAction(); }, 18},
        {"the action view, the command bar open", [&] {
             game->ShowAction();
             view->m_commandBarOpen = true;
         }, 4},
        {"the map, the pointer off its target", [&] { PointerOverMap(false); }, 4},
        {"the first pointer switch", [&] { input.SetPointerSwitches(true, false, false); }, 7},
        {"the second pointer switch", [&] { input.SetPointerSwitches(false, true, false); }, 8},
        {"the third pointer switch", [&] { input.SetPointerSwitches(false, false, true); }, 6},
        {"another player's unit pointed", [&] {
             me->SetCurrentUnit(current);
             game->SetPointedMarker(hostile);
         }, 3},
        {"a marker of no entity", [&] { game->SetPointedMarker(empty); }, 2},
        {"nothing pointed, a current unit", [&] { me->SetCurrentUnit(current); }, 17},
        {"nothing pointed, no current unit", [] {}, 4},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(game->ShowMap()) << c.name;
        PointerOverMap(true);
        c.set();
        EXPECT_EQ(game->GetPointerShape(), c.shape) << c.name;
        Cutscenes().playing = false;
        game->ClearAutoSave();
        hud->m_radialMenu = false;
        view->m_commandBarOpen = false;
        input.SetPointerSwitches(false, false, false);
        game->SetPointedMarker(nullptr);
        me->SetCurrentUnit(nullptr);
    }
}

TEST_F(StrategicMap, APointedBuildingOfAnotherSideAsksItsTargetTestsThenItsAttachedObject)
{
    VHPlayer* neutralSide = game->GetPlayer(0);
    neutralSide->SetScriptObject(neutralSide);
    game::Unit* current = AddUnit(me);
    game::InteractiveEntity* hostile = AddOther(enemy, true);
    game::InteractiveEntity* neutral = AddOther(neutralSide, true);
    game::GameEntity* hostileMarker = AddMarker(2100.0f, 2000.0f, hostile, enemy);
    game::GameEntity* neutralMarker = AddMarker(2200.0f, 2000.0f, neutral, neutralSide);
    ui.m_menuPointerShape = 4;
    ASSERT_TRUE(game->ShowMap());
    PointerOverMap(true);
    const struct Case {
        const char* name;
        bool neutral;
        bool tests[3];
        bool attached;
        std::uint32_t flags;
        std::uint32_t traits;
        int shape;
    } cases[] = {
        {"no test holds", false, {false, false, false}, false, 0, 0, 3},
        {"no test holds, the neutral side's", true, {false, false, false}, false, 0, 0, 1},
        {"the second test", false, {false, true, false}, false, 0, 0, 9},
        {"the second before the first", true, {true, true, false}, false, 0, 0, 9},
        {"the third before the first", false, {true, false, true}, false, 0, 0, 10},
        {"the first test", false, {true, false, false}, true, 1, 0, 16},
        {"attached, bit 2 before the others", false, {false, false, false}, true, 7, 0, 11},
        {"attached, bit 1", true, {false, false, false}, true, 2, 0, 12},
        {"attached, bit 0", false, {false, false, false}, true, 1, 0, 13},
        {"attached, none of the three bits", true, {false, false, false}, true, 8, 0, 1},
        {"the current unit takes no orders", false, {true, true, true}, true, 4, 2, 5},
    };
    for (const Case& c : cases) {
        game::InteractiveEntity* building = c.neutral ? neutral : hostile;
        Queries().Clear();
        auto& told = Queries().Of(building);
        std::copy(std::begin(c.tests), std::end(c.tests), std::begin(told.targetTests));
        told.attached = c.attached;
        told.attachedFlags = c.flags;
        current->SetTraits(c.traits);
        me->SetCurrentUnit(current);
        game->SetPointedMarker(c.neutral ? neutralMarker : hostileMarker);
        ASSERT_NE(game->GetPointedUnit(), nullptr) << c.name;
        EXPECT_EQ(game->GetPointerShape(), c.shape) << c.name;
    }
    game->SetPointedMarker(nullptr);
    me->SetCurrentUnit(nullptr);
}

TEST_F(StrategicMap, APointedMarkerOfTheLocalSideGivesTheBuildingPairingAndSlotShapes)
{
    game::Unit* current = AddUnit(me);
    game::Unit* mate = AddUnit(me);
    game::InteractiveEntity* building = AddOther(me, true);
    game::InteractiveEntity* thing = AddOther(me, false);
    game::EntityBasic* currentRecord = Record(current, game::EntityBasic::KindRoridu, 1);
    game::EntityBasic* mateRecord = Record(mate, game::EntityBasic::KindRizir, 0);
    game::GameEntity* mateMarker = AddMarker(2100.0f, 2000.0f, mate, me);
    game::GameEntity* buildingMarker = AddMarker(2200.0f, 2000.0f, building, me);
    game::GameEntity* thingMarker = AddMarker(2300.0f, 2000.0f, thing, me);
    ASSERT_TRUE(game->ShowMap());
    PointerOverMap(true);
    const struct Case {
        const char* name;
        game::GameEntity* marker;
        std::function<void()> set;
        int shape;
    } cases[] = {
        {"a building", buildingMarker, [] {}, 5},
        {"a building whose third test holds", buildingMarker, [&] { Queries().Of(building).targetTests[2] = true; },
         10},
        {"a building's attached object before its test", buildingMarker, [&] {
             Queries().Of(building).targetTests[2] = true;
             Queries().Of(building).attached = true;
             Queries().Of(building).attachedFlags = 2;
         }, 12},
        {"a building while the current unit takes no orders", buildingMarker, [&] {
             Queries().Of(building).targetTests[2] = true;
             current->SetTraits(2);
         }, 5},
        {"neither building nor unit", thingMarker, [] {}, 2},
        {"a unit failing its pointer test", mateMarker, [&] { Queries().Of(mate).pointerTest = false; }, 5},
        {"the input's pointer flag clear", mateMarker, [&] { input.pointerFlag = false; }, 2},
        {"no current unit", mateMarker, [&] { me->SetCurrentUnit(nullptr); }, 5},
        {"the two records pair", mateMarker, [&] { Queries().Pair(mateRecord, currentRecord); }, 15},
        {"the unit in the carrier's first slot", mateMarker, [] {}, 14},
        {"the first slot outside full control", mateMarker, [&] { game->SetControlModeRizir(); }, 5},
        {"the unit in another slot", mateMarker, [&] { mateRecord->SetSlot(2); }, 5},
        {"the current unit is the carrier", mateMarker, [&] { currentRecord->SetKind(game::EntityBasic::KindCarrier); },
         5},
        {"the current unit is no carrier unit", mateMarker, [&] { currentRecord->SetSlot(game::EntityBasic::NoSlot); },
         5},
    };
    for (const Case& c : cases) {
        Queries().Clear();
        current->SetTraits(0);
        input.pointerFlag = true;
        game->SetControlModeFull();
        currentRecord->SetKind(game::EntityBasic::KindRoridu);
        currentRecord->SetSlot(1);
        mateRecord->SetSlot(0);
        me->SetCurrentUnit(current);
        game->SetPointedMarker(c.marker);
        c.set();
        ASSERT_EQ(game->GetPointedUnit(), nullptr) << c.name;
        EXPECT_EQ(game->GetPointerShape(), c.shape) << c.name;
    }
    game->SetPointedMarker(nullptr);
    me->SetCurrentUnit(nullptr);
}

TEST_F(StrategicMap, ACommandedUnitBoardsDocksAttacksOrMovesAsThePointerSays)
{
    game::Unit* unit = AddUnit(me);
    Record(unit, game::EntityBasic::KindRoridu, 1);
    unit->m_marker = AddMarker(1900.0f, 2000.0f, unit, me);
    game::Unit* hostile = AddUnit(enemy);
    ASSERT_NE(hostile->CreateAI(static_cast<game::GameEntity*>(nullptr)), nullptr);
    game::GameEntity* hostileMarker = AddMarker(2100.0f, 2000.0f, hostile, enemy);
    game::Unit* carrier = AddUnit(me);
    me->GetCarrierBasic()->Adopt(carrier);
    game::GameEntity* carrierMarker = AddMarker(2200.0f, 2000.0f, carrier, me);
    game::Unit* mate = AddUnit(me);
    game::GameEntity* mateMarker = AddMarker(2300.0f, 2000.0f, mate, me);
    const Vector3 at(5.0f, 6.0f, 0.0f);
    const struct Case {
        const char* name;
        int state;
        game::GameEntity* marker;
        std::function<void()> set;
        bool replace;
        const char* order;
        game::GameEntity* target;
        int kind;
        std::uint32_t flags;
    } cases[] = {
        {"the pointer rests", 0, hostileMarker, [&] { hostile->SetAttackable(true); }, false, "", nullptr, 0, 0},
        {"the pointer rests in state 5", 5, hostileMarker, [&] { hostile->SetAttackable(true); }, false, "", nullptr, 0,
         0},
        {"boarding the pointed unit", 1, hostileMarker, [&] {
             Queries().Of(hostile).takesAboard = true;
             Queries().Of(hostile).hangarTakes = true;
             hostile->SetAttackable(true);
         }, false, "board", hostile, 0, 0},
        {"docking in its hangar", 1, hostileMarker, [&] {
             Queries().Of(hostile).hangarTakes = true;
             hostile->SetAttackable(true);
         }, false, "dock", hostile, 0, 0},
        {"attacking it", 2, hostileMarker, [&] { hostile->SetAttackable(true); }, false, "attack", hostile, 0, 0},
        {"nothing the pointed unit offers", 4, hostileMarker, [] {}, false, "", nullptr, 0, 0},
        {"the units to the carrier", 1, carrierMarker, [] {}, false, "move", nullptr, 4, 1},
        {"the carrier outside full control", 1, carrierMarker, [&] { game->SetControlModeRizir(); }, false, "",
         nullptr, 0, 0},
        {"boarding a unit of the side", 1, mateMarker, [&] { Queries().Of(mate).takesAboard = true; }, false, "board",
         mate, 0, 0},
        {"docking at a unit of the side", 4, mateMarker, [&] { Queries().Of(mate).hangarTakes = true; }, false, "dock",
         mate, 0, 0},
        {"a move appended in the move mode", 4, nullptr, [] {}, false, "move", nullptr, 1, 1},
        {"a move replacing the route", 4, nullptr, [] {}, true, "move", nullptr, 1, 0},
        {"no move outside the move mode", 1, nullptr, [] {}, false, "", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        Queries().Clear();
        hostile->SetAttackable(false);
        game->SetControlModeFull();
        Orders().clear();
        game->unitEvents.clear();
        ui.m_pointerState = c.state;
        game->SetPointedMarker(c.marker);
        c.set();
        game->GetSubsystems().carrierOrders.CommandUnit(unit, at, c.replace, true);
        if (!*c.order) {
            EXPECT_TRUE(Orders().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(Orders().size(), 1u) << c.name;
        const auto& order = Orders()[0];
        EXPECT_EQ(order.what, c.order) << c.name;
        EXPECT_EQ(identity::SerialOf(order.player), identity::SerialOf(me)) << c.name;
        EXPECT_EQ(identity::SerialOf(order.target), identity::SerialOf(c.target)) << c.name;
        EXPECT_EQ(order.kind, c.kind) << c.name;
        EXPECT_EQ(order.flags, c.flags) << c.name;
        if (order.what == "move") {
            EXPECT_EQ(order.position.y, at.y) << c.name;
        }
        // A unit of the carrier that moves tells the scripts of its new
        // waypoint.
        const bool waypoint = c.kind == game::PlayerOrders::MoveToPoint;
        EXPECT_EQ(game->unitEvents.size(), waypoint ? 1u : 0u) << c.name;
        if (waypoint && !game->unitEvents.empty()) {
            EXPECT_EQ(InstanceIdOf(game->unitEvents[0].first), InstanceIdOf(unit)) << c.name;
            EXPECT_EQ(game->unitEvents[0].second, "waypoint") << c.name;
        }
    }

    // A unit without a marker (and no course of its own) takes no order.
    Orders().clear();
    game->SetPointedMarker(nullptr);
    unit->m_marker = nullptr;
    ui.m_pointerState = 4;
    game->GetSubsystems().carrierOrders.CommandUnit(unit, at, false, true);
    EXPECT_TRUE(Orders().empty());
}

TEST_F(StrategicMap, AMapClickOrdersTheCarrierUnlessTheTimeWarpRunsOrTheRouteIsFull)
{
    game::Unit* carrier = nullptr;
    const std::unique_ptr<game::NavalRecordUnit> naval = AddSailingCarrier(&carrier);
    ASSERT_NE(naval, nullptr);
    ASSERT_TRUE(game->ShowMap());
    PointAt(1020.0f, 1010.0f);
    ui.m_pointerState = 4;
    input.HoldModifier(true);

    // A full route takes no more with the modifier: 120 points take one.
    for (const size_t points : {size_t(121), size_t(120)}) {
        naval->GetStrategyObject().Reset();
        for (size_t i = 0; i < points; ++i)
            naval->GetStrategyObject().AppendPoint(qlr::Vector2(1050.0f, 1000.0f));
        game->OnMapClick();
        // 121 stay 121; 120 gain the cursor's point.
        EXPECT_EQ(naval->GetStrategyObject().GetPointCount(), 121u) << points;
        if (points == 120) {
            EXPECT_EQ(naval->GetStrategyObject().GetPath().back().x, 1020.0f);
        }
    }

    // A busy carrier, or one whose record refuses the point, takes no order.
    input.HoldModifier(false);
    for (const bool busy : {true, false}) {
        Queries().Clear();
        Queries().Of(carrier).busy = busy;
        Queries().Of(carrier).acceptsTarget = busy;
        naval->GetStrategyObject().Reset();
        game->OnMapClick();
        EXPECT_EQ(naval->GetStrategyObject().GetPointCount(), 0u) << busy;
    }
    Queries().Clear();

    // The time warp carries the carrier: the course fails, no order.
    FixedWarp warp;
    warp.factor = 4.0f;
    game->SetTimeWarpController(&warp);
    naval->GetStrategyObject().Reset();
    game->OnMapClick();
    EXPECT_EQ(game->events, std::vector<std::string>{"timewarpcoursefailed"});
    EXPECT_EQ(naval->GetStrategyObject().GetPointCount(), 0u);
    game->SetTimeWarpController(nullptr);
    me->GetCarrierBasic()->SetNavalUnit(nullptr);
}

TEST_F(StrategicMap, AUnitThatDoesNotSailMovesToTheNavigationsNearestReachablePoint)
{
    using Agent = AIManager::NavigationAgent;
    game::GameAIManager ai;
    ai.BuildNavigationOver({});
    // A pointed unit of the other side, its visual sphere 10 across its
    // centre.
    game::Unit* hostile = AddUnit(enemy);
    qlr::VObject body;
    body.SetBoundingBox(qlr::AAB(Vector3(-5.0f, -5.0f, -5.0f), Vector3(5.0f, 5.0f, 5.0f)), 10.0f);
    ASSERT_NE(hostile->SetObject(&body, nullptr), nullptr);
    game::GameEntity* hostileMarker = AddMarker(2100.0f, 2000.0f, hostile, enemy);
    // The map point (1010, 1020) is (1000, 2000) in the action world of
    // island A; the navigation's answer (500, -300) is (1005, 997) on the
    // map.
    const qlr::Vector2 target(1010.0f, 1020.0f);
    const Vector3 action(1000.0f, 2000.0f, 0.0f);
    const Vector3 reachable(500.0f, -300.0f, 0.0f);
    const qlr::Vector2 reached(1005.0f, 997.0f);
    const qlr::Vector2 earlier(1001.0f, 1001.0f);
    // What the cases bound goes again however the test ends: the records
    // let their units go, the pointed unit its body, the session its AI.
    struct Unbinding {
        std::vector<game::EntityBasic*> records;
        game::Unit* hostile;
        ~Unbinding()
        {
            for (game::EntityBasic* record : records)
                record->Unbind();
            hostile->SetObject(nullptr, nullptr);
            SetAIManager(nullptr);
        }
    } unbinding{{}, hostile};
    const Agent walker{1, 4.0f, 7.0f};
    const Agent rider{2, 5.0f, 3.0f};
    const Agent fallback{2, 9.0f, 1.0f};
    const struct Case {
        const char* name;
        bool enemySide;
        int kind;
        const Agent* agent; // the unit's own; null: none
        bool pointed;
        bool withAI;
        Vector3 answer;
        bool append;
        // The query asked (radius < 0: none), the course after, and the
        // move order's flags (-1: no order).
        float radius, depth;
        std::vector<qlr::Vector2> course;
        int flags;
    } cases[] = {
        {"a local unit appends", false, game::EntityBasic::KindRizir, &rider, false, true, reachable, true, 5.0f, 3.0f,
         {earlier, reached}, 0},
        {"a new course for a local unit", false, game::EntityBasic::KindRizir, &rider, false, true, reachable, false,
         5.0f, 3.0f, {reached}, 1},
        {"another side's unit never appends", true, game::EntityBasic::KindRizir, &rider, false, true, reachable, true,
         5.0f, 3.0f, {reached}, 1},
        {"no reachable point adds nothing", false, game::EntityBasic::KindRizir, &rider, false, true,
         Vector3(0.0009f, -0.0009f, 0.0f), false, 5.0f, 3.0f, {}, -1},
        {"kind 1 beside a pointed unit reaches round its body", false, game::EntityBasic::KindRizir, &walker, true,
         true, reachable, false, 24.0f, -1.0f, {reached}, -1},
        {"kind 1 without a pointed unit", false, game::EntityBasic::KindRizir, &walker, false, true, reachable, false,
         4.0f, 7.0f, {reached}, 1},
        {"another kind ignores the pointed unit", false, game::EntityBasic::KindRizir, &rider, true, true, reachable,
         false, 5.0f, 3.0f, {reached}, -1},
        {"a Roridu without an agent takes the default one", false, game::EntityBasic::KindRoridu, nullptr, false, true,
         reachable, false, 9.0f, 1.0f, {reached}, 1},
        {"another unit without an agent goes to the point", false, game::EntityBasic::KindRizir, nullptr, false, true,
         reachable, false, -1.0f, 0.0f, {target}, 1},
        {"without the AI the point itself", false, game::EntityBasic::KindRoridu, &rider, false, false, reachable,
         false, -1.0f, 0.0f, {target}, 1},
    };
    ui.m_pointerState = 4;
    for (const Case& c : cases) {
        game::Unit* unit = AddUnit(c.enemySide ? enemy : me);
        game::EntityBasic* record = Record(unit, c.kind, 1);
        record->Adopt(unit);
        unbinding.records.push_back(record);
        unit->m_marker = AddMarker(1900.0f, 2000.0f, unit, c.enemySide ? enemy : me);
        record->GetCourse().AppendPoint(earlier);
        if (c.agent)
            ai.SetNavigationAgent(unit, *c.agent);
        ai.SetDefaultAgent(1, fallback);
        ai.TellNearestReachable(c.answer);
        ai.ClearReachQueries();
        SetAIManager(c.withAI ? &ai : nullptr);
        game->SetPointedMarker(nullptr);
        game->SetPointedUnit(c.pointed ? hostileMarker : nullptr);
        game->GetSubsystems().carrierOrders.ClearCarrierOrder(true, false);
        Orders().clear();

        EXPECT_TRUE(game->GetSubsystems().carrierOrders.MoveUnitTo(record, target, c.append)) << c.name;
        EXPECT_TRUE(game->GetSubsystems().carrierOrders.IsCarrierOrderGiven()) << c.name;
        const std::vector<qlr::Vector2>& course = record->GetCourse().GetPath();
        ASSERT_EQ(course.size(), c.course.size()) << c.name;
        for (size_t i = 0; i < course.size(); ++i) {
            EXPECT_NEAR(course[i].x, c.course[i].x, 0.001f) << c.name << " " << i;
            EXPECT_NEAR(course[i].y, c.course[i].y, 0.001f) << c.name << " " << i;
        }
        if (c.radius < 0.0f) {
            EXPECT_TRUE(ai.GetReachQueries().empty()) << c.name;
        } else {
            ASSERT_EQ(ai.GetReachQueries().size(), 1u) << c.name;
            const auto& query = ai.GetReachQueries()[0];
            EXPECT_FLOAT_EQ(query.radius, c.radius) << c.name;
            EXPECT_FLOAT_EQ(query.depth, c.depth) << c.name;
            EXPECT_EQ(query.requestFlags, 0u) << c.name;
            EXPECT_FLOAT_EQ(query.position.x, action.x) << c.name;
            EXPECT_FLOAT_EQ(query.position.y, action.y) << c.name;
        }
        if (c.flags < 0) {
            EXPECT_TRUE(Orders().empty()) << c.name;
        } else {
            ASSERT_EQ(Orders().size(), 1u) << c.name;
            EXPECT_EQ(Orders()[0].what, "move") << c.name;
            EXPECT_EQ(Orders()[0].kind, game::PlayerOrders::MoveToPoint) << c.name;
            EXPECT_EQ(Orders()[0].flags, std::uint32_t(c.flags)) << c.name;
            EXPECT_FLOAT_EQ(Orders()[0].position.x, action.x) << c.name;
            EXPECT_FLOAT_EQ(Orders()[0].position.y, action.y) << c.name;
        }
    }
    EXPECT_FALSE(game->GetSubsystems().carrierOrders.MoveUnitTo(nullptr, target, false));
    game->SetPointedUnit(nullptr);
}

TEST_F(StrategicMap, AMapClickInTheMoveModeSendsAUnitThatDoesNotSailThroughTheNavigation)
{
    game::Unit* unit = AddUnit(me);
    game::EntityBasic* record = Record(unit, game::EntityBasic::KindRoridu, 1);
    record->Adopt(unit);
    struct Unbinding {
        game::EntityBasic* record;
        ~Unbinding() { record->Unbind(); }
    } unbinding{record};
    unit->m_marker = AddMarker(1900.0f, 2000.0f, unit, me);
    me->SetCurrentUnit(unit);
    ASSERT_TRUE(game->ShowMap());
    PointAt(1020.0f, 1010.0f);
    ASSERT_EQ(game->GetPointedUnit(), nullptr);
    ui.m_pointerState = 4;
    // Without the AI the cursor's point joins the course, and the unit
    // takes its move to the point in the action world.
    game->OnMapClick();
    ASSERT_EQ(record->GetCourse().GetPointCount(), 1u);
    EXPECT_FLOAT_EQ(record->GetCourse().GetPath()[0].x, 1020.0f);
    EXPECT_FLOAT_EQ(record->GetCourse().GetPath()[0].y, 1010.0f);
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_EQ(Orders()[0].what, "move");
    EXPECT_FLOAT_EQ(Orders()[0].position.x, 2000.0f);
    EXPECT_FLOAT_EQ(Orders()[0].position.y, 1000.0f);

    // A record that refuses the point moves nowhere; with the modifier a
    // full route takes no more, one point short of it takes one.
    Queries().Of(unit).acceptsTarget = false;
    game->OnMapClick();
    EXPECT_EQ(record->GetCourse().GetPointCount(), 1u);
    Queries().Clear();
    input.HoldModifier(true);
    for (const size_t points : {size_t(121), size_t(120)}) {
        record->GetCourse().Reset();
        for (size_t i = 0; i < points; ++i)
            record->GetCourse().AppendPoint(qlr::Vector2(1000.0f, 1000.0f));
        game->OnMapClick();
        EXPECT_EQ(record->GetCourse().GetPointCount(), 121u) << points;
    }
    input.HoldModifier(false);
    me->SetCurrentUnit(nullptr);
}

TEST_F(StrategicMap, AClickOnAnotherSidesUnitOrdersTheCurrentUnitsAttackUnlessItIsBusy)
{
    game::Unit* unit = AddUnit(me);
    Record(unit, game::EntityBasic::KindRoridu, 1);
    unit->m_marker = AddMarker(1000.0f, 1000.0f, unit, me);
    game::Unit* hostile = AddUnit(enemy);
    ASSERT_NE(hostile->CreateAI(static_cast<game::GameEntity*>(nullptr)), nullptr);
    hostile->SetAttackable(true);
    game::GameEntity* hostileMarker = AddMarker(1020.0f, 1010.0f, hostile, enemy);
    me->SetCurrentUnit(unit);
    ASSERT_TRUE(game->ShowMap());
    PointAt(1020.0f, 1010.0f);
    ASSERT_EQ(identity::SerialOf(game->GetPointedUnit()), hostileMarker->GetSerial());
    ui.m_pointerState = 1;
    for (const bool busy : {true, false}) {
        Queries().Of(unit).busy = busy;
        game->OnMapClick();
        ASSERT_EQ(Orders().size(), busy ? 0u : 1u) << busy;
    }
    EXPECT_EQ(Orders()[0].what, "attack");
    EXPECT_EQ(identity::SerialOf(Orders()[0].target), hostile->GetSerial());
    game->SetPointedMarker(nullptr);
    me->SetCurrentUnit(nullptr);
}

TEST_F(StrategicMap, APressAndAClickGoWhereThePointerControllerAndTheMarkersSay)
{
    ASSERT_TRUE(game->ShowMap());
    game::Unit* mine = AddUnit(me);
    game::GameEntity* own = AddMarker(2000.0f, 2000.0f, mine, me);

    // No marker pointed: the press goes to the pointer controller.
    EXPECT_TRUE(game->HandleMapPress(true));
    EXPECT_EQ(ui.m_pointerPresses, 1);
    ui.m_overlayScreen = true;
    EXPECT_FALSE(game->HandleMapPress(true));
    EXPECT_EQ(ui.m_pointerPresses, 1);
    ui.m_overlayScreen = false;

    // The own unit pointed is selected at once, unless the pointer
    // controller rests (states 0 and 5).
    PointAt(2000.0f, 2000.0f);
    ASSERT_EQ(identity::SerialOf(game->GetPointedMarker()), own->GetSerial());
    for (const int state : {0, 5, 1}) {
        ui.m_pointerState = state;
        EXPECT_FALSE(game->HandleMapPress(true));
        EXPECT_EQ(identity::SerialOf(me->GetCurrentUnit()), state == 1 ? mine->GetSerial() : 0u) << state;
    }
    me->SetCurrentUnit(nullptr);

    // A click the pointer controller takes does nothing more; a press mark
    // is consumed once.
    ui.m_pointerTakesClick = true;
    game->HandleMapClick();
    EXPECT_EQ(me->GetCurrentUnit(), nullptr);
    ui.m_pointerTakesClick = false;
    gameView->m_pressTaken = 1;
    game->ConsumeMapPress();
    EXPECT_EQ(identity::SerialOf(me->GetCurrentUnit()), mine->GetSerial());
    EXPECT_EQ(gameView->m_pressTaken, 0);

    // A hovered island in the camera's island selection is selected.
    game->SetPointedMarker(nullptr);
    PointAt(3000.0f, 1000.0f);
    ASSERT_EQ(IslandNameOf(game->GetHoveredIsland()), IslandNameOf(islands[1].get()));
    camera->SetLevel(1);
    ASSERT_TRUE(camera->CanSelectIsland());
    game->OnMapClick();
    EXPECT_EQ(IslandNameOf(game->GetSelectedIsland()), IslandNameOf(islands[1].get()));
    EXPECT_EQ(view->m_islandInformation, 1);
    game->OnMapClick();
    EXPECT_EQ(view->m_islandInformation, 1) << "the same island opens nothing";
}

TEST_F(StrategicMap, TheMapKeyAndAClickOnTheMapTargetSendTheCarrierToTheOtherIslandAndTheKeyReturns)
{
    const std::unique_ptr<game::NavalRecordUnit> naval = AddSailingCarrier();
    ASSERT_NE(naval, nullptr);
    // The controls read the "m" key (device number 50), bound to the map.
    auto key = [&](bool down) {
        input.Frame(down ? std::initializer_list<qlr::uint>{50} : std::initializer_list<qlr::uint>{}, 0.1f);
    };
    // A mouse button pressed or let go at a point of the widgets, and both.
    auto button = [&](int x, int y, int which, bool down) {
        unsigned buttons[3] = {0, 0, 0};
        buttons[which] = down ? 0x80000000u : 0u;
        widgets->ReportMouse(x, y, buttons, 0, nullptr);
    };
    auto mouse = [&](int x, int y, int which) {
        button(x, y, which, true);
        button(x, y, which, false);
    };
    const qlr::Rect2D& map = gameView->GetMapTarget()->GetRect();
    const int mapX = static_cast<int>(map.x + map.width / 2), mapY = static_cast<int>(map.y + map.height / 2);

    key(true);
    ASSERT_TRUE(game->IsMapShown()) << LogText();
    key(true);
    EXPECT_TRUE(game->IsMapShown()) << "a key held switches once";
    key(false);
    EXPECT_NE(LogText().find("View switched to the map\n"), std::string::npos) << LogText();

    // Presses that are not the map's own go nowhere: off the map target,
    // with a menu shown, the first button's release of a press that was
    // not marked, and the second button's release.
    PointAt(3050.0f, 1000.0f);
    ui.m_pointerState = 4;
    mouse(2, 2, 0);
    ui.m_menuShown = true;
    button(mapX, mapY, 0, true);
    ui.m_menuShown = false;
    button(mapX, mapY, 0, false);
    EXPECT_EQ(ui.m_pointerPresses, 0);
    EXPECT_EQ(gameView->m_pressTaken, 0);
    EXPECT_TRUE(naval->GetWaypoints().empty());
    mouse(mapX, mapY, 2);
    EXPECT_EQ(ui.m_pointerPresses, 1) << "a press of any button goes to the pointer controller";
    EXPECT_EQ(gameView->m_pressTaken, 1);
    EXPECT_TRUE(naval->GetWaypoints().empty()) << "only the first button's release clicks";

    // Pointed at the other island's dock point, the first button's press
    // and release over the map send the carrier there in the move mode: its
    // course ends at the dock point, and its waypoints are started.
    mouse(mapX, mapY, 0);
    EXPECT_EQ(gameView->m_pressTaken, 1);
    EXPECT_EQ(naval->GetDestinationIsland(), 1);
    ASSERT_GE(naval->GetWaypoints().size(), 2u);
    EXPECT_EQ(naval->GetWaypoints().back().position.x, 3050.0f);
    EXPECT_EQ(naval->GetWaypoints().back().position.y, 1000.0f);
    EXPECT_TRUE(naval->IsStarted());
    EXPECT_EQ(CountOf(LogText(), "Carrier waypoints started: "), 1u) << "started once";
    EXPECT_NE(LogText().find("Map click at 3050.00 1000.00, nearest island B\n"), std::string::npos) << LogText();

    // The map key again: back to the action view.
    key(true);
    EXPECT_TRUE(game->IsActionShown());
    EXPECT_NE(LogText().find("View switched to the action view\n"), std::string::npos) << LogText();
    key(false);
    me->GetCarrierBasic()->SetNavalUnit(nullptr);
    me->SetCurrentUnit(nullptr);
}

TEST_F(StrategicMap, ThePointerOverTheMapTargetIsAMapPointAroundTheCameraCentre)
{
    ASSERT_TRUE(game->ShowMap());
    // Before any pointer was reported the cursor keeps its point.
    game->UpdateStrategic(false);
    EXPECT_EQ(game->GetCursorPos().x, 0.0f);
    EXPECT_EQ(game->GetCursorPos().y, 0.0f);

    // The map target (960 x 600 at 160, 60) has its middle at 640, 360 of
    // the 1280 x 720 screen. The orthographic camera shows its height over
    // the target's 600 rows and as many units to a pixel across: x to the
    // right, y up, at each of its levels' heights.
    const unsigned buttons[3] = {0, 0, 0};
    const struct Case {
        const char* name;
        int x, y;
        float centre[2];
        int level;
        float right, up; // pixels from the target's middle
    } cases[] = {
        {"the middle shows the centre", 640, 360, {0.0f, 0.0f}, 0, 0.0f, 0.0f},
        {"300 pixels right", 940, 360, {0.0f, 0.0f}, 0, 300.0f, 0.0f},
        {"100 pixels up", 640, 260, {0.0f, 0.0f}, 0, 0.0f, 100.0f},
        {"the target's top-left corner", 160, 60, {0.0f, 0.0f}, 0, -480.0f, 300.0f},
        {"around a moved centre", 940, 460, {100.0f, -50.0f}, 0, 300.0f, -100.0f},
        {"closer in", 940, 460, {100.0f, -50.0f}, 1, 300.0f, -100.0f},
        {"farther out", 160, 60, {100.0f, -50.0f}, 2, -480.0f, 300.0f},
    };
    for (const Case& c : cases) {
        camera->SetLevel(c.level);
        camera->CenterOn(Vector3(c.centre[0], c.centre[1], 0.0f));
        widgets->ReportMouse(c.x, c.y, buttons, 0, nullptr);
        game->UpdateStrategic(false);
        const float perPixel = camera->GetLevels()[static_cast<size_t>(c.level)].Zoom / 600.0f;
        EXPECT_FLOAT_EQ(game->GetCursorPos().x, c.centre[0] + c.right * perPixel) << c.name;
        EXPECT_FLOAT_EQ(game->GetCursorPos().y, c.centre[1] + c.up * perPixel) << c.name;
    }
}

TEST_F(StrategicMap, ThePointerCursorSeesTheSessionsCurrentUnitAndTakesNoClickWithoutADrag)
{
    PointerCursor pointer;
    ui.m_pointer = &pointer;
    EXPECT_EQ(ui.GetPointerControllerState(), 0) << "idle before its first update";
    // A unit of no carrier while the side has its carrier takes no order;
    // without a current unit any place is valid.
    game::Unit* carrier = AddUnit(me);
    me->GetCarrierBasic()->Adopt(carrier);
    game::Unit* stray = AddUnit(me);
    const struct Case {
        const char* name;
        game::Unit* current;
        int state;
    } cases[] = {
        {"no current unit", nullptr, 4},
        {"a unit of no carrier", stray, 5},
    };
    ASSERT_TRUE(game->ShowMap());
    for (const Case& c : cases) {
        me->SetCurrentUnit(c.current);
        pointer.Update(0.1f);
        EXPECT_EQ(ui.GetPointerControllerState(), c.state) << c.name;
        EXPECT_EQ(ui.GetPointerControllerIndex(), 0) << c.name << ": the arrow";
    }
    // It follows the map cursor; the click step runs only after a press,
    // clears it and, with no drag under way, takes no click. Leaving the
    // map resets a press.
    EXPECT_TRUE(ui.PointerControllerFollows());
    EXPECT_FALSE(ui.PointerControllerTakesClick());
    ui.PointerControllerPress();
    EXPECT_TRUE(pointer.IsPressed());
    EXPECT_FALSE(ui.PointerControllerTakesClick());
    EXPECT_FALSE(pointer.IsPressed());
    ui.PointerControllerPress();
    ASSERT_TRUE(game->ShowAction());
    EXPECT_FALSE(pointer.IsPressed());
    EXPECT_EQ(ui.GetPointerControllerState(), 0) << "idle once the map is left";
    me->SetCurrentUnit(nullptr);
    me->GetCarrierBasic()->Adopt(nullptr);
    ui.m_pointer = nullptr;
}

// A drag over the map, pressed where no marker lies and released
// elsewhere, is the controlled side's selection in its rectangle: the first
// Roridu or Rizir whose unit's marker lies inside becomes the current unit
// and the others inside its group, the release taking the click; a
// rectangle round the carrier's marker alone selects the carrier; a
// release where the press was is the plain map click.
TEST_F(StrategicMap, ADragOverTheMapSelectsTheControlledSidesUnitsInItsRectangle)
{
    PointerCursor pointer;
    ui.m_pointer = &pointer;
    me->BuildAssemblies(ShippedCarrierRows());
    const struct {
        unsigned slot;
        float x, y;
    } placed[] = {{0, 1500.0f, 1500.0f}, {1, 1200.0f, 1200.0f}, {2, 5000.0f, 5000.0f}, {3, 1250.0f, 1150.0f},
                  {5, 1300.0f, 1100.0f}};
    std::vector<game::Unit*> unitOf(9, nullptr);
    for (const auto& p : placed) {
        game::EntityBasic* record = me->GetAssembly(p.slot);
        ASSERT_NE(record, nullptr) << p.slot;
        record->ClearFlags(game::EntityBasic::Destroyed | game::EntityBasic::Parked);
        record->SetFlags(game::EntityBasic::Active);
        game::Unit* unit = AddUnit(me);
        record->Adopt(unit);
        unit->m_marker = AddMarker(p.x, p.y, unit, me);
        unitOf[p.slot] = unit;
    }
    me->SetCarrier(unitOf[0]);
    ASSERT_TRUE(game->ShowMap());
    // Pressed with the first button at one corner, released at the other.
    const auto drag = [&](float x0, float y0, float x1, float y1) {
        PointAt(x0, y0);
        EXPECT_TRUE(game->HandleMapPress(true)) << "no marker under the press";
        pointer.StartDrag(0.0f);
        PointAt(x1, y1);
        game->HandleMapClick();
    };
    // From (1100, 1000) to (1400, 1300).
    drag(1100.0f, 1000.0f, 1400.0f, 1300.0f);
    EXPECT_FALSE(pointer.IsDragging());
    EXPECT_EQ(identity::SerialOf(me->GetCurrentUnit()), unitOf[1]->GetSerial());
    EXPECT_TRUE(me->IsInGroup(unitOf[3]));
    EXPECT_TRUE(me->IsInGroup(unitOf[5]));
    EXPECT_FALSE(me->IsInGroup(unitOf[2])) << "its marker lies outside";
    EXPECT_EQ(LogText().find("Map click at"), std::string::npos) << "the drag took the click";

    // Corners in the other order, round the carrier alone.
    drag(1550.0f, 1550.0f, 1450.0f, 1450.0f);
    EXPECT_EQ(identity::SerialOf(me->GetCurrentUnit()), unitOf[0]->GetSerial());

    // Released where it was pressed: no selection, the map's own click.
    drag(2600.0f, 1600.0f, 2600.0f, 1600.0f);
    EXPECT_EQ(identity::SerialOf(me->GetCurrentUnit()), unitOf[0]->GetSerial());
    EXPECT_NE(LogText().find("Map click at"), std::string::npos);
    me->SetCurrentUnit(nullptr);
    me->SetCarrier(nullptr);
    for (const auto& p : placed)
        me->GetAssembly(p.slot)->Adopt(nullptr);
    ui.m_pointer = nullptr;
}

TEST_F(StrategicMap, AClickRightOfTheMiddleSendsTheCarrierThereWhenThePointerCursorFindsThePointInRange)
{
    // The carrier's AI rates the point (no world AI: the floor, -3200)
    // against its template agent's height limit.
    struct Case {
        const char* name;
        bool withAI;
        bool withManager;
        float limit;
        int state;
    } const cases[] = {
        {"rated within the limit", true, true, 100.0f, 4},
        {"rated above the limit", true, true, -4000.0f, 5},
        {"a carrier without its AI object", false, true, 100.0f, 5},
        {"no AI to rate the point", true, false, 100.0f, 5},
    };
    static float s_limit = 0.0f;
    game::GameAIManager ai;
    ai.SetShipHeightLimit([] { return s_limit; });
    struct Unbinding {
        ~Unbinding() { SetAIManager(nullptr); }
    } unbinding;
    for (const Case& c : cases) {
        PointerCursor pointer;
        ui.m_pointer = &pointer;
        game::Unit* carrier = nullptr;
        const std::unique_ptr<game::NavalRecordUnit> naval = AddSailingCarrier(&carrier, true);
        ASSERT_NE(naval, nullptr) << c.name;
        if (c.withAI)
            carrier->CreateAI(static_cast<game::GameEntity*>(nullptr));
        s_limit = c.limit;
        SetAIManager(c.withManager ? &ai : nullptr);
        ASSERT_TRUE(game->ShowMap()) << c.name;
        log.lines.clear();

        // The camera centred short of island B's dock point (3050, 1000) by
        // what 300 pixels of the map target's 600 rows show at its height;
        // the pointer 300 pixels right of the map's middle, pressed and let
        // go.
        camera->CenterOn(Vector3(3050.0f - 300.0f * camera->GetZoomHeight() / 600.0f, 1000.0f, 0.0f));
        unsigned buttons[3] = {0, 0, 0};
        widgets->ReportMouse(940, 360, buttons, 0, nullptr);
        game->UpdateStrategic(false);
        game->UpdateStrategic(false);
        pointer.Update(0.02f);
        EXPECT_EQ(ui.GetPointerControllerState(), c.state) << c.name;
        EXPECT_EQ(pointer.IsTargetInRange(), c.state == 4) << c.name;
        ASSERT_EQ(game->GetPointedMarker(), nullptr) << c.name;
        buttons[0] = 0x80000000u;
        widgets->ReportMouse(940, 360, buttons, 0, nullptr);
        EXPECT_TRUE(pointer.IsPressed()) << c.name << ": a press on no marker goes to the pointer cursor";
        buttons[0] = 0;
        widgets->ReportMouse(940, 360, buttons, 0, nullptr);
        EXPECT_FALSE(pointer.IsPressed()) << c.name;
        EXPECT_NE(LogText().find("Map click at 3050.00 1000.00, nearest island B\n"), std::string::npos) << c.name;
        if (c.state == 4) {
            EXPECT_EQ(naval->GetDestinationIsland(), 1) << c.name;
            ASSERT_GE(naval->GetWaypoints().size(), 2u) << c.name;
            EXPECT_EQ(naval->GetWaypoints().back().position.x, 3050.0f) << c.name;
            EXPECT_EQ(naval->GetWaypoints().back().position.y, 1000.0f) << c.name;
            EXPECT_TRUE(naval->IsStarted()) << c.name;
            EXPECT_EQ(CountOf(LogText(), "Carrier waypoints started: "), 1u) << c.name << ": started once";
        } else {
            EXPECT_TRUE(naval->GetWaypoints().empty()) << c.name << ": out of range, not sent";
            EXPECT_FALSE(naval->IsStarted()) << c.name;
        }
        ASSERT_TRUE(game->ShowAction()) << c.name;
        me->GetCarrierBasic()->SetNavalUnit(nullptr);
        me->GetCarrierBasic()->Adopt(nullptr);
        me->SetCurrentUnit(nullptr);
        ui.m_pointer = nullptr;
    }
}

TEST_F(StrategicMap, ASideCountsTheEntitiesTheGameRegistersAndLetsThemGoWhenItForgetsThem)
{
    game::Unit* carrier = AddUnit(me);
    game::EntityBasic* record = me->GetCarrierBasic();
    ASSERT_NE(record, nullptr);
    record->Adopt(carrier);
    game->RegisterEntity(carrier, std::uint32_t(0));
    game->RegisterEntity(carrier, std::uint32_t(0));
    ASSERT_EQ(me->GetActiveEntities().size(), 1u) << "once however often it registers";
    EXPECT_EQ(me->GetActiveEntities()[0], carrier);
    // A lock on it goes with it; the side keeps it as its current object
    // (a unit docking in its bay is forgotten too).
    me->SetCurrentUnit(carrier);
    me->SetLockCandidate(carrier);
    game->ForgetEntity(carrier);
    EXPECT_TRUE(me->GetActiveEntities().empty());
    EXPECT_EQ(me->GetLockCandidate(), nullptr);
    EXPECT_EQ(me->GetCurrentUnit(), carrier);
    me->SetCurrentUnit(nullptr);
    record->Adopt(nullptr);
}

TEST_F(StrategicMap, TheBridgeNoiseLevelIsTheUnitsShareOfTheCarriersControlRange)
{
    EXPECT_EQ(game->GetBridgeNoiseLevel(), -1.0f) << "no carrier, no unit";
    game::Unit* carrier = AddUnit(me);
    me->GetCarrierBasic()->Adopt(carrier);
    EXPECT_EQ(game->GetBridgeNoiseLevel(), -1.0f) << "no unit";
    game::Unit* unit = AddUnit(me);
    me->SetCurrentUnit(unit);
    const struct Case {
        float range;
        float distance;
        float level;
    } cases[] = {
        // A range not above 1 counts as 1,000,000.
        {10.0f, 500.0f, 0.5f}, {10.0f, 5000.0f, 1.0f}, {10.0f, 0.0f, 0.0f}, {1.0f, 20000.0f, 0.0002f},
        {0.0f, 30000.0f, 0.0003f},
    };
    for (const Case& c : cases) {
        carrier->m_controlRange = c.range;
        unit->SetOrigin(Vector3(c.distance, 0.0f, 0.0f));
        EXPECT_NEAR(game->GetBridgeNoiseLevel(), c.level, 1e-6f) << c.range << " " << c.distance;
    }
    me->SetCurrentUnit(nullptr);
}

TEST(FilmGrain, BaseIntensityAndFlickerChanceFollowTheLevelAndTheWeight)
{
    const struct Case {
        float weight;
        float level;
        float base;
        float chance;
    } cases[] = {
        {1.0f, -1.0f, 0.1f, 0.5f},     // no level: the weight counts whole
        {1.0f, 0.05f, 0.10175f, 0.275f}, // below the threshold the weight shrinks
        {1.0f, 1.0f, 0.8f, 0.5f},
        {0.0f, 0.5f, 0.275f, 0.05f},
    };
    for (const Case& c : cases) {
        FilmGrainFlicker flicker;
        // Within the check interval nothing is drawn: the base comes back.
        EXPECT_NEAR(flicker.Step(10.0, c.weight, c.level), c.base, 1e-6f) << c.level;
        EXPECT_NEAR(flicker.GetBaseIntensity(), c.base, 1e-6f) << c.level;
        EXPECT_NEAR(flicker.GetFlickerChance(), c.chance, 1e-6f) << c.level;
        EXPECT_FALSE(flicker.IsFlickering());
    }
}

TEST(FilmGrain, AFlickerLastsTwoToFourHundredMillisecondsThenTheBaseReturns)
{
    const uint32_t saved = qlr::GetRandomState();
    qlr::SetRandomState(12345u);
    FilmGrainFlicker flicker;
    double t = 0.0;
    // A chance of one half: some check within a hundred starts a flicker.
    for (int i = 0; i < 100 && !flicker.IsFlickering(); ++i) {
        t += 51.0;
        flicker.Step(t, 1.0f, 1.0f);
    }
    ASSERT_TRUE(flicker.IsFlickering());
    EXPECT_GE(flicker.GetFlickerEnd(), t + 200.0);
    EXPECT_LE(flicker.GetFlickerEnd(), t + 400.0);
    EXPECT_GE(flicker.GetFlickerIntensity(), 0.9f) << "the base 0.8 and the weight's 0.1 at least";
    EXPECT_EQ(flicker.Step(t + 100.0, 1.0f, 1.0f), std::min(flicker.GetFlickerIntensity(), 1.0f))
        << "clamped to 1";
    EXPECT_FLOAT_EQ(flicker.Step(flicker.GetFlickerEnd() + 1.0, 1.0f, 0.5f), 0.275f);
    EXPECT_FALSE(flicker.IsFlickering());
    qlr::SetRandomState(saved);
}

// What the units ask of the session: the entity the local player steers,
// the map's origin and scale (the inverse of the session's conversions),
// the outdoor light, and no water without an action world.
TEST_F(StrategicMap, TheUnitsQuestionsAreAnsweredFromTheSession)
{
    game::InteractiveSession* session = game.get();
    EXPECT_EQ(session->GetControlledEntity(), nullptr);
    game::Unit* unit = AddUnit(me);
    me->SetCurrentUnit(unit);
    EXPECT_EQ(identity::SerialOf(session->GetControlledEntity()), unit->GetSerial());
    me->SetCurrentUnit(nullptr);

    const Vector3 map(1012.0f, 990.0f, 0.0f);
    const Vector3 action = game->Strategy2Action(map);
    const Vector3 back = session->GetMapOrigin() + action * (1.0f / session->GetMapToWorldScale());
    EXPECT_NEAR(back.x, map.x, 1e-3f);
    EXPECT_NEAR(back.y, map.y, 1e-3f);
    EXPECT_EQ(session->GetMapOrigin().x, 1000.0f);

    EXPECT_EQ(session->GetOutdoorLight(), 1.0f);
    game->SetIndoorState(true);
    EXPECT_EQ(session->GetOutdoorLight(), 0.0f);
    float level = 0.0f;
    EXPECT_FALSE(session->GetWaterLevel(level));
}

TEST_F(StrategicMap, TheInterlaceLineScrollsWithTheLoadingStepsOnlyOverTheShownMap)
{
    ASSERT_TRUE(game->ShowMap());
    const float h = gameView->GetInterlaceLine()->GetParent()->GetSize().y;
    FixedWarp warp;
    game->SetTimeWarpController(&warp);
    // A loading step s scrolls it by s x 0.01 of time at the game's speed:
    // h x s x 0.01 x speed x 0.1.
    const struct Case {
        const char* name;
        float speed;
        float step;
        float moved;
    } cases[] = {
        {"a step of 10", 1.0f, 10.0f, h * 0.01f},
        {"at four times the speed", 4.0f, 10.0f, h * 0.04f},
        {"a still step", 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        warp.factor = c.speed;
        const float before = gameView->GetScrollOffset();
        game->AdvanceLoadingStep(c.step);
        EXPECT_FLOAT_EQ(gameView->GetScrollOffset() - before, c.moved) << c.name;
    }
    game->SetTimeWarpController(nullptr);

    // Neither in the action view nor without the island maps.
    ASSERT_TRUE(game->ShowAction());
    const float before = gameView->GetScrollOffset();
    game->AdvanceLoadingStep(10.0f);
    EXPECT_EQ(gameView->GetScrollOffset(), before) << "the action view";
    ASSERT_TRUE(game->ShowMap());
    const float shown = gameView->GetScrollOffset();
    game->ReleaseIslandMaps();
    game->AdvanceLoadingStep(10.0f);
    EXPECT_EQ(gameView->GetScrollOffset(), shown) << "no island maps";
}

// The local player's controller asks this game what is shown and what the
// player controls; its mode follows.
TEST_F(StrategicMap, TheControllersModeFollowsWhatTheGameShows)
{
    control::PlayerController controller;
    controller.SetContext(&game->GetSubsystems().controllerContext);
    game::Unit* current = AddUnit(me);
    struct Case {
        const char* name;
        std::function<void()> set;
        int mode;
    };
    const std::vector<Case> cases = {
        {"nothing shown, no unit", [] {}, 2},
        {"the map", [&] { ASSERT_TRUE(game->ShowMap()); }, 5},
        {"a menu over the map", [&] {
             ASSERT_TRUE(game->ShowMap());
             ui.m_menuShown = true;
         }, 0},
        {"the overlay screen", [&] { ui.m_overlayScreen = true; }, 0},
        {"a cutscene", [&] { Cutscenes().playing = true; }, 0},
        {"a current unit", [&] { me->SetCurrentUnit(current); }, 2},
        {"a current unit, the command bar open", [&] {
             me->SetCurrentUnit(current);
             view->m_commandBarOpen = true;
         }, 0},
    };
    for (const Case& c : cases) {
        c.set();
        controller.Update(0.02f);
        EXPECT_EQ(controller.GetMode(), c.mode) << c.name;
        EXPECT_EQ(controller.GetViewTarget(), c.mode) << c.name;
        if (game->IsMapShown())
            game->ShowAction();
        ui.m_menuShown = false;
        ui.m_overlayScreen = false;
        Cutscenes().playing = false;
        view->m_commandBarOpen = false;
        me->SetCurrentUnit(nullptr);
    }
}

// The game hands its context to the controls module's controller while it
// lives and takes it back as it goes.
TEST_F(StrategicMap, AGameLendsItsContextToTheOneController)
{
    static control::PlayerController controller;
    GameParts parts = GetGameParts();
    parts.findPlayerController = []() -> PlayerController* { return &controller; };
    SetGameParts(parts);
    {
        MapGame other;
        EXPECT_NE(controller.GetContext(), nullptr);
    }
    EXPECT_EQ(controller.GetContext(), nullptr);
    // Nothing of the game that went is asked again.
    controller.Update(0.02f);
    EXPECT_EQ(controller.GetMode(), 2);
    SetGameParts(saved);
}

namespace sessionsteps {

// The dispatcher's game steps as the session answers them: the repair
// screen follows the game's repair flag, the dock key a deck Rizir or
// Roridu out of its bay, and the stop order clears the carrier order of a
// unit that is not the carrier.
TEST_F(StrategicMap, TheDispatchersScreensAndStopFollowTheSession)
{
    SessionPlayerSelection& selection = game->GetSubsystems().playerSelection;
    for (bool enabled : {false, true}) {
        game->EnableRepairScreen(enabled);
        EXPECT_EQ(selection.ManagementScreenAvailable(control::ActionDispatcher::ActionRepair), enabled);
    }
    EXPECT_FALSE(selection.ManagementScreenAvailable(control::ActionDispatcher::ActionObjectives))
        << "the log's flag is not the session's";

    // Kept by the fixture, which lets its units go with the world.
    units.push_back(std::make_unique<game::Rizir>(nullptr, nullptr));
    qlr::ScriptContext::RegisterInstance(units.back().get());
    game::Unit& rizir = *units.back();
    rizir.m_player = game::PlayerObjectRef(me, game::InteractiveSession::Get());
    game::EntityBasic* deck = Record(&rizir, game::EntityBasic::KindRizir, 5);
    deck->SetHealth(1.0f);
    game::Unit* plain = AddUnit(me);
    Record(plain, game::EntityBasic::KindRizir, 6)->SetHealth(1.0f);
    const struct Case {
        const char* name;
        game::InteractiveEntity* unit;
        std::uint32_t flags;
        std::uint32_t traits;
        bool dock;
    } cases[] = {
        {"a deck Rizir out of its bay", &rizir, 0, 0, true},
        {"in its bay", &rizir, game::EntityBasic::Dummy, 0, false},
        {"a wreck", &rizir, 0, game::InteractiveEntity::Wreck, false},
        {"a deck unit of another class", plain, 0, 0, false},
        {"no current unit", nullptr, 0, 0, false},
    };
    for (const Case& c : cases) {
        deck->ClearFlags(0xFFFFFFFFu);
        deck->SetFlags(c.flags);
        rizir.SetTraits(c.traits);
        me->SetCurrentUnit(c.unit);
        EXPECT_EQ(selection.ManagementScreenAvailable(control::ActionDispatcher::ActionDock), c.dock) << c.name;
    }
    rizir.SetTraits(0);

    // A Rizir's stop order ends the carrier order the map gave.
    me->SetCurrentUnit(&rizir);
    EXPECT_TRUE(game->GetSubsystems().carrierOrders.MoveUnitTo(deck, qlr::Vector2(1200.0f, 1000.0f), false));
    ASSERT_TRUE(game->GetSubsystems().carrierOrders.IsCarrierOrderGiven());
    selection.StopCurrentUnit();
    EXPECT_FALSE(game->GetSubsystems().carrierOrders.IsCarrierOrderGiven());
    me->SetCurrentUnit(nullptr);
    selection.StopCurrentUnit();
}

} // namespace sessionsteps
