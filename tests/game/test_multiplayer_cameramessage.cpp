// The camera message (call 3) over the loopback interface: the server's
// action camera belongs to the game's controlled player, and only the client
// bound to that player moves it; another client's message, and a matrix
// that is not finite, leave the camera where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Multiplayer/GameProtocol.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "camera_fixture.h"
#include "multiplayer_fixture.h"
#include "support/log_capture.h"
#include "support/recording_ui.h"
#include "widgets/qlr_iwidgetmanager.h"

namespace {

class CameraMessageLoopback : public ::testing::Test {
protected:
    CameraMessageLoopback() : context(new qlr::ScriptContext(scriptPool.get())) {}
    ~CameraMessageLoopback() override
    {
        if (qlr::ScriptContext::m_pCurrent == context)
            qlr::ScriptContext::m_pCurrent = nullptr;
        delete context;
    }
    void SetUp() override
    {
        qlr::ScriptContext::m_pCurrent = context;
        world.SetCurrent();
        world.UpdateTimer(0.05, 0.0);
        widgets.reset(qlr::CreateWidgetManager(nullptr, 1280, 720));
        SetUIManager(&ui);
        game = std::make_unique<CGame>();
        SetGame(game.get());
        for (const char* name : {"Neutral", "Host", "Seat"})
            game->AddPlayer(name, 0u, 0u, 0u);
        // The camera registers itself with the game as its current camera.
        camera = camera_test::Make<game::ActionCamera>();
        ASSERT_EQ(game->GetCurrentCamera(), camera.get());
        SetGameNetwork(&network);
        framework.m_networkPort = 0;
        framework.m_playerName = "Host";
        ASSERT_TRUE(game->StartServer());
        server = network.server;
        ASSERT_NE(server, nullptr);
        client = new mp_test::TestClient("Alice");
        ASSERT_TRUE(client->Create(&network, server->GetPort()));
        client->worldLoaded = true;
        ASSERT_TRUE(mp_test::PumpUntil([this] { Pump(); },
                                       [this] { return client->HasSentSynced() && server->IsClientReady(0); }));
    }
    void TearDown() override
    {
        if (client)
            network.EndHost(static_cast<CVHNetClient*>(client));
        game->StopNetwork();
        SetGameNetwork(nullptr);
        camera.reset();
        SetGame(nullptr);
        game.reset();
        SetUIManager(nullptr);
        widgets.reset();
    }
    void Pump()
    {
        game->UpdateNetwork(0);
        client->Service(1);
    }
    // The client sends the matrix, then a message behind it that shows the
    // server has read the camera's.
    void Send(const qlr::Matrix43& matrix)
    {
        const int before = server->GetMessagesReceived();
        client->RPCall(gameprotocol::EGAMERPC_CAMERA)->WriteMatrix43(matrix);
        qlr::PacketSerializeOutputAdapter* marker = client->RPCall(gameprotocol::EGAMERPC_MESSAGE);
        marker->WriteString(qlr::CStr("Host"));
        marker->WriteString(qlr::CStr("after"));
        ASSERT_TRUE(mp_test::PumpUntil([this] { Pump(); },
                                       [this, before] { return server->GetMessagesReceived() > before; }));
    }

    MemorySave pool;
    std::unique_ptr<qlr::StaticBuffer> scriptPool{qlr::CreateStaticBuffer(1 << 20, 0)};
    qlr::ScriptContext* context;
    qlr::PlainWorld world;
    std::unique_ptr<qlr::WidgetManager> widgets;
    RecordingUIManager ui;
    std::unique_ptr<CGame> game;
    camera_test::Owned<game::ActionCamera> camera;
    Framework framework{nullptr};
    mp_test::TestNetwork network;
    mp_test::TestServer* server = nullptr;
    mp_test::TestClient* client = nullptr;
};

bool Same(const qlr::Matrix43& a, const qlr::Matrix43& b)
{
    for (int row = 0; row < 4; ++row)
        if (!(a.m[row] == b.m[row]))
            return false;
    return true;
}

} // namespace

// The server's first client is bound to player 1.
TEST_F(CameraMessageLoopback, OnlyTheClientOfTheCamerasPlayerMovesTheCamera)
{
    LogCapture log;
    const qlr::Matrix43 start = camera->GetCameraMatrixBeforeShakes();
    const qlr::Matrix43 placed =
        camera_test::Placed(qlr::Vector3(30.0f, -10.0f, 0.0f), qlr::Vector3(100.0f, 200.0f, 300.0f));
    // The matrix as the packet carries it.
    const qlr::Matrix43 moved = mp_test::ReadFrom(
        mp_test::Bytes([&](qlr::PacketSerializeOutputAdapter& writer) { writer.WriteMatrix43(placed); }),
        [](qlr::PacketSerializeInputAdapter& reader) { return reader.ReadMatrix43(); });
    ASSERT_FALSE(Same(moved, start));

    game->SetControlledPlayer(2);
    Send(moved);
    EXPECT_TRUE(Same(camera->GetCameraMatrixBeforeShakes(), start));
    EXPECT_EQ(camera->GetHoldTime(), 0.0f) << "the refused message holds nothing";
    const std::string refused = "!!! Camera message of client 0 'Alice' dropped: the client owns no camera here";
    EXPECT_EQ(mp_test::CountMessages(log, refused), 1);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "3 " + refused), 1) << "a warning";

    game->SetControlledPlayer(1);
    Send(moved);
    EXPECT_TRUE(Same(camera->GetCameraMatrixBeforeShakes(), moved));
    EXPECT_TRUE(Same(world.GetCamera(0).m_Camera, moved));
    EXPECT_EQ(camera->GetHoldTime(), game::ActionCamera::MessageHold);

    qlr::Matrix43 broken = moved;
    broken.m[3].x = std::numeric_limits<float>::quiet_NaN();
    Send(broken);
    EXPECT_TRUE(Same(camera->GetCameraMatrixBeforeShakes(), moved)) << "a matrix that is not finite is dropped";
    EXPECT_EQ(mp_test::CountMessages(log, refused), 1);
}
