// A moving unit for tests and runs without the AI: the player it belongs
// to (the key of the threat maps) and its navigation profile (may be null).
#pragma once

#include "AILib/Pathfinding/NavUnit.h"

namespace gamestandins {

class StandInNavUnit : public NavUnit {
public:
    explicit StandInNavUnit(int player, const AITuningRecord* profile = nullptr) : m_Player(player), m_pProfile(profile)
    {
    }

    const AITuningRecord* GetNavigationProfile() const override { return m_pProfile; }
    int GetPlayer() const { return m_Player; }

private:
    int m_Player;
    const AITuningRecord* m_pProfile;
};

} // namespace gamestandins
