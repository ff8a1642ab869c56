// The octile scenarios of tests/data/nav/*.map.scen: start and goal cells
// of a map with the cost of the shortest path (straight steps 1, diagonal
// steps sqrt(2), no corner cutting), computed once by Dijkstra's algorithm
// (tools/gen_nav_fixtures.py).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace navfixture {

struct Scenario {
    std::string map;
    int width = 0;
    int height = 0;
    int startX = 0;
    int startY = 0;
    int goalX = 0;
    int goalY = 0;
    double optimal = 0.0;
};

// An octile map: '.' open, any other character blocked; row 0 is the
// file's first row of cells.
struct OctileMap {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> open;

    bool IsOpen(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && open[static_cast<std::size_t>(y * width + x)] != 0;
    }
};

// The map of a file; width 0 when it cannot be read.
inline OctileMap ReadMap(const std::string& path)
{
    OctileMap map;
    std::ifstream in(path);
    std::string word;
    int width = 0;
    int height = 0;
    while (in >> word && word != "map") {
        if (word == "width")
            in >> width;
        else if (word == "height")
            in >> height;
    }
    if (word != "map" || width <= 0 || height <= 0)
        return map;
    map.open.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::string row;
    std::getline(in, row);
    for (int y = 0; y < height; ++y) {
        if (!std::getline(in, row) || static_cast<int>(row.size()) < width)
            return OctileMap();
        for (int x = 0; x < width; ++x)
            map.open[static_cast<std::size_t>(y * width + x)] = row[static_cast<std::size_t>(x)] == '.';
    }
    map.width = width;
    map.height = height;
    return map;
}

// The scenarios of one file; empty when it cannot be read or its first line
// is not "version 1".
inline std::vector<Scenario> ReadScenarios(const std::string& path)
{
    std::vector<Scenario> rows;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line.rfind("version 1", 0) != 0)
        return rows;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::istringstream fields(line);
        int bucket = 0;
        Scenario s;
        if (fields >> bucket >> s.map >> s.width >> s.height >> s.startX >> s.startY >> s.goalX >> s.goalY >> s.optimal)
            rows.push_back(s);
    }
    return rows;
}

// The fixture maps by name, each with its scenario file beside it.
inline const std::vector<std::string>& MapNames()
{
    static const std::vector<std::string> names{"random10", "random25", "random40", "wide20", "rooms", "maze"};
    return names;
}

} // namespace navfixture
