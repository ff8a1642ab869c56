// The session's cameras in a started game of the test world: the action
// camera follows the controlled unit and writes the action world's camera,
// turns to the wreck when that unit dies and feeds the HUD while it flies
// freely; the map shows through the strategy camera, a zoom key steps the
// map one level about the pointer, and a save keeps both cameras' records.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/ActionDispatcher.h"
#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Entities/Buildings/CommandCenter.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/HUD/HudScreen.h"
#include "ZeveDed/Session/LayoutGameView.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/GameActionCameraHost.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "support/game_root_copy.h"
#include "support/game_start.h"
#include "support/log_capture.h"
#include "support/save_writer.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidget.h"

namespace {

int CountLines(const LogCapture& log, const std::string& line)
{
    int count = 0;
    for (const std::string& seen : log.lines)
        count += seen == line;
    return count;
}

bool SameMatrix(const qlr::Matrix43& a, const qlr::Matrix43& b)
{
    for (int row = 0; row < 4; ++row)
        if (!(a.m[row] == b.m[row]))
            return false;
    return true;
}

class StartedGameCameras : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(started.Create(data.root, "Test.ent -nosplash -nowaitres 1 -seed 7 -timeslice 16.667"))
            << started.Message();
        // Caught from the engine's creation on.
        log.emplace();
        ASSERT_TRUE(started.RunStartupSequence());
        game = dynamic_cast<CGame*>(GetGame());
        ASSERT_NE(game, nullptr);
        Frames(10);
        ASSERT_NE(game->GetActionWorld(), nullptr);
    }
    // The started game loaded the data's constants; the tests after these
    // find the built-in ones again.
    void TearDown() override { GetGameConstants() = GameConstants(); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            started.Api().UpdateStateMachine();
    }
    game::ActionCamera* ActionCamera() const { return dynamic_cast<game::ActionCamera*>(game->GetCurrentCamera()); }
    // A press of the action as the controller hands it to the dispatcher.
    void Press(int action)
    {
        control::PlayerController& controller = control::CInputManager::Get()->GetPlayerController();
        RuntimeBinding binding;
        binding.action = action;
        binding.edge = RuntimeBinding::Pressed;
        controller.QueueEvent(binding);
        control::ActionDispatcher dispatcher;
        dispatcher.Update(controller);
    }

    GameRootCopy data;
    std::optional<LogCapture> log;
    InProcessGame started;
    CGame* game = nullptr;
};

} // namespace

TEST_F(StartedGameCameras, TheActionCameraFollowsTheControlledUnitAndWritesTheActionWorldsCamera)
{
    game::ActionCamera* camera = ActionCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetWorld(), game->GetActionWorld());
    EXPECT_EQ(game::ActionCamera::GetCurrent(), camera);
    qlr::Entity* unit = game->GetCurrentUnit();
    ASSERT_NE(unit, nullptr) << "the test world gives the player a unit";
    Frames(5);
    EXPECT_FALSE(camera->IsFreeCamera());
    EXPECT_TRUE(SameMatrix(game->GetActionWorld()->GetCamera(0).m_Camera, camera->GetCameraMatrixBeforeShakes()));
    EXPECT_EQ(CountLines(*log, std::string("0 Action camera: follows ") + unit->GetName()), 1);
}

