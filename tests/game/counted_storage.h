// A side's storage for the tests: counts by item, and the source of each
// addition in order; a removal takes at most what is held.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "ZeveDed/Entities/Records/EquipmentStorage.h"

namespace storage_test {

class CountedStorage : public game::EquipmentStorage {
public:
    std::uint32_t GetItemCount(int item) const override
    {
        const auto it = counts.find(item);
        return it == counts.end() ? 0 : it->second;
    }
    void AddItem(int source, int item, std::uint32_t count) override
    {
        counts[item] += count;
        sources.push_back(source);
    }
    std::uint32_t RemoveItem(int item, std::uint32_t count) override
    {
        const std::uint32_t taken = std::min(count, GetItemCount(item));
        counts[item] -= taken;
        return taken;
    }
    std::map<int, std::uint32_t> counts;
    std::vector<int> sources;
};

} // namespace storage_test
