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
    int GetItemCount(int item) const override
    {
        const auto it = counts.find(item);
        return it == counts.end() ? 0 : it->second;
    }
    int AddItem(int source, int item, int count) override
    {
        counts[item] += count;
        sources.push_back(source);
        return 0;
    }
    int RemoveItem(int item, int count) override
    {
        const int taken = std::min(count, GetItemCount(item));
        counts[item] -= taken;
        return count - taken;
    }
    std::map<int, int> counts;
    std::vector<int> sources;
};

} // namespace storage_test
