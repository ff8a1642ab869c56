#include "standins/StandInMusicPlayer.h"

#include <cstdint>
#include <string>

#include "standins/GameStandIns.h"

namespace gamestandins {

StandInMusicPlayer::StandInMusicPlayer()
{
    StepLog().emplace_back("CreateMusicPlayer");
}

void StandInMusicPlayer::Pause()
{
    StepLog().emplace_back("PauseMusic");
    m_state.paused = m_state.playing;
}

void StandInMusicPlayer::Resume()
{
    StepLog().emplace_back("ResumeMusic");
    m_state.paused = false;
}

bool StandInMusicPlayer::Play(const char* name, float fade, float time, int mode, bool loop)
{
    StepLog().push_back(std::string("PlayMusic ") + (name ? name : ""));
    m_state.track = name ? name : "";
    m_state.playing = true;
    m_state.paused = false;
    m_state.fade = fade;
    m_state.time = time;
    m_state.position = 0.0f;
    m_state.mode = static_cast<std::uint8_t>(mode);
    m_state.loop = loop ? 1 : 0;
    return true;
}

void StandInMusicPlayer::Stop(float)
{
    StepLog().emplace_back("StopMusic");
    m_state.playing = false;
    m_state.paused = false;
}

void StandInMusicPlayer::RestoreSavedState(const SavedState& state)
{
    StepLog().push_back("RestoreMusic " + state.track);
    m_state = state;
}

MusicPlayer* MakeMusicPlayer()
{
    return new StandInMusicPlayer();
}

} // namespace gamestandins
