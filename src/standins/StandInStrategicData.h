// Stand-in: the islands' strategic data read from a text file beside the
// strategy world, until it is computed from the islands' own worlds. The
// file of "worlds/StrategyWorld.ent" is "worlds/StrategyWorld.islands":
//
//   # a comment; blank lines are skipped
//   island Medusa     opens an island's block (printable ASCII, no spaces)
//   radius 10         its circle on the strategic map (map units, > 0)
//   area 20           its area size (> 0)
//   dock 8 0          a dock point, map x and y (none or more)
//   link Gorgon       a link to another island of the file (none or more)
//
// Every island needs its radius and area once; a link names an island of
// the same file, not itself. Numbers are finite and within a million. A
// file of more than a megabyte, or with a zero byte, is refused. Any error
// refuses the whole file with the line it was found on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ZeveDed/Shell/StrategicData.h"

namespace gamestandins {

class StandInStrategicData : public StrategicData {
public:
    static constexpr size_t MaxFileSize = 1u << 20;

    // The data file that belongs to a world file.
    static std::string DataFileOf(const char* strategyWorld);
    // Reads the text; false with the reason when it cannot be used (the
    // islands are then left empty).
    static bool Parse(const char* text, size_t size, std::vector<IslandShape>& islands, std::string& error);
    // Island names are one name whatever the case of their letters.
    static bool SameName(const std::string& a, const std::string& b);

    Result ReadIslands(const char* strategyWorld, std::vector<IslandShape>& islands, std::string& error) override;
};

StrategicData* MakeStrategicData();

} // namespace gamestandins
