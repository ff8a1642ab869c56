// A side's item storage as far as the player needs it: its kind (1
// stockpile, 2 carrier, 3 barque), whether it is the larger carrier
// variant, item counts, and a saved record of its own (UInt32 kind, UInt32
// number of items, then per item Int32 identifier and UInt32 count). It is
// a script instance of the class "GameStorage" once handed to the scripts
// (GameStorageClass::Hand).
#pragma once

#include <cstdint>
#include <map>

#include "ZeveDed/Entities/Records/EquipmentStorage.h"
#include "script/qlr_instance.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class GameStorage : public qlr::Instance, public game::EquipmentStorage {
public:
    static constexpr std::uint32_t KindStockpile = 1;
    static constexpr std::uint32_t KindCarrier = 2;
    static constexpr std::uint32_t KindBarque = 3;
    // The most item rows a saved storage may hold.
    static constexpr std::uint32_t MaxItems = 1024;
    // The source the scripts' additions are booked under.
    static constexpr int SourceScript = 5;

    explicit GameStorage(std::uint32_t kind) : m_kind(kind) {}
    GameStorage(const GameStorage&) = delete;
    GameStorage& operator=(const GameStorage&) = delete;

    std::uint32_t GetKind() const { return m_kind; }
    bool IsLarge() const { return m_kind == KindCarrier; }
    void Add(int item, std::uint32_t count) { m_items[item] += count; }
    // Takes at most count of the item; answers how many it took.
    std::uint32_t Remove(int item, std::uint32_t count);
    std::uint32_t GetCount(int item) const;
    std::size_t GetItemRows() const { return m_items.size(); }
    // Every item with its whole count goes into the destination, in item
    // order, booked under this storage's kind; this storage is left empty.
    // The items moved, counted; none into the storage itself.
    std::uint32_t MoveAllTo(GameStorage& destination);
    // The equipment's storage: the source of an added item is not kept.
    std::uint32_t GetItemCount(int item) const override { return GetCount(item); }
    void AddItem(int, int item, std::uint32_t count) override { Add(item, count); }
    std::uint32_t RemoveItem(int item, std::uint32_t count) override { return Remove(item, count); }

    // The scripts' natives: a count below 1 adds or takes nothing.
    int GetItemCountScript(int item) const { return int(GetCount(item)); }
    void AddItemScript(int item, int count);
    int RemoveItemScript(int item, int count);

    void Write(qlr::SerializeOutputAdapter& out) const;
    // False for a record of another kind, too many rows or a short read.
    bool Read(qlr::SerializeInputAdapter& in);

private:
    std::uint32_t m_kind;
    std::map<int, std::uint32_t> m_items;
};
