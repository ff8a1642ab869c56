// What a unit record's equipment asks of its owner's carrier storage: how
// many of an item it holds, an item put back (under a source code), and
// items taken out.
#pragma once

#include <cstdint>

namespace game {

class EquipmentStorage {
public:
    virtual ~EquipmentStorage() = default;
    virtual std::uint32_t GetItemCount(int item) const = 0;
    virtual void AddItem(int source, int item, std::uint32_t count) = 0;
    // Takes at most count of the item; answers how many it took.
    virtual std::uint32_t RemoveItem(int item, std::uint32_t count) = 0;
};

} // namespace game
