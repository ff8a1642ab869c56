// The islands' strategic data text against outside bytes. A text the reader
// takes holds islands each with a finite radius and area above 0, finite dock
// points, distinct names and links only to other islands of the text; read
// again from the text written back from them, it gives the same islands. A
// text it refuses leaves no island and names its reason.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "standins/StandInStrategicData.h"

namespace {

using gamestandins::StandInStrategicData;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "island data: %s\n", what);
        std::abort();
    }
}

std::string Write(const std::vector<IslandShape>& islands)
{
    std::string text;
    char number[64];
    for (const IslandShape& island : islands) {
        text += "island " + island.name + "\n";
        std::snprintf(number, sizeof number, "radius %.9g\narea %.9g\n", double(island.radius),
                      double(island.areaSize));
        text += number;
        for (const qlr::Vector2& dock : island.docks) {
            std::snprintf(number, sizeof number, "dock %.9g %.9g\n", double(dock.x), double(dock.y));
            text += number;
        }
        for (const std::string& link : island.links)
            text += "link " + link + "\n";
    }
    return text;
}

const char* const kSeeds[] = {
    ("# two islands\nisland Medusa\nradius 10\narea 20\ndock 8 0\ndock 0 8\nlink Gorgon\n\n"
     "island Gorgon\nradius 6\narea 12\ndock 25 0\n"),
    "island Reef\r\nradius 1.5\r\narea 3\r\n",
    "island A\nradius 1\narea 1\nlink B\nisland B\nradius 2\narea 2\nlink a\n",
    "island A\nradius 0\narea 1\n",
    "radius 1\n",
    "island A\nradius 1\narea 1\ndock 1e300 0\n",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool seeded = [] {
        std::vector<std::vector<uint8_t>> inputs;
        for (const char* seed : kSeeds)
            inputs.emplace_back(seed, seed + std::string(seed).size());
        fuzz_seeds::WriteSeeds(inputs, ".txt");
        return true;
    }();
    (void)seeded;
    std::vector<IslandShape> islands;
    std::string error;
    const bool read = StandInStrategicData::Parse(reinterpret_cast<const char*>(data), size, islands, error);
    if (!read) {
        Check(islands.empty(), "a refused text left islands");
        Check(!error.empty(), "a refused text has no reason");
        return 0;
    }
    Check(error.empty(), "a text taken has a reason");
    for (size_t i = 0; i < islands.size(); ++i) {
        const IslandShape& island = islands[i];
        Check(!island.name.empty(), "an island without a name");
        Check(std::isfinite(island.radius) && island.radius > 0.0f, "a radius not above 0");
        Check(std::isfinite(island.areaSize) && island.areaSize > 0.0f, "an area not above 0");
        for (const qlr::Vector2& dock : island.docks)
            Check(std::isfinite(dock.x) && std::isfinite(dock.y), "a dock point not finite");
        for (size_t k = 0; k < islands.size(); ++k)
            Check(k == i || !StandInStrategicData::SameName(islands[k].name, island.name), "an island given twice");
        for (const std::string& link : island.links) {
            Check(!StandInStrategicData::SameName(link, island.name), "an island linked to itself");
            bool known = false;
            for (const IslandShape& other : islands)
                known = known || StandInStrategicData::SameName(other.name, link);
            Check(known, "a link to an island the text lacks");
        }
    }
    const std::string again = Write(islands);
    std::vector<IslandShape> back;
    Check(StandInStrategicData::Parse(again.data(), again.size(), back, error), "the written text is refused");
    Check(back.size() == islands.size(), "the written text holds other islands");
    for (size_t i = 0; i < back.size(); ++i) {
        Check(back[i].name == islands[i].name && back[i].radius == islands[i].radius &&
                  back[i].areaSize == islands[i].areaSize && back[i].links == islands[i].links &&
                  back[i].docks.size() == islands[i].docks.size(),
              "an island differs when read again");
        for (size_t k = 0; k < back[i].docks.size(); ++k)
            Check(back[i].docks[k].x == islands[i].docks[k].x && back[i].docks[k].y == islands[i].docks[k].y,
                  "a dock point differs when read again");
    }
    return 0;
}
