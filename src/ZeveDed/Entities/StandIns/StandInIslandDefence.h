// Stand-in: the island AI's defence until the island AI takes it. Every
// island entered gets one force description: its first three spawn points
// become spawn groups A, B and C (those there are), worth ForcePoints
// points with the anti-air focus at tech level 1, a unit taking at most
// half of what is left, both outer tiers weighted 1; the force is spawned
// at once and the outcome logged: the island, the points, the groups, and
// how many units were spawned.
#pragma once

#include "ZeveDed/Entities/IslandDefence.h"

namespace game {

class StandInIslandDefence : public IslandDefence {
public:
    static constexpr int ForcePoints = 6;
    static constexpr int Focus = 0;
    static constexpr int TechLevel = 1;
    static constexpr float Fraction = 0.5f;

    void DefendIsland(const std::string& island, const std::vector<GameEntity*>& spawners) override;

    // The islands defended so far.
    int GetDefences() const { return m_defences; }

private:
    int m_defences = 0;
};

} // namespace game
