#include "standins/StandInCutscenePlayer.h"

#include "standins/GameStandIns.h"

namespace gamestandins {

bool StandInCutscenePlayer::StartLooped(qlr::Entity* point)
{
    if (!point)
        return false;
    StepLog().push_back("Cutscene StartLooped");
    m_playing = point;
    return true;
}

void StandInCutscenePlayer::Stop(qlr::Entity* point)
{
    StepLog().push_back("Cutscene Stop");
    if (point == m_playing)
        m_playing = nullptr;
}

void StandInCutscenePlayer::StopAll()
{
    StepLog().push_back("Cutscene StopAll");
    m_playing = nullptr;
}

void StandInCutscenePlayer::InitPoints(qlr::BaseWorld*)
{
    StepLog().push_back("Cutscene InitPoints");
}

CutscenePlayer* MakeCutscenePlayer()
{
    return new StandInCutscenePlayer();
}

} // namespace gamestandins
