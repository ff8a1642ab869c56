#include "standins/StandInVideoPlayer.h"

#include "standins/GameStandIns.h"

namespace gamestandins {

bool StandInVideoPlayer::Open(const char* file)
{
    if (!file || !*file)
        return false;
    m_file = file;
    m_elapsed = 0.0f;
    StepLog().push_back("Video open " + m_file);
    return true;
}

void StandInVideoPlayer::Start()
{
    m_running = true;
    m_paused = false;
}

void StandInVideoPlayer::Advance(float seconds)
{
    if (m_running && !m_paused && seconds > 0.0f)
        m_elapsed += seconds;
}

void StandInVideoPlayer::Stop()
{
    if (m_running)
        StepLog().push_back("Video stop " + m_file);
    m_running = false;
}

VideoPlayer* MakeVideoPlayer()
{
    return new StandInVideoPlayer();
}

} // namespace gamestandins
