// A rack's hold on one of its items: a tracking link to the item entity,
// with what the rack keeps of it (its slot, switched on, and whether
// loudly). When the item goes, whoever deletes it, the rack is told and
// lets go of it.
#pragma once

#include "ZeveDed/Entities/TrackingLink.h"

namespace game {

class EquipmentRack;
class Item;

class HeldItemLink : public TrackingLink {
public:
    HeldItemLink(EquipmentRack& rack, Item* item);

    // Null once the item went.
    Item* GetItem() const { return GetAnchor() ? m_item : nullptr; }

    int slot = -1;
    bool enabled = false;
    bool loud = false;

protected:
    // The rack forgets the item (and frees this link).
    void OnAnchorReset(ReferenceAnchor*) override;

private:
    EquipmentRack& m_rack;
    Item* m_item;
};

} // namespace game
