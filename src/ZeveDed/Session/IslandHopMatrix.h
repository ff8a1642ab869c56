// The hop distances between the islands: for N islands an N x N matrix of
// the least number of island links between two islands, 0 on the diagonal,
// 255 when one cannot be reached from the other. Symmetric.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class IslandModel;

class IslandHopMatrix {
public:
    static constexpr std::uint8_t Unreachable = 255;

    // Over links given as pairs of island indices; a link naming an index
    // outside 0..count-1 is left out.
    void Build(size_t count, const std::vector<std::pair<int, int>>& links);
    // Over the islands' own links (an island's index is its place in the
    // list; links to islands outside the list are left out).
    void Build(const std::vector<IslandModel*>& islands);

    size_t GetCount() const { return m_count; }
    // Unreachable for an index outside the matrix.
    std::uint8_t Get(int from, int to) const;
    void Clear();

private:
    size_t m_count = 0;
    std::vector<std::uint8_t> m_hops;
};
