// The client's input message (call 6): its exact bytes, what sending
// consumes, the two-byte form, the receiver's checks of a peer's message,
// and a client's input reaching the server over the loopback interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/ControllerAircraftServices.h"
#include "ZeveDed/Control/ControllerCharacterServices.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"
#include "ZeveDed/Entities/StandIns/StandInCharacterServices.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "controller_fixture.h"
#include "multiplayer_fixture.h"
#include "support/log_capture.h"
#include "support/recording_ui.h"
#include "widgets/qlr_iwidgetmanager.h"

using controller_test::ControllerRig;

namespace {

std::vector<unsigned char> MessageOf(control::PlayerController& controller)
{
    return mp_test::Bytes([&](qlr::PacketSerializeOutputAdapter& writer) { controller.WriteInput(writer); });
}

bool ReceiveMessage(control::PlayerController& controller, const std::vector<unsigned char>& bytes, unsigned bound)
{
    return mp_test::ReadFrom(bytes, [&](qlr::PacketSerializeInputAdapter& reader) {
        return controller.ReceiveInput(reader, bound, "Alice");
    });
}

// A controller whose player 3 walks forward, with a little lateral input,
// mouse look and an aim.
void Walk(ControllerRig& rig)
{
    rig.context.unit = true;
    rig.context.player = 3;
    rig.Step();
    InputState& state = rig.controller.GetPlayerInputState();
    rig.controller.SetDirection(4, true, true);
    state.Accumulate(0, 0.25f);
    state.SetAim(qlr::Vector3(1.0f, 2.0f, 3.0f));
    rig.controller.GetLookInput().AddFirst(0.5f);
    rig.controller.GetLookInput().AddSecond(-0.25f);
}

const std::vector<unsigned char> WalkBytes = {
    0x03, 0x03,                                                        // player 3
    0x03, 0x01,                                                        // look input follows
    0x08, 0x00, 0x00, 0x80, 0x3E,                                      // lateral 0.25
    0x08, 0x00, 0x00, 0x80, 0x3F,                                      // longitudinal: the forward key
    0x08, 0x00, 0x00, 0x00, 0x00,                                      // vertical
    0x07, 0x04, 0x00, 0x00, 0x00,                                      // forward bit
    0x0A, 0x03, 0x07,                                                  // aim: x, y and z follow
    0x08, 0x00, 0x00, 0x80, 0x3F, 0x08, 0x00, 0x00, 0x00, 0x40, 0x08, 0x00, 0x00, 0x40, 0x40,
    0x08, 0x00, 0x00, 0x00, 0x3F,                                      // yaw 0.5
    0x08, 0x00, 0x00, 0x80, 0xBE,                                      // pitch -0.25
};

} // namespace

TEST(InputPacketsTest, LookMessageHasItsExactBytesAndRoundTripsIntoTheSendersSlot)
{
    ControllerRig client;
    Walk(client);
    ASSERT_EQ(MessageOf(client.controller), WalkBytes);

    ControllerRig server;
    // The receiving slot's own key axes are never touched by a message.
    server.controller.SelectSlot(5);
    server.controller.SetDirection(1, true, true);
    server.controller.SelectSlot(0);
    ASSERT_TRUE(ReceiveMessage(server.controller, WalkBytes, 5));
    const InputRecordSets::Set* slot = server.controller.GetSlotRecords().Get(5);
    EXPECT_EQ(slot->common.GetAxis(0), 0.25f);
    EXPECT_EQ(slot->common.GetAxis(1), 1.0f);
    EXPECT_EQ(slot->common.GetButtons(), 4u);
    EXPECT_EQ(slot->common.GetAim().z, 3.0f);
    EXPECT_EQ(slot->common.GetKeyAxis(0).value, -1.0f);
    EXPECT_EQ(slot->analog.GetFirst(), 0.5f);
    EXPECT_EQ(slot->analog.GetSecond(), -0.25f);
    // The player byte named 3: that slot is not the sender's.
    EXPECT_EQ(server.controller.GetSlotRecords().Get(3)->common.GetButtons(), 0u);
}

