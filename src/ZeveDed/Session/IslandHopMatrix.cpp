#include "ZeveDed/Session/IslandHopMatrix.h"

#include <algorithm>
#include <unordered_map>

#include "ZeveDed/World/IslandModel.h"

void IslandHopMatrix::Build(size_t count, const std::vector<std::pair<int, int>>& links)
{
    m_count = count;
    m_hops.assign(count * count, Unreachable);
    std::vector<std::vector<int>> neighbours(count);
    for (const auto& [a, b] : links) {
        if (a < 0 || b < 0 || size_t(a) >= count || size_t(b) >= count)
            continue;
        neighbours[size_t(a)].push_back(b);
        neighbours[size_t(b)].push_back(a);
    }
    // One breadth-first search from each island fills its row; distances
    // are symmetric, so the column takes the same values. A reachable
    // island never gets the unreachable mark, however many links away.
    std::vector<int> frontier, next;
    std::vector<std::uint8_t> seen(count);
    for (size_t from = 0; from < count; ++from) {
        std::fill(seen.begin(), seen.end(), 0);
        std::uint8_t* row = &m_hops[from * count];
        frontier.assign(1, int(from));
        seen[from] = 1;
        for (unsigned depth = 0; !frontier.empty(); ++depth) {
            const std::uint8_t hops = depth < Unreachable ? std::uint8_t(depth) : std::uint8_t(Unreachable - 1);
            next.clear();
            for (int island : frontier) {
                row[size_t(island)] = hops;
                for (int neighbour : neighbours[size_t(island)])
                    if (!seen[size_t(neighbour)]) {
                        seen[size_t(neighbour)] = 1;
                        next.push_back(neighbour);
                    }
            }
            frontier.swap(next);
        }
    }
}

void IslandHopMatrix::Build(const std::vector<IslandModel*>& islands)
{
    std::unordered_map<const IslandModel*, int> index;
    for (size_t i = 0; i < islands.size(); ++i)
        index.emplace(islands[i], int(i));
    std::vector<std::pair<int, int>> links;
    for (size_t i = 0; i < islands.size(); ++i)
        for (const IslandModel* other : islands[i]->GetNeighbors(false)) {
            const auto found = index.find(other);
            if (found != index.end() && found->second > int(i))
                links.emplace_back(int(i), found->second);
        }
    Build(islands.size(), links);
}

std::uint8_t IslandHopMatrix::Get(int from, int to) const
{
    if (from < 0 || to < 0 || size_t(from) >= m_count || size_t(to) >= m_count)
        return Unreachable;
    return m_hops[size_t(from) * m_count + size_t(to)];
}

void IslandHopMatrix::Clear()
{
    m_count = 0;
    m_hops.clear();
}
