// What a unit record's equipment asks of its owner's carrier storage: how
// many of an item it holds, an item put back (under a source code), and
// items taken out. Counts below 1 add or take nothing.
#pragma once

namespace game {

class EquipmentStorage {
public:
    virtual ~EquipmentStorage() = default;
    virtual int GetItemCount(int item) const = 0;
    // Answers how many of the count the storage refused.
    virtual int AddItem(int source, int item, int count) = 0;
    // Takes at most what is held; answers the shortfall.
    virtual int RemoveItem(int item, int count) = 0;
};

} // namespace game
