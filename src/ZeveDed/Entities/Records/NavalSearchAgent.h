// The navigation agents of the ships that have no AI object of their own:
// the agent all ships' leg searches run for (the default profile with the
// marked-cells flag 0x10, naval movement, the naval height limit and a
// search radius of 32000), and the AI's template agent of the carriers and
// barques (agent type 5), for which route segments are refined. Each is
// made once per run, on first use, with the height limit given then.
#pragma once

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavUnit.h"

namespace game {

class NavalSearchAgent : public NavUnit {
public:
    // The AI's agent type of carriers and barques.
    static constexpr int ShipAgentType = 5;
    static constexpr float SharedSearchRadius = 32000.0f;
    // The height limit without the game's constant (the profile default).
    static constexpr float DefaultHeightLimit = 32000.0f;

    explicit NavalSearchAgent(const AITuningRecord& profile) : m_profile(profile) {}

    const AITuningRecord* GetNavigationProfile() const override { return &m_profile; }

    // The profiles, as the agents below are made with.
    static AITuningRecord MakeSharedProfile(float heightLimit);
    static AITuningRecord MakeTemplateProfile(float heightLimit);
    static NavalSearchAgent& GetSharedAgent(float heightLimit);
    static NavalSearchAgent& GetTemplateAgent(float heightLimit);

private:
    AITuningRecord m_profile;
};

} // namespace game
