#include "ZeveDed/Strategy/GameProduction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Strategy/EconomySession.h"
#include "ZeveDed/Strategy/GameProductionItem.h"
#include "ZeveDed/Strategy/GameProductionItemClass.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"

namespace {

using ItemList = std::vector<std::pair<int, std::unique_ptr<GameProductionItem>>>;

ItemList::const_iterator LowerBound(const ItemList& items, int item)
{
    return std::lower_bound(items.begin(), items.end(), item,
                            [](const ItemList::value_type& pair, int key) { return pair.first < key; });
}

bool Finite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

} // namespace

GameProduction::GameProduction(const DataTemplateStore* store)
{
    const CItemTemplateList* list = store ? store->GetItemList() : nullptr;
    if (!list)
        return;
    for (const CItemTemplate* row : list->GetRecords()) {
        if (!row || row->ID == -1)
            continue;
        const auto at = LowerBound(m_items, row->ID);
        if (at != m_items.end() && at->first == row->ID)
            continue;
        m_items.emplace(at, row->ID, std::make_unique<GameProductionItem>(row, this));
    }
}

GameProduction::~GameProduction() = default;

void GameProduction::IncreaseResources(float amount)
{
    if (amount > 0.0f)
        m_resources = std::min(m_resources + amount, m_resourcesLimit);
}

void GameProduction::DecreaseResources(float amount)
{
    if (amount > 0.0f)
        m_resources = std::max(m_resources - amount, 0.0f);
}

GameProductionItem* GameProduction::GetItem(int item) const
{
    const auto at = LowerBound(m_items, item);
    return at != m_items.end() && at->first == item ? at->second.get() : nullptr;
}

GameProductionItem* GameProduction::GetItemObject(int item) const
{
    return GameProductionItemClass::Hand(GetItem(item));
}

bool GameProduction::IsEnabled(int item) const
{
    const GameProductionItem* found = GetItem(item);
    return found && found->IsEnabled();
}

void GameProduction::Enable(int item)
{
    if (GameProductionItem* found = GetItem(item))
        found->SetEnabled(true);
}

void GameProduction::Disable(int item)
{
    if (GameProductionItem* found = GetItem(item))
        found->SetEnabled(false);
}

void GameProduction::EnableAll(bool on)
{
    for (auto& [id, item] : m_items)
        item->SetEnabled(on);
}

int GameProduction::CurrentProductionCount(int item) const
{
    const GameProductionItem* found = GetItem(item);
    return found ? found->GetQueued() : 0;
}

void GameProduction::Start(int item, int count)
{
    GameProductionItem* found = GetItem(item);
    if (!found || count < 1)
        return;
    if (!found->IsEnabled()) {
        qlr::LogSeamF(3, "!!! GameProduction::Start() Someone is trying to produce non enabled item \"%s\" ...",
                      found->GetName());
        return;
    }
    if (found->GetQueued() <= 0)
        m_queue.push_back(found);
    found->AddQueued(count);
}

void GameProduction::Cancel(int item, int count)
{
    GameProductionItem* found = GetItem(item);
    if (!found || found->GetQueued() <= 0)
        return;
    // The refund is not clipped to the limit.
    m_resources += found->Cancel(count);
    if (found->GetQueued() <= 0)
        RemoveFromQueue(found);
}

float GameProduction::GetItemProgress(int item) const
{
    const GameProductionItem* found = GetItem(item);
    return found ? found->GetProgressFraction() : 0.0f;
}

void GameProduction::RemoveFromQueue(GameProductionItem* item)
{
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), item), m_queue.end());
}

void GameProduction::SwapQueued(std::size_t a, std::size_t b)
{
    if (a < m_queue.size() && b < m_queue.size())
        std::swap(m_queue[a], m_queue[b]);
}

const std::vector<GameProductionItem*>& GameProduction::ListItemsForUnit(int filter)
{
    m_filtered.clear();
    const int sort = filter == 1 ? 5210 : filter == 3 ? 5211 : filter == 4 ? 5212 : 0;
    for (auto& [id, item] : m_items) {
        const CItemTemplate* row = item->GetItem();
        if (sort == 0 || (row->EntitySortRef && row->EntitySortRef->ID == sort))
            m_filtered.push_back(item.get());
    }
    return m_filtered;
}

int GameProduction::Update(float slice)
{
    if (!m_working || m_queue.empty())
        return 0;
    GameProductionItem* item = m_queue.front();
    const float step = m_production * slice;
    if (m_resources > 0.0f) {
        const float spent = item->Advance(m_resources, step);
        m_resources = std::clamp(m_resources - spent, 0.0f, m_resources);
    }
    if (item->GetQueued() <= 0)
        m_queue.erase(m_queue.begin());
    if (item->GetProduced() <= 0 || !m_target)
        return 0;
    // Units the storage refuses wait in the produced count; the work on the
    // next unit goes on meanwhile.
    const int taken = item->Deliver(*m_target, item->GetProduced());
    if (taken <= 0)
        return 0;
    m_lastDelivered = item->GetItemId();
    m_deliveredTotal += unsigned(taken);
    const game::UnitOwner* owner = m_target->GetOwner();
    if (owner && owner->IsLocalOwner())
        if (EconomySession* session = EconomySession::Get())
            session->OnItemProduced(item->GetItemId(), taken);
    return taken;
}

void GameProduction::ResetNetworkStatistics()
{
    std::fill(std::begin(m_counters), std::end(m_counters), 0);
    m_production = 0.0f;
    m_incomeTotal = 0.0f;
    m_incomeConnected = 0.0f;
}

