// The cameras' test ground: a plain world made current with a time slice,
// a game around the action camera that records what the camera asks of it
// (HUD, messages, sounds, actions) and hands it the input a test sets, and
// entity sources with the camera keys.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/ActionCameraHost.h"
#include "ZeveDed/Control/CameraController.h"
#include "script/qlr_scriptcontext.h"
#include "support/memory_save.h"
#include "world/plain_world.h"
#include "world/qlr_camera.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitysource.h"

namespace camera_test {

class RecordingCameraHost : public game::ActionCameraHost {
public:
    bool InCutscene() const override { return cutscene; }
    bool IsInputHeld() const override { return held; }
    float GetTimeScale() const override { return timeScale; }
    bool IsMapShown() const override { return mapShown; }
    bool IsGameOver() const override { return false; }
    bool IsNetworkSession() const override { return network; }
    bool IsClient() const override { return client; }
    bool AllowsDeveloperActions() const override { return developer; }
    qlr::BaseWorld* GetCurrentWorld() const override { return world; }
    game::GameEntity* GetCurrentUnit() const override { return currentUnit; }
    void SetCurrentCamera(qlr::Entity* camera) override { currentCamera = camera; }
    float GetConstant(int, float fallback) const override { return fallback; }
    game::CameraMotionInput GetMotionInput() const override { return motion; }
    game::CameraLookInput TakeLookInput() override
    {
        const game::CameraLookInput taken = look;
        look = game::CameraLookInput();
        return taken;
    }
    bool IsFreeLookOn() const override { return freeLook; }
    void SelectHUDPanel(int panel) override { notes.push_back("panel " + std::to_string(panel)); }
    void SetHUDMotion(qlr::Entity*, const qlr::Vector3&, float) override {}
    void UpdateTargetLock(game::GameEntity*, bool) override {}
    void AddMessage(const char* text) override { notes.push_back(std::string("message ") + text); }
    void PlayGameSound(const char* name) override { notes.push_back(std::string("sound ") + name); }
    bool GetSubjectView(game::GameEntity*, qlr::Matrix43& view) override
    {
        view = subjectView;
        return true;
    }
    // Gives the death view set (none unless set) and notes the start.
    bool GetDeathView(game::GameEntity*, qlr::Matrix43& view) override
    {
        deathStart = view.m[3];
        if (!deathViewGiven)
            return false;
        view = deathView;
        return true;
    }
    qlr::Vector3 TraceWorld(const qlr::Vector3&, const qlr::Vector3& to, game::GameEntity*) override { return to; }
    void TeleportCurrentObject(const qlr::Vector3& at, float) override
    {
        notes.push_back("teleport " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)));
    }
    bool IsInCaptureZone(const qlr::Vector3&) override { return false; }
    void CaptureAt(const qlr::Vector3& at, bool flag) override
    {
        notes.push_back("capture " + std::to_string(int(at.x)) + (flag ? " flagged" : ""));
    }
    void UseOn(qlr::Instance*, const qlr::Vector3&) override { notes.push_back("use"); }

    bool cutscene = false, held = false, mapShown = false, network = false, client = false, developer = false,
         freeLook = false;
    float timeScale = 1.0f;
    qlr::BaseWorld* world = nullptr;
    game::GameEntity* currentUnit = nullptr;
    qlr::Entity* currentCamera = nullptr;
    game::CameraMotionInput motion;
    game::CameraLookInput look;
    qlr::Matrix43 subjectView = qlr::Matrix43(true);
    bool deathViewGiven = false;
    qlr::Matrix43 deathView = qlr::Matrix43(true);
    qlr::Vector3 deathStart = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::vector<std::string> notes;
};

// An entity definition with the camera keys and a source over it.
struct CameraSource {
    CameraSource() : def(qlr::CStr("Camera"), nullptr, false), source(&def, qlr::CStr("cam"))
    {
        qlr::EntityDef::Key number;
        number.name = "camNumber";
        number.type = qlr::VT_INT;
        def.AddKey(number);
        qlr::EntityDef::Key type;
        type.name = "type";
        type.type = qlr::VT_STRING;
        def.AddKey(type);
    }
    // Pairs of key and value, (null value: the key left out).
    void Set(const char* camNumber, const char* type)
    {
        std::vector<const char*> pairs;
        if (camNumber) {
            pairs.push_back("camNumber");
            pairs.push_back(camNumber);
        }
        if (type) {
            pairs.push_back("type");
            pairs.push_back(type);
        }
        source.SetKeys(qlr::uint(pairs.size() / 2), pairs.data());
    }
    qlr::EntityDef def;
    qlr::RWEntitySource source;
};

// Entities made in the test's world leave it before they go.
struct LeaveWorld {
    template <class T> void operator()(T* entity) const
    {
        if (qlr::BaseWorld* world = entity->GetWorld())
            world->RemoveEntity(entity);
        delete entity;
    }
};
template <class T> using Owned = std::unique_ptr<T, LeaveWorld>;
template <class T> Owned<T> Make(const qlr::EntitySource* source = nullptr)
{
    return Owned<T>(new T(nullptr, source));
}

class CameraTest : public ::testing::Test {
protected:
    // The script context the entities' memory comes from outlives them.
    CameraTest() : context(new qlr::ScriptContext(scriptPool.get())) {}
    ~CameraTest() override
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
        host.world = &world;
        game::ActionCamera::SetHost(&host);
    }
    void TearDown() override { game::ActionCamera::SetHost(nullptr); }

    Owned<game::ActionCamera> MakeActionCamera() { return Make<game::ActionCamera>(); }
    const qlr::Matrix43& WorldCamera(qlr::uint index = 0) const { return world.GetCamera(index).m_Camera; }

    MemorySave pool; // the string pool the definitions and saves intern into
    std::unique_ptr<qlr::StaticBuffer> scriptPool{qlr::CreateStaticBuffer(1 << 20, 0)};
    qlr::ScriptContext* context;
    qlr::PlainWorld world;
    RecordingCameraHost host;
};

inline qlr::Matrix43 Placed(const qlr::Vector3& angles, const qlr::Vector3& at)
{
    qlr::Matrix43 m(true);
    m.SetAngles(angles);
    m.m[3] = at;
    return m;
}

} // namespace camera_test
