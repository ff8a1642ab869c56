#include "ZeveDed/Strategy/GameStorage.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Strategy/ItemCategories.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"

namespace {

using EntryList = std::vector<std::pair<int, std::unique_ptr<StorageEntry>>>;

EntryList::iterator LowerBound(EntryList& items, int item)
{
    return std::lower_bound(items.begin(), items.end(), item,
                            [](const EntryList::value_type& pair, int key) { return pair.first < key; });
}

float WeightOf(const StorageEntry& entry, int count)
{
    return entry.item ? entry.item->Weight * float(count) : 0.0f;
}

// The mount points of the Entity row with that identifier.
const std::vector<CMountPointTemplate*>* EntityMountPoints(int entity)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CEntityTemplateList* list = store ? store->GetEntityList() : nullptr;
    const CEntityTemplate* row = list ? list->Get(entity) : nullptr;
    return row && row->ID == entity ? &row->MountPointViaEntityMountPoint : nullptr;
}

bool Mounts(const CItemTemplate& item, const std::vector<CMountPointTemplate*>& points)
{
    for (const CMountPointTemplate* own : item.MountPointViaItemMountPoint)
        for (const CMountPointTemplate* point : points)
            if (own && point && own->ID == point->ID)
                return true;
    return false;
}

} // namespace

GameStorage::GameStorage(int kind, game::UnitOwner* owner) : m_kind(kind), m_owner(owner)
{
    if (kind >= KindStockpile && kind <= KindBarque)
        m_capacity = GetGameConstants().Get(CapacityConstant[kind - 1], 0.0f);
}

GameStorage::~GameStorage() = default;

std::size_t GameStorage::LowerIndex(int item) const
{
    return std::size_t(std::lower_bound(m_keys.begin(), m_keys.end(), item) - m_keys.begin());
}

StorageEntry* GameStorage::FindEntry(int item)
{
    const std::size_t at = LowerIndex(item);
    return at < m_keys.size() && m_keys[at] == item ? m_items[at].second.get() : nullptr;
}

const StorageEntry* GameStorage::FindEntry(int item) const
{
    return const_cast<GameStorage*>(this)->FindEntry(item);
}

std::unique_ptr<StorageEntry> GameStorage::MakeEntry(int item) const
{
    const CItemTemplate* row = ItemCategories::FindItem(item);
    if (!row)
        return nullptr;
    auto entry = std::make_unique<StorageEntry>();
    entry->item = row;
    entry->entryKind = ItemCategories::EntryKindOf(row);
    switch (m_kind) {
    case KindStockpile:
        entry->limit = row->MaxStockpile;
        break;
    case KindCarrier:
        entry->limit = row->MaxCarrier;
        break;
    case KindBarque:
        entry->limit = row->MaxBarque;
        break;
    default:
        break;
    }
    entry->flags = ItemCategories::FlagsOf(row);
    return entry;
}

StorageEntry* GameStorage::FindOrCreateEntry(int item)
{
    const std::size_t at = LowerIndex(item);
    if (at < m_keys.size() && m_keys[at] == item)
        return m_items[at].second.get();
    std::unique_ptr<StorageEntry> entry = MakeEntry(item);
    if (!entry)
        return nullptr;
    m_keys.insert(m_keys.begin() + std::ptrdiff_t(at), item);
    return m_items.emplace(m_items.begin() + std::ptrdiff_t(at), item, std::move(entry))->second.get();
}

int GameStorage::GetItemCount(int item) const
{
    const StorageEntry* entry = FindEntry(item);
    return entry ? entry->count : 0;
}

int GameStorage::GetItemLimit(int item) const
{
    if (const StorageEntry* entry = FindEntry(item))
        return entry->limit;
    const CItemTemplate* row = ItemCategories::FindItem(item);
    return row ? row->MaxCarrier : 0;
}

int GameStorage::AddItem(int source, int item, int count)
{
    return AddToEntries(source, item, count);
}

int GameStorage::AddToEntries(int source, int item, int count)
{
    m_refusedByWeight = false;
    if (count < 1)
        return 0;
    StorageEntry* entry = FindOrCreateEntry(item);
    if (!entry)
        return count;
    const float weight = WeightOf(*entry, count);
    if (m_capacity > 0.0f && m_capacity < m_usedWeight + weight) {
        m_refusedByWeight = true;
        return 0;
    }
    const bool ignoreLimit = (source == KindBarque && m_kind == KindStockpile) ||
                             (source == SourceUnlimited && m_kind == KindCarrier);
    const int refused = entry->Add(count, ignoreLimit);
    // Only what went in weighs.
    if (m_capacity > 0.0f)
        m_usedWeight += WeightOf(*entry, count - refused);
    return refused;
}

int GameStorage::AcceptItem(int source, int item, int count)
{
    const int refused = AddItem(source, item, count);
    return IsRefusedByWeight() ? count : refused;
}

int GameStorage::RemoveItem(int item, int count)
{
    StorageEntry* entry = FindEntry(item);
    if (!entry || count < 1)
        return 0;
    const int shortfall = entry->Remove(count);
    if (m_capacity > 0.0f)
        m_usedWeight = std::max(0.0f, m_usedWeight - WeightOf(*entry, count - shortfall));
    return shortfall;
}

