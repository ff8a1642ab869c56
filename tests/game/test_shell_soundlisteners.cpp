// The sound listeners of the API module: each of the first three sound
// scenes hears its world (the action world, the bridge world, the menu
// world) from that world's listener camera, placed at the camera and
// facing as it faces, and every scene's sounds are updated, world or not.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Shell/QuellarAPI.h"
#include "ZeveDed/Shell/GameSession.h"
#include "math/qlr_matrix.h"
#include "sound/sound_fixture.h"
#include "support/bench_game.h"
#include "world/plain_world.h"

namespace {

constexpr float kC = 0.70710678f;

// A camera's rows for a look along `front` with `top` up: the axes with
// their z negated, as the world's cameras keep them.
qlr::Matrix43 CameraLooking(const qlr::Vector3& front, const qlr::Vector3& top, const qlr::Vector3& at)
{
    const qlr::Vector3 right = qlr::Vector3::Cross(front, top);
    qlr::Matrix43 m(true);
    m.m[0] = qlr::Vector3(front.x, front.y, -front.z);
    m.m[1] = qlr::Vector3(-right.x, -right.y, right.z);
    m.m[2] = qlr::Vector3(-top.x, -top.y, top.z);
    m.m[3] = at;
    return m;
}

void ExpectNear(const qlr::Vector3& got, const qlr::Vector3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

std::string CurrentName()
{
    const qlr::BaseWorld* world = qlr::BaseWorld::Current();
    return world && world->GetName().cstr() ? world->GetName().cstr() : "none";
}

// Records the listeners it is given, the world current then, and the
// scenes it updates.
class ListeningSounds : public soundtest::RecordingSystem {
public:
    ListeningSounds() { SetCurrent(); }
    void SetListener(qlr::uint scene, const qlr::ListenerParameters& listener) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "listener %u at %g %g %g", scene, listener.position.x,
                      listener.position.y, listener.position.z);
        calls.push_back(text);
        listeners.push_back(listener);
        current.push_back(CurrentName());
    }
    void UpdateSounds(qlr::uint scene) override { calls.push_back("update " + std::to_string(scene)); }

    std::vector<std::string> calls;
    std::vector<qlr::ListenerParameters> listeners;
    std::vector<std::string> current;
};

class WorldsGame : public IdleGame {
public:
    qlr::BaseWorld* GetGameWorld() const override { return action; }
    qlr::BaseWorld* GetBridgeWorld() const override { return bridge; }
    qlr::BaseWorld* GetMenuWorld() const override { return menu; }
    qlr::BaseWorld* action = nullptr;
    qlr::BaseWorld* bridge = nullptr;
    qlr::BaseWorld* menu = nullptr;
};

} // namespace

// The listener stands at the camera's position and faces along its view,
// its top the camera's up, whatever the camera's heading and tilt. A roll
// is read from the stored rows, whose z is negated: a camera rolled with
// its top to its left gives a listener whose top points to its right.
TEST(SoundListeners, TheListenerFacesAsItsCameraLooks)
{
    const struct {
        const char* name;
        qlr::Vector3 front, top, heardTop;
    } cases[] = {
        {"ahead along +x", qlr::Vector3(1, 0, 0), qlr::Vector3(0, 0, 1), qlr::Vector3(0, 0, 1)},
        {"along +y", qlr::Vector3(0, 1, 0), qlr::Vector3(0, 0, 1), qlr::Vector3(0, 0, 1)},
        {"west, 45 degrees down", qlr::Vector3(-kC, 0, -kC), qlr::Vector3(-kC, 0, kC), qlr::Vector3(-kC, 0, kC)},
        {"north, 45 degrees up", qlr::Vector3(0, kC, kC), qlr::Vector3(0, -kC, kC), qlr::Vector3(0, -kC, kC)},
        {"ahead, rolled onto its side", qlr::Vector3(1, 0, 0), qlr::Vector3(0, 1, 0), qlr::Vector3(0, -1, 0)},
    };
    for (const auto& c : cases) {
        qlr::PlainWorld world;
        world.SetCamera(3, CameraLooking(c.front, c.top, qlr::Vector3(10, -20, 300)));
        world.SetListenerCamera(3);
        const qlr::ListenerParameters listener = CQuellarAPI::ListenerOf(world);
        ExpectNear(listener.position, qlr::Vector3(10, -20, 300), c.name);
        ExpectNear(listener.front, c.front, c.name);
        ExpectNear(listener.top, c.heardTop, c.name);
        // The rest keeps the defaults.
        ExpectNear(listener.velocity, qlr::Vector3(0, 0, 0), c.name);
        EXPECT_FLOAT_EQ(listener.cone.outerVolume, 0.75f) << c.name;
    }
}

// Scenes 0 and 1 hear the action and the bridge world (each current while
// its listener is set, the current world given back after), scene 2 has no
// menu world and keeps its listener; all five scenes are updated. Without
// a game only the updates run.
TEST(SoundListeners, EachSceneHearsItsWorldAndEverySceneIsUpdated)
{
    CQuellarAPI api;
    ListeningSounds sounds;
    qlr::PlainWorld action, bridge, elsewhere;
    action.SetName("action");
    bridge.SetName("bridge");
    elsewhere.SetName("elsewhere");
    action.SetCamera(0, CameraLooking(qlr::Vector3(1, 0, 0), qlr::Vector3(0, 0, 1), qlr::Vector3(1, 2, 3)));
    bridge.SetCamera(2, CameraLooking(qlr::Vector3(0, 1, 0), qlr::Vector3(0, 0, 1), qlr::Vector3(5, 0, 0)));
    bridge.SetListenerCamera(2);
    WorldsGame game;
    game.action = &action;
    game.bridge = &bridge;
    SetGame(&game);
    elsewhere.SetCurrent();

    api.UpdateSoundListeners();
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"listener 0 at 1 2 3", "listener 1 at 5 0 0", "update 0",
                                                      "update 1", "update 2", "update 3", "update 4"}));
    ASSERT_EQ(sounds.listeners.size(), 2u);
    ExpectNear(sounds.listeners[1].front, qlr::Vector3(0, 1, 0), "the bridge");
    EXPECT_EQ(sounds.current, (std::vector<std::string>{"action", "bridge"}));
    EXPECT_EQ(CurrentName(), "elsewhere");

    SetGame(nullptr);
    sounds.calls.clear();
    api.UpdateSoundListeners();
    EXPECT_EQ(sounds.calls,
              (std::vector<std::string>{"update 0", "update 1", "update 2", "update 3", "update 4"}));
    qlr::BaseWorld::MakeCurrent(nullptr);
}
