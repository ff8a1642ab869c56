// The session's cameras in a started game of the test world: the action
// camera follows the controlled unit and writes the action world's camera,
// the map shows through the strategy camera, a zoom key steps the map one
// level, and a save keeps both cameras' records.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/ActionDispatcher.h"
#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "support/game_root_copy.h"
#include "support/game_start.h"
#include "support/log_capture.h"
#include "support/save_writer.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"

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