int GameStorage::TransferItem(GameStorage* source, int item, int count)
{
    StorageEntry* from = source ? source->FindEntry(item) : nullptr;
    if (count < 1)
        return 0;
    if (!from || source == this)
        return count;
    const int moved = count - from->Remove(count);
    if (source->m_capacity > 0.0f)
        source->m_usedWeight = std::max(0.0f, source->m_usedWeight - WeightOf(*from, moved));
    const int refused = AcceptItem(source->m_kind, item, moved);
    if (refused > 0) {
        // The source takes back exactly what it gave.
        from->count += refused;
        if (source->m_capacity > 0.0f)
            source->m_usedWeight += WeightOf(*from, refused);
    }
    return refused;
}

void GameStorage::Plunder()
{
    // What is taken weighs no more.
    for (auto& [item, entry] : m_items) {
        if (m_capacity > 0.0f)
            m_usedWeight = std::max(0.0f, m_usedWeight - WeightOf(*entry, entry->count));
        entry->count = 0;
    }
}

bool GameStorage::CheckItemSpace(int item, int count) const
{
    const StorageEntry* entry = FindEntry(item);
    return !entry || entry->limit == StorageEntry::Unlimited || entry->limit - entry->count >= count;
}

int GameStorage::MoveAllTo(GameStorage& destination)
{
    if (&destination == this)
        return 0;
    int moved = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const int item = m_items[i].first;
        const int n = m_items[i].second->count;
        if (n <= 0)
            continue;
        const int refused = destination.AcceptItem(m_kind, item, n);
        RemoveItem(item, n - refused);
        moved += n - refused;
    }
    return moved;
}

const std::vector<const StorageEntry*>& GameStorage::ListEntriesForUnit(int filter)
{
    m_unitList.clear();
    const std::vector<CMountPointTemplate*>* points = nullptr;
    if (filter == 3 || filter == 4) {
        points = EntityMountPoints(filter == 3 ? 2 : 1);
        if (!points)
            return m_unitList;
    } else if (filter != 7) {
        return m_unitList;
    }
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CItemTemplateList* list = store ? store->GetItemList() : nullptr;
    if (!list)
        return m_unitList;
    for (const CItemTemplate* row : list->GetRecords()) {
        if (!row || row->ID == -1)
            continue;
        const StorageEntry* entry = FindEntry(row->ID);
        if (!entry || entry->flags == 0)
            continue;
        if (points && !Mounts(*row, *points))
            continue;
        m_unitList.push_back(entry);
    }
    return m_unitList;
}

void GameStorage::Write(qlr::SerializeOutputAdapter& out) const
{
    WriteEntries(out);
}

void GameStorage::WriteEntries(qlr::SerializeOutputAdapter& out) const
{
    out.WriteFloat(m_capacity);
    out.WriteFloat(m_usedWeight);
    const std::size_t n = std::min<std::size_t>(m_items.size(), MaxSavedEntries);
    out.WriteUInt16(qlr::ushort(n));
    for (std::size_t i = 0; i < n; ++i) {
        const StorageEntry& entry = *m_items[i].second;
        out.WriteUInt16(qlr::ushort(m_items[i].first));
        out.WriteUInt16(qlr::ushort(entry.limit));
        out.WriteUInt16(qlr::ushort(std::clamp(entry.count, 0, 0xFFFF)));
        out.WriteUInt8(qlr::uchar(entry.flags & 0xFF));
    }
}

bool GameStorage::IsOlderRecord(qlr::SerializeInputAdapter& in)
{
    return in.PeekTag() == qlr::ST_UINT32;
}

bool GameStorage::ReadEntries(qlr::SerializeInputAdapter& in, float& capacity, float& usedWeight,
                              EntryList& items) const
{
    if (in.PeekTag() != qlr::ST_FLOAT)
        return false;
    capacity = in.ReadFloat();
    usedWeight = in.ReadFloat();
    const unsigned n = in.ReadUInt16();
    if (in.HasReadError() || !std::isfinite(capacity) || !std::isfinite(usedWeight))
        return false;
    items.clear();
    for (unsigned i = 0; i < n; ++i) {
        // A record cut short ends before its entries do.
        if (in.PeekTag() != qlr::ST_UINT16)
            return false;
        const int item = in.ReadUInt16();
        const int limit = in.ReadUInt16();
        const int count = in.ReadUInt16();
        in.ReadUInt8();
        if (in.HasReadError())
            return false;
        // The flags come from the Item row again: the record keeps only
        // their low byte. An item the table no longer has is passed over.
        std::unique_ptr<StorageEntry> entry = MakeEntry(item);
        if (!entry)
            continue;
        entry->limit = limit == 0xFFFF ? StorageEntry::Unlimited : limit;
        entry->count = count;
        const auto at = LowerBound(items, item);
        if (at != items.end() && at->first == item)
            at->second = std::move(entry);
        else
            items.emplace(at, item, std::move(entry));
    }
    return true;
}

void GameStorage::TakeEntries(float capacity, float usedWeight, EntryList items)
{
    m_capacity = capacity;
    m_usedWeight = usedWeight;
    m_items = std::move(items);
    m_keys.clear();
    for (const auto& [item, entry] : m_items)
        m_keys.push_back(item);
    m_unitList.clear();
    m_screenList.clear();
}

bool GameStorage::Read(qlr::SerializeInputAdapter& in)
{
    if (IsOlderRecord(in))
        return false;
    float capacity = 0.0f, usedWeight = 0.0f;
    EntryList items;
    if (!ReadEntries(in, capacity, usedWeight, items))
        return false;
    TakeEntries(capacity, usedWeight, std::move(items));
    return true;
}