TEST(InputPacketsTest, SendingConsumesTheDeltas)
{
    ControllerRig look;
    Walk(look);
    MessageOf(look.controller);
    const std::vector<unsigned char> again = MessageOf(look.controller);
    ControllerRig server;
    ASSERT_TRUE(ReceiveMessage(server.controller, again, 1));
    const InputRecordSets::Set* slot = server.controller.GetSlotRecords().Get(1);
    EXPECT_EQ(slot->common.GetAxis(0), 0.0f);
    EXPECT_EQ(slot->common.GetAxis(1), 1.0f) << "the held key's axis alone";
    EXPECT_EQ(slot->analog.GetFirst(), 0.0f);
    EXPECT_EQ(slot->analog.GetSecond(), 0.0f);

    // Flight: the pitch command stays, the vertical rate goes.
    ControllerRig flight;
    flight.context.unit = true;
    flight.context.kind = 3;
    flight.Step();
    flight.controller.GetFlightInput().Set(2, 0.5f);
    flight.controller.GetFlightInput().Set(3, -0.75f);
    MessageOf(flight.controller);
    ASSERT_TRUE(ReceiveMessage(server.controller, MessageOf(flight.controller), 2));
    const InputRecordSets::Set* flown = server.controller.GetSlotRecords().Get(2);
    EXPECT_EQ(flown->control.Get(2), 0.5f);
    EXPECT_EQ(flown->control.Get(3), 0.0f);
}

TEST(InputPacketsTest, WithoutAUnitOrInputRecordOnlyTwoBytesGo)
{
    const std::vector<unsigned char> none = {0x03, 0x03, 0x03, 0xFF};
    ControllerRig noUnit;
    noUnit.context.player = 3;
    noUnit.Step();
    EXPECT_EQ(MessageOf(noUnit.controller), none);

    ControllerRig onMap;
    onMap.context.player = 3;
    onMap.context.unit = onMap.context.map = true;
    onMap.Step();
    EXPECT_EQ(MessageOf(onMap.controller), none);

    // Read and ignored: the slot keeps what it had.
    ControllerRig server;
    ASSERT_TRUE(ReceiveMessage(server.controller, WalkBytes, 4));
    ASSERT_TRUE(ReceiveMessage(server.controller, none, 4));
    EXPECT_EQ(server.controller.GetSlotRecords().Get(4)->common.GetButtons(), 4u);
}

TEST(InputPacketsTest, MalformedMessagesAreDroppedWithOneWarning)
{
    auto withFloat = [](unsigned at, float value) {
        std::vector<unsigned char> bytes = WalkBytes;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    std::vector<unsigned char> player16 = WalkBytes;
    player16[1] = 16;
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        unsigned bound;
    };
    const std::vector<Case> cases = {
        {"bound player 16", WalkBytes, 16},
        {"player byte 16", player16, 1},
        {"cut short", std::vector<unsigned char>(WalkBytes.begin(), WalkBytes.end() - 3), 1},
        {"NaN lateral", withFloat(5, std::numeric_limits<float>::quiet_NaN()), 1},
        {"infinite yaw", withFloat(43, std::numeric_limits<float>::infinity()), 1},
        {"infinite aim", withFloat(28, -std::numeric_limits<float>::infinity()), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig server;
        LogCapture log;
        EXPECT_FALSE(ReceiveMessage(server.controller, c.bytes, c.bound));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].rfind("3 !!! ", 0), 0u) << log.lines[0];
        EXPECT_NE(log.lines[0].find("Alice"), std::string::npos);
        for (unsigned slot = 0; slot < 16; ++slot)
            EXPECT_EQ(server.controller.GetSlotRecords().Get(slot)->common.GetButtons(), 0u);
    }

    // Axes out of range arrive clamped.
    ControllerRig server;
    ASSERT_TRUE(ReceiveMessage(server.controller, withFloat(5, 7.0f), 1));
    EXPECT_EQ(server.controller.GetSlotRecords().Get(1)->common.GetAxis(0), 1.0f);
}

namespace {

class InputLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        widgets.reset(qlr::CreateWidgetManager(nullptr, 1280, 720));
        SetUIManager(&ui);
        SetGame(&game);
        for (const char* name : {"Neutral", "Host", "Seat"})
            game.AddPlayer(name, 0u, 0u, 0u);
        SetGameNetwork(&network);
        framework.m_networkPort = 0;
        framework.m_playerName = "Host";
        ASSERT_TRUE(game.StartServer());
        server = network.server;
        ASSERT_NE(server, nullptr);
        client = new mp_test::TestClient("Alice");
        ASSERT_TRUE(client->Create(&network, server->GetPort()));
        client->worldLoaded = true;
    }
    void TearDown() override
    {
        if (client)
            network.EndHost(static_cast<CVHNetClient*>(client));
        game.StopNetwork();
        SetGameNetwork(nullptr);
        SetGame(nullptr);
        SetUIManager(nullptr);
        widgets.reset();
    }
    void Pump()
    {
        game.UpdateNetwork(0);
        client->Service(1);
    }

    // The server's controls: its controller keeps the clients' input.
    control::CInputManager controls;
    std::unique_ptr<qlr::WidgetManager> widgets;
    RecordingUIManager ui;
    CGame game;
    Framework framework{nullptr};
    mp_test::TestNetwork network;
    mp_test::TestServer* server = nullptr;
    mp_test::TestClient* client = nullptr;
};

} // namespace

