// A side's storage for the tests: counts by item; a removal takes at most
// what is held.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>

#include "ZeveDed/Entities/Records/EquipmentStorage.h"

namespace storage_test {

class CountedStorage : public game::EquipmentStorage {
public:
    std::uint32_t GetItemCount(int item) const override
    {
        const auto it = counts.find(item);
        return it == counts.end() ? 0 : it->second;
    }
    void AddItem(int, int item, std::uint32_t count) override { counts[item] += count; }
    std::uint32_t RemoveItem(int item, std::uint32_t count) override
    {
        const std::uint32_t taken = std::min(count, GetItemCount(item));
        counts[item] -= taken;
        return taken;
    }
    std::map<int, std::uint32_t> counts;
};

} // namespace storage_test
