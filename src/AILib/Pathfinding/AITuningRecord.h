// The navigation profile of an agent: how an agent of one kind moves and
// looks for paths. A plain value record; the AI interns profiles so that the
// agents of one kind share one stored record (AITuningSet).
#pragma once

#include <cstdint>

#include "common/qlr_memoryallocator.h"

struct AITuningRecord {
    // Movement kinds.
    static constexpr std::int32_t kGround = 1;
    static constexpr std::int32_t kAir = 2;
    static constexpr std::int32_t kNaval = 3;

    // Profile flags. Bits 0, 2 and 3 are only carried by some profiles.
    static constexpr std::uint8_t kFlag0 = 0x01;
    // The agent turns along arcs when steering.
    static constexpr std::uint8_t kTurnsOnArcs = 0x02;
    static constexpr std::uint8_t kFlag2 = 0x04;
    static constexpr std::uint8_t kFlag3 = 0x08;
    // The agent may pass grid cells marked 0x04.
    static constexpr std::uint8_t kPassesMarkedCells = 0x10;
    // The bits the interning compares; bits 5 to 7 take no part.
    static constexpr std::uint8_t kComparedFlags = 0x1F;

    // The agent's navigation layer (-1: none): the graphs keep per-agent
    // data by it, and the grid cell flags 0x10, 0x20, 0x40, 0x80 belong to
    // the ids 1 to 4. Also the key of the AI's template agents.
    std::int32_t agentId = -1;
    std::int32_t movementKind = 0;
    std::int32_t thirdWord = 0;
    // Horizontal radius; two agents are close when their distance is within
    // the sum of both radii.
    float radius = 0.0f;
    // Two agents overlap only when their heights differ by at most the sum
    // of both extents.
    float verticalExtent = 0.0f;
    // The distance unit of path following.
    float arrivalScale = 256.0f;
    float value4 = 256.0f;
    // How far a move request looks for the nearest reachable point to its
    // target (half of it around the agent).
    float searchRadius = 1600.0f;
    // Handed with those searches to the graph's node lookup.
    float searchValue = -1.0f;
    // Air and naval agents refuse path points whose ground lies above it.
    float heightLimit = 32000.0f;
    // An aircraft's travel height above the ground.
    float flightHeight = 0.0f;
    float value9 = 1.0f;
    float value10 = 1.0f;
    std::uint8_t profileFlags = kTurnsOnArcs;

    bool Has(std::uint8_t bit) const { return (profileFlags & bit) != 0; }
    void SetFlag(std::uint8_t bit, bool on)
    {
        profileFlags = static_cast<std::uint8_t>(on ? (profileFlags | bit) : (profileFlags & ~bit));
    }

    // The interning order: movement kind, third word, radius, vertical
    // extent, value 4, search radius, height limit, flight height, values 9
    // and 10, flag bits 0 to 4 one by one, and last the agent id as an
    // unsigned number (so -1 comes after every other id). The arrival scale,
    // the search value and flag bits 5 to 7 take no part.
    static bool InternBefore(const AITuningRecord& a, const AITuningRecord& b);

    // The profile of the AI's template agent of an agent type: 2
    // (characters, agent id 0), 3 (ground vehicles, agent id 1) or 5
    // (carriers and barques, agent id -1, whose height limit is the naval
    // height constant given); the defaults for any other type.
    static AITuningRecord ForTemplateAgent(int agentType, float navalHeightLimit);

    bool operator==(const AITuningRecord&) const = default;

    // Stored copies come from the small-block allocator.
    QLR_SMALLBLOCK_OPERATORS
};