void GameProduction::AddNetworkIsland(const IslandModel& island)
{
    const int type = island.GetType();
    const unsigned all = type == 4 ? 10 : type == 5 ? 6 : type == 3 ? 8 : 4;
    ++m_counters[all];
    const bool connected = island.IsConnectedToStockpile();
    if (connected)
        ++m_counters[all - 1];
    m_counters[1] = m_counters[4] + m_counters[6] + m_counters[8] + m_counters[10];
    m_counters[2] = m_counters[3] + m_counters[5] + m_counters[7] + m_counters[9];
    if (type == 5) {
        m_incomeTotal += island.GetResourceIncome(false);
        if (connected)
            m_incomeConnected += island.GetResourceIncome(true);
    }
    if (island.IsStockpile() || type == 3)
        m_production += island.GetProductionIncome();
}

std::string GameProduction::FormatNetworkStatistics() const
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "Island network stats:||  Neutral: %d of %d|  Factory: %d of %d|  Mines: %d of %d|  Defence: %d of "
                  "%d||  Available Resources: %0.0f",
                  m_counters[3], m_counters[4], m_counters[7], m_counters[8], m_counters[5], m_counters[6],
                  m_counters[9], m_counters[10], double(m_resources));
    return text;
}

void GameProduction::UpdateResourcesLimit()
{
    const GameConstants& constants = GetGameConstants();
    m_resourcesLimit = float(m_counters[5]) * constants.Get(LimitPerMineConstant, 0.0f) +
                       constants.Get(LimitBaseConstant, 0.0f);
    m_resources = std::min(m_resources, m_resourcesLimit);
}

void GameProduction::AddMinedResources(float amount)
{
    const float mined = amount * m_miningScale;
    m_minedTotal += mined;
    m_resources = std::min(m_resources + mined, m_resourcesLimit);
}

void GameProduction::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteBool(m_working);
    out.WriteBool(m_supplies);
    out.WriteFloat(m_resources);
    out.WriteFloat(m_minedTotal);
    out.WriteFloat(m_resourcesLimit);
    for (const float value :
         {m_production, m_incomeTotal, m_incomeConnected, m_productionScale, m_stockpileScale, m_miningScale})
        out.WriteFloat(value);
    out.WriteUInt16(qlr::ushort(std::min<std::size_t>(m_items.size(), 0xFFFF)));
    for (std::size_t i = 0; i < m_items.size() && i < 0xFFFF; ++i)
        m_items[i].second->Write(out);
    out.WriteUInt16(qlr::ushort(std::min<std::size_t>(m_queue.size(), 0xFFFF)));
    for (std::size_t i = 0; i < m_queue.size() && i < 0xFFFF; ++i)
        out.WriteUInt16(qlr::ushort(m_queue[i]->GetItemId()));
    out.WriteUInt32(m_deliveredTotal);
}

bool GameProduction::IsOlderRecord(qlr::SerializeInputAdapter& in)
{
    return in.PeekTag() == qlr::ST_UINT32;
}

bool GameProduction::Read(qlr::SerializeInputAdapter& in)
{
    if (IsOlderRecord(in) || in.PeekTag() != qlr::ST_BOOL)
        return false;
    const bool working = in.ReadBool();
    const bool supplies = in.ReadBool();
    float values[9];
    for (float& value : values)
        value = in.ReadFloat();
    const unsigned n = in.ReadUInt16();
    if (in.HasReadError() || !std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }))
        return false;
    std::vector<GameProductionItem::Saved> saved(n);
    for (GameProductionItem::Saved& item : saved) {
        // A record cut short ends before its items do.
        if (in.PeekTag() != qlr::ST_UINT16)
            return false;
        GameProductionItem::Read(in, item);
        if (in.HasReadError() || !Finite({item.progress, item.productionTime, item.productionValue}))
            return false;
    }
    if (in.PeekTag() != qlr::ST_UINT16)
        return false;
    const unsigned queueLength = in.ReadUInt16();
    std::vector<int> queue(queueLength);
    for (int& id : queue) {
        if (in.PeekTag() != qlr::ST_UINT16)
            return false;
        id = in.ReadUInt16();
    }
    // The delivered count follows the queue since it is saved; what comes
    // after a record without it is none of its.
    const unsigned delivered = in.PeekTag() == qlr::ST_UINT32 ? in.ReadUInt32() : 0;
    if (in.HasReadError())
        return false;

    // Everything read: the production takes it.
    m_working = working;
    m_supplies = supplies;
    m_resources = values[0];
    m_minedTotal = values[1];
    m_resourcesLimit = values[2];
    m_production = values[3];
    m_incomeTotal = values[4];
    m_incomeConnected = values[5];
    m_productionScale = values[6];
    m_stockpileScale = values[7];
    m_miningScale = values[8];
    m_deliveredTotal = delivered;
    for (const GameProductionItem::Saved& item : saved)
        if (GameProductionItem* found = GetItem(item.item))
            found->Take(item);
    m_queue.clear();
    for (const int id : queue) {
        GameProductionItem* found = GetItem(id);
        if (found && found->GetQueued() > 0 && std::find(m_queue.begin(), m_queue.end(), found) == m_queue.end())
            m_queue.push_back(found);
    }
    // An item with units ordered is always in the queue.
    for (auto& [id, item] : m_items)
        if (item->GetQueued() > 0 && std::find(m_queue.begin(), m_queue.end(), item.get()) == m_queue.end())
            m_queue.push_back(item.get());
    m_filtered.clear();
    return true;
}
