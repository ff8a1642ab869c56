// Stand-ins of the game's parts that the framework's set-up would make,
// published for tests that drive the shell's modules without it, and taken
// away again.
#pragma once

#include "ZeveDed/FrontEnd/SaveManagerImpl.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/InputManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "standins/StandInInputManager.h"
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

    gamestandins::StandInInputManager input;
    CountingSaveManager saves;
    gamestandins::StandInMusicPlayer music;
    RecordingAchievements achievements;
};
