// Game objects for tests. IdleGame answers every session step with success
// and does nothing; BenchGame, for entity tests, also lets the test set the
// state entities read of the game (the spawn layer, a running cutscene, the
// mission time, the network side, the game's world), records the game
// events and the indoor switches it is given, runs a deferred-call queue
// when the test says, and is the process's game for its life.
#pragma once
#include <string>
#include <vector>

#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_callqueue.h"

class IdleGame : public GameSession {
public:
    void StopNetwork() override {}
    bool HasMenuWorld() override { return false; }
    void LeaveMainMenu() override {}
    void UnloadMenuWorld() override {}
    void DestroyWorld() override {}
    bool ClearSessionState() override { return true; }
    bool ResetSession() override { return true; }
    bool LoadMenuWorld() override { return true; }
    void EnterMainMenu() override {}
    void MarkNewGamePending() override {}
    bool StartNewGame() override { return true; }
    bool InitStrategic() override { return true; }
    bool EnterCampaign(const char*, bool) override { return true; }
    bool ActivateCampaign(const char*, bool) override { return true; }
    bool ActivateStrategic() override { return true; }
    void LoadCustomWorld(const char*) override {}
    bool HasWorldRequest() override { return false; }
    bool ProcessWorldRequest() override { return true; }
    bool LoadGame(const char*) override { return true; }
    bool HostGame(const char*) override { return true; }
    bool JoinGame() override { return true; }
    void RequestWorld(const char*, bool) override {}
    bool IsMainMenuShown() override { return false; }
    bool HasActionWorld() override { return false; }
    void MakeActionWorldCurrent() override {}
    bool IsWorldActive() override { return true; }
    void UpdateFrame(double, double) override {}
    double GetTimeSlice() override { return 1.0 / 60.0; }
};

class BenchGame : public IdleGame {
public:
    int spawnLayer = 0;
    bool cutscene = false;
    float missionTime = 0.0f;
    bool server = false;
    bool client = false;
    qlr::BaseWorld* world = nullptr;
    qlr::Instance* actor = nullptr;
    DialogPlayer* dialogs = nullptr;
    std::vector<std::string> events;
    std::vector<bool> indoor;
    qlr::CallQueue deferred;

    BenchGame() : m_previous(GetGame()) { SetGame(this); }
    ~BenchGame() override { SetGame(m_previous); }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    int GetSpawnLayer() const override { return spawnLayer; }
    bool IsCutsceneRunning() override { return cutscene; }
    bool InCutscene() const override { return cutscene; }
    float GetMissionTime() const override { return missionTime; }
    bool IsServer() const override { return server; }
    bool IsClient() const override { return client; }
    qlr::BaseWorld* GetGameWorld() const override { return world; }
    qlr::CallQueue* GetDeferredCalls() override { return &deferred; }
    void OnGameEvent(const char* name) override { events.push_back(name ? name : ""); }
    void SetIndoorState(bool on) override { indoor.push_back(on); }
    qlr::Instance* GetControlledActor() const override { return actor; }
    DialogPlayer* GetDialogPlayer() const override { return dialogs; }

private:
    GameSession* m_previous;
};