TEST_F(StartedGameCameras, TheMapShowsThroughTheStrategyCameraAndAZoomKeyStepsItOneLevel)
{
    game::StrategyCamera* camera = game->GetStrategyCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetWorld(), game->GetStrategyWorld());
    ASSERT_GE(camera->GetLevels().size(), 6u);
    EXPECT_EQ(camera->GetCurrentLevel(), 5);
    game->FinishSwitchToMap();
    ASSERT_TRUE(game->IsMapShown());
    Frames(3);
    // Straight down on the map: the rows of the map camera, at its place.
    const qlr::CameraParams& view = game->GetStrategyWorld()->GetCamera(camera->GetCameraIndex());
    EXPECT_EQ(view.m_Camera.m[0], qlr::Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(view.m_Camera.m[1], qlr::Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(view.m_Camera.m[2], qlr::Vector3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(view.m_Camera.m[3], camera->GetPosition());
    EXPECT_EQ(view.m_Type, qlr::PROJ_ORTHOGRAPHIC);

    // "next" on the map: one level closer, however many frames pass.
    Press(control::ActionDispatcher::NextAction);
    Frames(30);
    EXPECT_EQ(camera->GetCurrentLevel(), 4);
    EXPECT_EQ(camera->GetPendingSteps(), 0.0f);
    Press(control::ActionDispatcher::PrevAction);
    Frames(30);
    EXPECT_EQ(camera->GetCurrentLevel(), 5);
}

TEST_F(StartedGameCameras, TheControlledUnitsDeathTurnsTheCameraToItsWreck)
{
    game::ActionCamera* camera = ActionCamera();
    ASSERT_NE(camera, nullptr);
    auto* unit = dynamic_cast<game::Unit*>(game->GetCurrentUnit());
    ASSERT_NE(unit, nullptr);
    // The test world's unit is the carrier: its wreck is seen through its
    // exterior view's row.
    auto* carrier = dynamic_cast<game::Carrier*>(unit);
    ASSERT_NE(carrier, nullptr);
    const CCameraTemplate* row = carrier->GetExteriorCamera();
    ASSERT_NE(row, nullptr);
    Frames(3);
    const qlr::Matrix43 live = camera->GetCameraMatrixBeforeShakes();

    game::Unit::ResetDefaultView();
    unit->Kill();
    const qlr::Matrix43 shown = camera->GetCameraMatrixBeforeShakes();
    EXPECT_FALSE(SameMatrix(shown, live)) << "the live view is left";
    EXPECT_TRUE(SameMatrix(game->GetActionWorld()->GetCamera(0).m_Camera, shown));
    // The unit's own view, orbiting from the centre of the wreck's box.
    qlr::Matrix43 start = unit->IGetMatrix();
    start.m[3] = (unit->GetBBox().min + unit->GetBBox().max) * 0.5f;
    game::Unit::ResetDefaultView();
    EXPECT_TRUE(SameMatrix(shown, unit->GetViewMatrix(*row, start)));
}

TEST_F(StartedGameCameras, ABuildingHasNoDeathViewOfItsOwnAndLeavesTheCameraWhereItIs)
{
    auto* centre = dynamic_cast<game::CommandCenter*>(game->GetCommandCenter());
    ASSERT_NE(centre, nullptr) << "the test world has its centre";
    // The entity's own step answers the identity whatever it starts from.
    qlr::Matrix43 start(true);
    start.m[3] = qlr::Vector3(40.0f, 50.0f, 60.0f);
    qlr::Matrix43 out = start;
    const qlr::Matrix43 answered = centre->FinishDeathView(out, start, 7);
    EXPECT_TRUE(SameMatrix(out, qlr::Matrix43(true)));
    EXPECT_TRUE(SameMatrix(answered, qlr::Matrix43(true)));
    // The host takes that as no view: the camera keeps its matrix.
    GameActionCameraHost host(*game);
    qlr::Matrix43 view = start;
    EXPECT_FALSE(host.GetDeathView(centre, view));
    EXPECT_TRUE(SameMatrix(view, start));
}

TEST_F(StartedGameCameras, TheFreeCameraFeedsTheHudItsHeightAndPitch)
{
    game::ActionCamera* camera = ActionCamera();
    ASSERT_NE(camera, nullptr);
    auto* ui = dynamic_cast<frontend::UIManagerImpl*>(GetUIManager());
    ASSERT_NE(ui, nullptr);
    HudScreen* hud = ui->GetHud();
    ASSERT_NE(hud, nullptr);
    // The player lets go of the unit: the camera flies from where it was.
    game->GetControlledPlayer()->SetCurrentUnit(nullptr);
    ASSERT_EQ(game->GetCurrentUnit(), nullptr);
    hud->SelectPanel(3);
    ASSERT_NE(hud->GetCurrentPanel(), nullptr);
    Frames(2);
    EXPECT_TRUE(camera->IsFreeCamera());
    const float height = camera->GetCameraMatrixBeforeShakes().m[3].z;
    ASSERT_NE(height, 0.0f);
    const float* motion = hud->GetMotionValues();
    EXPECT_EQ(motion[0], 0.0f) << "no speed";
    EXPECT_FLOAT_EQ(motion[1], height * 0.03125f) << "the height as the second readout";
}

TEST_F(StartedGameCameras, ZoomingTheMapKeepsThePointUnderAnOffCentrePointer)
{
    game::StrategyCamera* camera = game->GetStrategyCamera();
    ASSERT_NE(camera, nullptr);
    game->FinishSwitchToMap();
    ASSERT_TRUE(game->IsMapShown());
    auto* ui = dynamic_cast<frontend::UIManagerImpl*>(GetUIManager());
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->GetWidgetManager(), nullptr);
    auto* view = dynamic_cast<LayoutGameView*>(game->GetGameView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetMapTarget(), nullptr);
    // The camera is stepped here, between frames, so that the pointer
    // stays where the test put it and no edge scrolling moves the map.
    Frames(3);
    // A quarter of the way in from the map target's top-left corner.
    const qlr::Rect2D& rect = view->GetMapTarget()->GetPhysicalRect();
    const unsigned buttons[3] = {0, 0, 0};
    ui->GetWidgetManager()->ReportMouse(static_cast<int>(rect.x + rect.width / 4),
                                        static_cast<int>(rect.y + rect.height / 4), buttons, 0, nullptr);
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    ASSERT_TRUE(view->GetMapPointer(x, y, width, height));
    ASSERT_LT(x, width / 2 - 100.0f);
    ASSERT_LT(y, height / 2 - 100.0f);
    const float dt = 1.0f / 60.0f;
    // The first zoom of the session keeps the point from its first frame
    // on, as every later one does.
    qlr::Vector3 before;
    ASSERT_TRUE(camera->CursorToMap(x, y, width, height, before));
    const qlr::Vector3 from = camera->GetPosition();
    const float fromHeight = camera->GetZoomHeight();
    const float tolerance = fromHeight * 1e-4f;
    for (const int level : {4, 3}) {
        Press(control::ActionDispatcher::NextAction);
        for (int i = 0; i < 30; ++i) {
            camera->Update(dt);
            qlr::Vector3 now;
            ASSERT_TRUE(camera->CursorToMap(x, y, width, height, now));
            EXPECT_NEAR(now.x, before.x, tolerance) << level << " frame " << i;
            EXPECT_NEAR(now.y, before.y, tolerance) << level << " frame " << i;
        }
        ASSERT_EQ(camera->GetCurrentLevel(), level);
    }
    ASSERT_LT(camera->GetZoomHeight(), fromHeight);
    // The camera itself moved towards the point to keep it there.
    EXPECT_LT(qlr::Vector2::DistanceSq(qlr::Vector2(camera->GetPosition().x, camera->GetPosition().y),
                                       qlr::Vector2(before.x, before.y)),
              qlr::Vector2::DistanceSq(qlr::Vector2(from.x, from.y), qlr::Vector2(before.x, before.y)));
}

TEST_F(StartedGameCameras, TheMapScrollsOnlyWhileThePointerIsAtTheMapViewsEdge)
{
    game::StrategyCamera* camera = game->GetStrategyCamera();
    ASSERT_NE(camera, nullptr);
    auto* ui = dynamic_cast<frontend::UIManagerImpl*>(GetUIManager());
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->GetWidgetManager(), nullptr);
    auto* view = dynamic_cast<LayoutGameView*>(game->GetGameView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetMapTarget(), nullptr);
    game->FinishSwitchToMap();
    ASSERT_TRUE(game->IsMapShown());
    const qlr::Rect2D& rect = view->GetMapTarget()->GetPhysicalRect();
    const unsigned buttons[3] = {0, 0, 0};
    auto pointAt = [&](float x, float y) {
        ui->GetWidgetManager()->ReportMouse(static_cast<int>(rect.x + x), static_cast<int>(rect.y + y), buttons, 0,
                                            nullptr);
    };
    // At rest in the middle of the map the camera stays where it is.
    pointAt(rect.width / 2, rect.height / 2);
    Frames(3);
    const qlr::Vector3 rest = camera->GetPosition();
    Frames(10);
    EXPECT_EQ(camera->GetPosition().x, rest.x);
    EXPECT_EQ(camera->GetPosition().y, rest.y);
    // At the map's left edge it scrolls west, and only west.
    pointAt(1.0f, rect.height / 2);
    Frames(10);
    EXPECT_LT(camera->GetPosition().x, rest.x);
    EXPECT_EQ(camera->GetPosition().y, rest.y);
}

