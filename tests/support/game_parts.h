// Stand-ins of the game's parts that the framework's set-up would make (and
// the game's own controls module, counting its steps), published for tests
// that drive the shell's modules without it, and taken away again.
#pragma once

#include "ZeveDed/FrontEnd/SaveManagerImpl.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/InputManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "ZeveDed/Control/CInputManager.h"
#include "standins/StandInMusicPlayer.h"
#include "support/recording_achievements.h"

// The save manager, counting how often its list was marked dirty.
class CountingSaveManager : public frontend::SaveManagerImpl {
public:
    void MarkListDirty() override
    {
        ++marks;
        frontend::SaveManagerImpl::MarkListDirty();
    }
    int marks = 0;
};

// The controls module, counting the frames it was stepped and keeping the
// last time slice.
class CountingControls : public control::CInputManager {
public:
    void Update(float timeSlice) override
    {
        ++steps;
        lastSlice = timeSlice;
        control::CInputManager::Update(timeSlice);
    }
    unsigned GetSteps() const { return steps; }
    float GetLastSlice() const { return lastSlice; }

private:
    unsigned steps = 0;
    float lastSlice = 0.0f;
};

class PublishedStandIns {
public:
    PublishedStandIns()
    {
        SetInputManager(&input);
        SetSaveManager(&saves);
        SetMusicPlayer(&music);
        SetAchievements(&achievements);
    }
    ~PublishedStandIns()
    {
        SetInputManager(nullptr);
        SetSaveManager(nullptr);
        SetMusicPlayer(nullptr);
        SetAchievements(nullptr);
    }
    PublishedStandIns(const PublishedStandIns&) = delete;
    PublishedStandIns& operator=(const PublishedStandIns&) = delete;

    CountingControls input;
    CountingSaveManager saves;
    gamestandins::StandInMusicPlayer music;
    RecordingAchievements achievements;
};
