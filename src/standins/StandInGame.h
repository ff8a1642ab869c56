// Stand-in: the game object, bound alone. A world request loads the action
// world and runs the game script's "OnStart"; its frame plays the world and
// steps the debug manager. The other session steps are recorded.
#pragma once

#include <string>

#include "ZeveDed/Shell/DebugManager.h"
#include "ZeveDed/Shell/GameSession.h"

namespace qlr {
class Instance;
class World;
} // namespace qlr

namespace gamestandins {

class StandInGame : public GameSession, public DebugManager::Host {
public:
    explicit StandInGame(qlr::Instance* script);
    ~StandInGame() override;

    void StopNetwork() override { Note("StopNetwork"); }
    bool HasMenuWorld() override { return false; }
    void LeaveMainMenu() override { Note("LeaveMainMenu"); }
    void UnloadMenuWorld() override { Note("UnloadMenuWorld"); }
    void DestroyWorld() override;
    bool ClearSessionState() override { return Note("ClearSessionState"); }
    bool ResetSession() override { return Note("ResetSession"); }
    bool LoadMenuWorld() override { return Note("LoadMenuWorld"); }
    void EnterMainMenu() override { Note("EnterMainMenu"); }
    void MarkNewGamePending() override { Note("MarkNewGamePending"); }
    bool StartNewGame() override { return Note("StartNewGame"); }
    bool InitStrategic() override { return Note("InitStrategic"); }
    bool EnterCampaign(const char*, bool) override { return Note("EnterCampaign"); }
    bool ActivateCampaign(const char*, bool) override { return Note("ActivateCampaign"); }
    bool ActivateStrategic() override { return Note("ActivateStrategic"); }
    void LoadCustomWorld(const char*) override { Note("LoadCustomWorld"); }
    bool HasWorldRequest() override { return !m_request.empty(); }
    // Loads the requested world through the current entity manager.
    bool ProcessWorldRequest() override;
    bool LoadGame(const char*) override { return Note("LoadGame"); }
    bool HostGame(const char*) override { return Note("HostGame"); }
    bool JoinGame() override { return Note("JoinGame"); }
    void RequestWorld(const char* world, bool) override { m_request = world ? world : ""; }
    bool IsMainMenuShown() override { return false; }
    bool HasActionWorld() override { return m_world != nullptr; }
    void MakeActionWorldCurrent() override;
    bool IsWorldActive() override { return m_world != nullptr; }
    void UpdateFrame(double engineSliceSeconds, double engineTime) override;
    double GetTimeSlice() override { return m_timeSlice; }
    double GetWorldTimeSlice() override;
    qlr::Instance* GetScript() const override { return m_script; }
    const char* GetActionWorldName() const override { return m_worldName.c_str(); }
    unsigned GetFrameCount() const override { return m_frames; }
    void OnResize(unsigned width, unsigned height) override;
    void FadeIn(float duration) override;
    void PauseCutscenes(bool pause) override { Note(pause ? "PauseCutscenes" : "ResumeCutscenes"); }

    bool HasNetHost() override { return false; }
    int GetControlledPlayerId() override { return m_player; }
    void SetControlledPlayer(int id) override { m_player = id; }
    bool GetSetPos(float out[3]) override;
    void ClearSetPos() override;
    void MoveCurrentCamera(const float pos[3]) override;

    qlr::World* GetActionWorld() const { return m_world; }
    // The action world's custom objects: the stand-in keeps one set, which
    // a world's destruction empties.
    CustomObjectSet* GetWorldCustomObjects() override { return m_world ? &m_worldObjects : nullptr; }

private:
    bool Note(const char* step);

    qlr::Instance* m_script;
    qlr::World* m_world = nullptr;
    CustomObjectSet m_worldObjects;
    std::string m_request, m_worldName;
    DebugManager m_debug;
    int m_player = 0;
    double m_timeSlice = 0.0;
    unsigned m_frames = 0;
};

} // namespace gamestandins