TEST_F(StartedGameCameras, TheScriptsCentreAndZoomTheMapThroughTheStrategyCamera)
{
    game::StrategyCamera* camera = game->GetStrategyCamera();
    ASSERT_NE(camera, nullptr);
    game->CenterMap(qlr::Vector3(1200.0f, 900.0f, 5.0f));
    EXPECT_EQ(camera->GetPosition().x, 1200.0f);
    EXPECT_EQ(camera->GetPosition().y, 900.0f);
    EXPECT_EQ(camera->GetPosition().z, 32.0f * GetGameConstants().Get(3862, 10.0f)) << "at the camera's own altitude";
    qlr::Entity* unit = game->GetCurrentUnit();
    ASSERT_NE(unit, nullptr);
    game->CenterMapTo(unit);
    EXPECT_EQ(camera->GetPosition().x, unit->IGetTranslation().x);
    EXPECT_EQ(camera->GetPosition().y, unit->IGetTranslation().y);

    // A chosen level shows at once and is the answer; a level the camera
    // does not have leaves it where it is.
    EXPECT_EQ(game->ChooseZoomLevel(2), 2);
    EXPECT_EQ(camera->GetCurrentLevel(), 2);
    EXPECT_EQ(camera->GetZoomHeight(), camera->GetLevels()[2].Zoom);
    EXPECT_TRUE(game->IsZoomChosen());
    EXPECT_EQ(game->ChooseZoomLevel(static_cast<int>(camera->GetLevels().size())), 2);
    EXPECT_EQ(game->ChooseZoomLevel(-1), 2);
    EXPECT_EQ(camera->GetZoomHeight(), camera->GetLevels()[2].Zoom);
}

