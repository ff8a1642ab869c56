#include "standins/StandInMusicPlayer.h"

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

MusicPlayer* MakeMusicPlayer()
{
    return new StandInMusicPlayer();
}

} // namespace gamestandins