// The client's input lands in the server controller's slot of the client's
// bound player, and a unit of that player steers by it.
TEST_F(InputLoopback, ClientInputReachesOnlyItsBoundPlayersRecordsAndItsUnits)
{
    ASSERT_TRUE(mp_test::PumpUntil([this] { Pump(); },
                                   [this] { return client->HasSentSynced() && server->IsClientReady(0); }));
    // The client claims player 3; the server binds its first client to 1.
    ControllerRig rig;
    Walk(rig);
    rig.context.host = client;
    rig.Step();
    InputRecordSets& store = controls.GetPlayerController().GetSlotRecords();
    ASSERT_TRUE(
        mp_test::PumpUntil([this] { Pump(); }, [&store] { return store.Get(1)->common.GetButtons() == 4u; }));
    const InputRecordSets::Set* bound = store.Get(1);
    EXPECT_EQ(bound->common.GetAxis(1), 1.0f);
    EXPECT_EQ(bound->analog.GetFirst(), 0.5f);
    for (unsigned player = 0; player < 16; ++player)
        if (player != 1)
            EXPECT_EQ(store.Get(player)->common.GetButtons(), 0u) << player;

    // A character of player 1 walks by the client's input and takes its
    // look; one of player 2 stands.
    game::StandInCharacterServices rest;
    game::ControllerCharacterServices characters(rest);
    game::InteractiveEntity unit(nullptr, nullptr), other(nullptr, nullptr);
    unit.SetOwnerPlayer(nullptr, game.GetPlayer(1));
    other.SetOwnerPlayer(nullptr, game.GetPlayer(2));
    const game::CharacterServices::PlayerInput walking = characters.GetPlayerInput(&unit, true);
    EXPECT_EQ(walking.forward, 1.0f);
    EXPECT_EQ(walking.strafe, 0.25f);
    EXPECT_EQ(walking.lookX, 0.5f);
    EXPECT_EQ(walking.lookY, -0.25f);
    EXPECT_EQ(characters.GetPlayerInput(&unit, false).lookX, 0.0f) << "the look was taken";
    EXPECT_EQ(characters.GetPlayerInput(&other, false).forward, 0.0f);
    // An aircraft of player 1 flies by the same records.
    game::StandInAircraftServices airRest;
    game::ControllerAircraftServices aircraft(airRest);
    const game::AircraftServices::ControlInput flying = aircraft.GetControlInput(&unit, false);
    EXPECT_EQ(flying.throttle, 1.0f);
    EXPECT_EQ(flying.strafe, 0.25f);
    EXPECT_FALSE(flying.reverse);
}

// The game's controller keeps the local input in the controlled player's
// slot: a unit of that player reads what the local devices give.
TEST(ControlledPlayerSlot, TheControlledPlayersSlotHoldsTheLocalInput)
{
    control::CInputManager controls;
    const GameParts saved = GetGameParts();
    GameParts parts = saved;
    parts.findPlayerController = []() -> PlayerController* {
        return &control::CInputManager::Get()->GetPlayerController();
    };
    SetGameParts(parts);
    {
        CGame game;
        for (const char* name : {"Neutral", "Me", "Other"})
            game.AddPlayer(name, 0u, 0u, 0u);
        control::PlayerController& controller = controls.GetPlayerController();
        game.SetControlledPlayer(2);
        EXPECT_EQ(controller.GetSlot(), 2u);
        controller.SetDirection(4, true, true);
        EXPECT_EQ(controller.GetSlotRecords().Get(2)->common.GetButtons(), 4u);
        game.SetControlledPlayer(1);
        EXPECT_EQ(controller.GetSlot(), 1u);
        EXPECT_EQ(controller.GetPlayerInputState().GetButtons(), 0u);
        game::StandInCharacterServices rest;
        game::ControllerCharacterServices characters(rest);
        game::InteractiveEntity mine(nullptr, nullptr), theirs(nullptr, nullptr);
        mine.SetOwnerPlayer(nullptr, game.GetPlayer(1));
        theirs.SetOwnerPlayer(nullptr, game.GetPlayer(2));
        controller.SetDirection(8, true, true);
        EXPECT_EQ(characters.GetPlayerInput(&mine, false).forward, -1.0f);
        EXPECT_EQ(characters.GetPlayerInput(&theirs, false).forward, 1.0f);
    }
    SetGameParts(saved);
}
