// How a path or node query is to be made: eight one-bit options, two indices
// the graph queries may use (-1: none) and the weight of threats in the
// search's edge costs (below 0 threats are ignored). A plain value record;
// a search keeps its own copy.
#pragma once

#include <cstdint>

struct MoveRequest {
    // Passed to the graph's node lookup and neighbour queries as their first
    // boolean option.
    static constexpr std::uint8_t kNodeOption = 0x01;
    // The search weights its heuristic by 1.5; also the node queries' second
    // boolean option.
    static constexpr std::uint8_t kWeightHeuristic = 0x02;
    // The search skips the goal check while stepping.
    static constexpr std::uint8_t kSkipGoalCheck = 0x04;
    // Set by the quad-tree graph on the requests of its own neighbour queries.
    static constexpr std::uint8_t kGraphQuery = 0x08;
    // The kind of search job of the request: kind 2 when set, kind 1 when clear.
    static constexpr std::uint8_t kSearchKind2 = 0x10;
    // Carried with the request to the graph queries.
    static constexpr std::uint8_t kGraphOption = 0x20;
    static constexpr std::uint8_t kDefaultFlags = kNodeOption | kWeightHeuristic | kSearchKind2 | kGraphOption;

    std::uint8_t flags = kDefaultFlags;
    std::int32_t firstIndex = -1;
    std::int32_t secondIndex = -1;
    float threatWeight = -1.0f;

    // Bit 0 set, bit 1 from the heuristic weight, bit 4 from option 4, bit 5
    // from option 5, every other bit clear; both indices stored and the
    // threat weight back to -1.
    void Set(bool weightHeuristic, bool option4, bool option5, std::int32_t first, std::int32_t second)
    {
        flags = static_cast<std::uint8_t>(kNodeOption | (weightHeuristic ? kWeightHeuristic : 0) |
                                          (option4 ? kSearchKind2 : 0) | (option5 ? kGraphOption : 0));
        firstIndex = first;
        secondIndex = second;
        threatWeight = -1.0f;
    }

    bool Has(std::uint8_t bit) const { return (flags & bit) != 0; }
    void SetFlag(std::uint8_t bit, bool on)
    {
        flags = static_cast<std::uint8_t>(on ? (flags | bit) : (flags & ~bit));
    }

    bool operator==(const MoveRequest&) const = default;
};
