// The threat maps of a world's AI: every side that has an AI side gets a set
// of its own (when it has none yet) holding one grid map over the world's
// first terrain, grown by 6400 units on every side in x and y, in cells of
// 2048. The sets live with the manager; each made set is told in the log.
#pragma once

#include <vector>

namespace qlr {
class BaseWorld;
}
namespace tideai {
class AIManager;
}
class Player;

class AIThreatMapSetUp {
public:
    static constexpr float kMargin = 6400.0f;
    static constexpr float kCellSize = 2048.0f;

    // The sides in the game's order (null entries are skipped). Answers how
    // many sets were made; none without a terrain.
    static int Build(tideai::AIManager& manager, const qlr::BaseWorld& world,
                     const std::vector<const Player*>& sides);
};
