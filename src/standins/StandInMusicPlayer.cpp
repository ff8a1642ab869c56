#include "standins/StandInMusicPlayer.h"

#include <string>

#include "standins/GameStandIns.h"

namespace gamestandins {

StandInMusicPlayer::StandInMusicPlayer()
{
    StepLog().push_back("CreateMusicPlayer");
}

void StandInMusicPlayer::Pause()
{
    StepLog().push_back("PauseMusic");
}

void StandInMusicPlayer::Resume()
{
    StepLog().push_back("ResumeMusic");
}

bool StandInMusicPlayer::Play(const char* name, float, float, int, bool)
{
    StepLog().push_back(std::string("PlayMusic ") + (name ? name : ""));
    m_playing = true;
    m_track = name ? name : "";
    return true;
}

void StandInMusicPlayer::Stop(float)
{
    StepLog().push_back("StopMusic");
    m_playing = false;
}

MusicPlayer* MakeMusicPlayer()
{
    return new StandInMusicPlayer();
}

} // namespace gamestandins