TEST_F(StartedGameCameras, UsingACommandCentreFromTheCameraBuildsItForTheControlledPlayer)
{
    auto* centre = dynamic_cast<game::CommandCenter*>(game->GetCommandCenter());
    ASSERT_NE(centre, nullptr) << "the test world has its centre";
    centre->ResetToSite();
    ASSERT_TRUE(centre->IsConstructionSite());
    GameActionCameraHost host(*game);
    host.UseOn(centre, qlr::Vector3(0.0f, 0.0f, 0.0f));
    Frames(1);
    EXPECT_EQ(centre->GetState(), game::Building::Preparing);
    const auto* owner = dynamic_cast<const VHPlayer*>(centre->GetPendingOwner());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->GetScriptID(), game->GetControlledPlayer()->GetScriptID());
}

TEST_F(StartedGameCameras, ASavedGameKeepsBothCamerasRecords)
{
    game::ActionCamera* action = ActionCamera();
    game::StrategyCamera* map = game->GetStrategyCamera();
    ASSERT_NE(action, nullptr);
    ASSERT_NE(map, nullptr);
    action->FlySlower();
    const float speed = action->GetFlySpeed();
    map->SetLevel(2);
    map->CenterOn(qlr::Vector3(1200.0f, 900.0f, 0.0f));
    const qlr::Vector3 at = map->GetPosition();
    SaveInfo record("Cameras", savefix::Date(2026, 1, 1), SAVE_USER, SAVE_RECORD_VERSION, "camera_check", false);
    ASSERT_TRUE(game->Save(record));
    // Changed after the save: the load undoes it.
    map->SetLevel(0);
    map->CenterOn(qlr::Vector3(0.0f, 0.0f, 0.0f));

    ASSERT_TRUE(game->LoadGame("camera_check")) << game->GetMessageText();
    Frames(3);
    game::ActionCamera* loaded = ActionCamera();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetFlySpeed(), speed);
    ASSERT_NE(game->GetStrategyCamera(), nullptr);
    EXPECT_EQ(game->GetStrategyCamera()->GetCurrentLevel(), 2);
    EXPECT_EQ(game->GetStrategyCamera()->GetPosition().x, at.x);
    EXPECT_EQ(game->GetStrategyCamera()->GetPosition().y, at.y);
}

// The controlled side calls the session's strategy camera to its carrier,
// placed at the camera's altitude; another side's call leaves the camera
// where it is.
TEST_F(StartedGameCameras, TheControlledSideCallsTheStrategyCameraToItsCarrier)
{
    game::StrategyCamera* camera = game->GetStrategyCamera();
    ASSERT_NE(camera, nullptr);
    VHPlayer* me = game->GetControlledPlayer();
    ASSERT_NE(me, nullptr);
    qlr::Entity* carrier = me->GetCarrier();
    ASSERT_NE(carrier, nullptr) << "the test world gives the player a carrier";
    const qlr::Vector3 away(-12345.0f, 6789.0f, 0.0f);
    camera->CenterOn(away);
    const float altitude = camera->GetPosition().z;

    for (unsigned i = 0; i < game->GetPlayerCount(); ++i)
        if (VHPlayer* other = game->GetPlayer(i); other && !other->IsControlled() && other->GetCarrier())
            other->CenterToCarrier();
    EXPECT_EQ(camera->GetPosition(), qlr::Vector3(away.x, away.y, altitude)) << "another side's call";

    me->CenterToCarrier();
    EXPECT_EQ(camera->GetPosition(),
              qlr::Vector3(carrier->IGetTranslation().x, carrier->IGetTranslation().y, altitude));
}
