#include "ZeveDed/Strategy/PlayerScore.h"

void PlayerScore::AddKill(bool networked)
{
    if (networked) {
        ++m_netKills;
        ++m_netKillsCopy;
    } else {
        ++m_localKills;
    }
    m_changed = 1;
}

void PlayerScore::AddLoss(bool networked)
{
    if (networked) {
        ++m_netLosses;
        ++m_netLossesCopy;
    } else {
        ++m_localLosses;
    }
    m_changed = 1;
}
