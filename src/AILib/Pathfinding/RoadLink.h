// A road link between two tiles found along their border: from a node to a
// node, with the link value of the walk that found it.
#pragma once

struct RoadLink {
    int from = -1;
    int to = -1;
    int value = 0;

    bool operator==(const RoadLink& other) const = default;
};
