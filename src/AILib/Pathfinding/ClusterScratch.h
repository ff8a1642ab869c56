// What the rebuild of a cluster's entrance table collects for one cluster
// before the table is written: the entrance cells found or kept so far with
// the cell across the border from each and the cluster that cell lies in,
// the entrances found connected inside the cluster, and per side (0 top,
// 1 right, 2 bottom, 3 left) whether it has been scanned (by this cluster or
// by the neighbour across it) and whether every crossing of it was open.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class ClusterScratch {
public:
    struct Across {
        int cell = -1;
        int cluster = -1;
    };

    // A fresh record: every side counts as scanned and open.
    ClusterScratch()
    {
        for (int side = 0; side < 4; ++side)
            sideDone[side] = sideOpen[side] = 1;
    }

    // Entrance cell -> the cell across the border and its cluster, in cell
    // order (the order of the table's entrances).
    std::map<int, Across> pairs;
    // Per entrance (in the order of pairs), the other entrance cells it
    // reaches inside the cluster.
    std::vector<std::vector<int>> connections;
    std::uint8_t sideDone[4] = {};
    std::uint8_t sideOpen[4] = {};
};
