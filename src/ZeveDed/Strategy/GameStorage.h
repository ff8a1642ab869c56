// A side's container of items (units, weapons, equipment, fuel, supplies) in
// one place: the stockpile (kind 1), the carrier (kind 2, CarrierStorage)
// or the barque (kind 3). The kind gives each item's limit (MaxStockpile,
// MaxCarrier or MaxBarque) and the weight capacity (constants 12707 to
// 12709; at most 0: weight is not counted). Entries are kept sorted by item
// identifier and stay while the storage lives, also at count 0. It is a
// script instance of the class "GameStorage" once handed to the scripts.
//
// Saved record: Float capacity, Float used weight, UInt16 number of
// entries, then per entry in item order UInt16 item, UInt16 limit (0xFFFF
// unlimited), UInt16 count and UInt8 the low byte of the category flags.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Records/EquipmentStorage.h"
#include "ZeveDed/Strategy/StorageEntry.h"
#include "script/qlr_instance.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {
class UnitOwner;
}

class GameStorage : public qlr::Instance, public game::EquipmentStorage {
public:
    static constexpr int KindStockpile = 1;
    static constexpr int KindCarrier = 2;
    static constexpr int KindBarque = 3;
    // Sources of AddItem besides the storage kinds: deliveries of the
    // production, and the source the carrier storage takes beyond limits.
    static constexpr int SourceProduction = 4;
    static constexpr int SourceUnlimited = 5;
    // Constant rows of the capacities by kind.
    static constexpr int CapacityConstant[3] = {12707, 12708, 12709};
    // The most entries a saved record may hold.
    static constexpr unsigned MaxSavedEntries = 0xFFFF;

    // Owner: the side (none for a storage the scripts make).
    GameStorage(int kind, game::UnitOwner* owner);
    ~GameStorage() override;
    GameStorage(const GameStorage&) = delete;
    GameStorage& operator=(const GameStorage&) = delete;

    int GetKind() const { return m_kind; }
    game::UnitOwner* GetOwner() const { return m_owner; }
    float GetCapacity() const { return m_capacity; }
    float GetUsedWeight() const { return m_usedWeight; }
    bool IsRefusedByWeight() const { return m_refusedByWeight; }

    // The entry of an item, found by halving; null without one.
    StorageEntry* FindEntry(int item);
    const StorageEntry* FindEntry(int item) const;
    // The entries in item order.
    std::size_t GetEntryCount() const { return m_items.size(); }
    int GetEntryItem(std::size_t index) const { return m_items[index].first; }
    const StorageEntry& GetEntry(std::size_t index) const { return *m_items[index].second; }

    // The count held; 0 without an entry.
    int GetItemCount(int item) const override;
    // The entry's limit; without one the item's MaxCarrier, 0 for an
    // identifier that names no item.
    virtual int GetItemLimit(int item) const;
    // Answers how many of the count were refused: all of it for an unknown
    // item; none when the weight capacity refuses (the refused-by-weight
    // flag is the only trace); a count below 1 adds nothing.
    int AddItem(int source, int item, int count) override;
    // AddItem as the storage's own moves use it: items the weight capacity
    // refused count as refused.
    int AcceptItem(int source, int item, int count);
    // Answers the shortfall; the weight of what was taken is given back.
    // A count below 1 takes nothing.
    int RemoveItem(int item, int count) override;
    // Moves items from the source into this storage under the source's
    // kind; what this storage refuses goes back. Answers the refused
    // count; the whole count when the source has no entry.
    int TransferItem(GameStorage* source, int item, int count);
    // Every count becomes 0, and the weight of what was held is given back.
    void Plunder();
    int GetCardinality() const { return int(m_items.size()); }
    // No entry, an unlimited entry, or room for the count (weight aside).
    bool CheckItemSpace(int item, int count) const;
    // Every entry with items goes into the destination under this
    // storage's kind; what the destination refuses stays here. Answers the
    // items moved.
    int MoveAllTo(GameStorage& destination);
    // The entries whose items fit a unit: filter 7 every item with
    // category flags, 3 (Entity 2) and 4 (Entity 1) those with flags that
    // mount on a mount point of that entity; in Item-table order. The list
    // lives until the next call or load.
    const std::vector<const StorageEntry*>& ListEntriesForUnit(int filter);

    // The scripts' natives (the source storage may be none).
    int TransferItemScript(GameStorage* source, int item, int count) { return TransferItem(source, item, count); }
    bool CheckItemSpaceScript(int item, int count) const { return CheckItemSpace(item, count); }

    virtual void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads a whole record before anything changes: false (and the storage
    // as it was) for a short or inconsistent record. A record written
    // before storages kept weights (it begins with an integer) is refused;
    // IsOlderRecord tells it apart.
    virtual bool Read(qlr::SerializeInputAdapter& in);
    static bool IsOlderRecord(qlr::SerializeInputAdapter& in);

protected:
    void ClearRefusedByWeight() { m_refusedByWeight = false; }
    // The entry of the item, made at its sorted place when there is none;
    // null for an identifier that names no item.
    StorageEntry* FindOrCreateEntry(int item);
    // The base arithmetic of AddItem, with the entry made.
    int AddToEntries(int source, int item, int count);
    void WriteEntries(qlr::SerializeOutputAdapter& out) const;
    bool ReadEntries(qlr::SerializeInputAdapter& in, float& capacity, float& usedWeight,
                     std::vector<std::pair<int, std::unique_ptr<StorageEntry>>>& items) const;
    void TakeEntries(float capacity, float usedWeight, std::vector<std::pair<int, std::unique_ptr<StorageEntry>>> items);

private:
    std::unique_ptr<StorageEntry> MakeEntry(int item) const;
    // The place of the first entry whose item is not below this one.
    std::size_t LowerIndex(int item) const;

    int m_kind;
    float m_capacity = 0.0f;
    float m_usedWeight = 0.0f;
    bool m_refusedByWeight = false;
    game::UnitOwner* m_owner;
    std::vector<std::pair<int, std::unique_ptr<StorageEntry>>> m_items;
    // The entries' items in the same order: the halving reads only them.
    std::vector<int> m_keys;
    std::vector<const StorageEntry*> m_unitList;
    std::vector<const StorageEntry*> m_screenList;
};
