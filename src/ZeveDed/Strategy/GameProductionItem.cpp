#include "ZeveDed/Strategy/GameProductionItem.h"

#include <algorithm>

#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "ZeveDed/Strategy/ItemCategories.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"

namespace {

const CItemDataTemplate* DataOf(const CItemTemplate* item)
{
    return item && item->DataRef && item->DataRef->ID != -1 ? item->DataRef : nullptr;
}

} // namespace

GameProductionItem::GameProductionItem(const CItemTemplate* item, GameProduction* owner)
    : m_item(item), m_flags(ItemCategories::FlagsOf(item)), m_entryKind(ItemCategories::EntryKindOf(item)),
      m_owner(owner), m_productionTime(item ? item->ProductionTime * 3600.0f : 0.0f),
      m_productionValue(item ? item->ProductionValue : 0.0f)
{
}

int GameProductionItem::GetItemId() const
{
    return m_item ? m_item->ID : -1;
}

float GameProductionItem::Cancel(int count)
{
    if (m_queued <= 0 || count < 1)
        return 0.0f;
    count = std::min(count, m_queued);
    float refund = 0.0f;
    // The unit being made goes with the last queued one: the work paid for
    // it comes back.
    if (count == m_queued) {
        const float fraction = GetProgressFraction();
        if (fraction != 0.0f)
            refund = fraction * m_productionValue;
        m_progress = 0.0f;
    }
    m_queued -= count;
    return refund;
}

float GameProductionItem::GetProgressFraction() const
{
    return m_productionTime > 0.0f ? m_progress / m_productionTime : 0.0f;
}

float GameProductionItem::EstimateUnitTime() const
{
    const float speed = m_owner ? m_owner->GetProduction() * 60.0f : 0.0f;
    return speed <= 0.0f ? 0.0f : m_productionTime / speed;
}

float GameProductionItem::Advance(float available, float step)
{
    const float time = std::max(m_productionTime, 0.0f);
    const float old = m_progress;
    m_progress = std::clamp(old + step, 0.0f, time);
    const float fraction = time > 0.0f ? (m_progress - old) / time : 1.0f;
    float cost = fraction * m_productionValue;
    if (cost > available) {
        cost = available;
        m_progress = std::clamp(old + time * (available / m_productionValue), 0.0f, time);
    }
    if (m_progress >= time) {
        ++m_produced;
        --m_queued;
        m_progress = 0.0f;
    }
    return cost;
}

int GameProductionItem::Deliver(GameStorage& storage, int n)
{
    n = std::min(n, m_produced);
    if (n < 1 || !m_item)
        return 0;
    const int taken = n - storage.AcceptItem(GameProduction::Kind, m_item->ID, n);
    m_produced -= taken;
    return taken;
}

const char* GameProductionItem::GetName() const
{
    return m_item ? m_item->Name.c_str() : "";
}

float GameProductionItem::GetWeight() const
{
    return m_item ? m_item->Weight : 0.0f;
}

int GameProductionItem::GetMaxStockpile() const
{
    return m_item ? m_item->MaxStockpile : 0;
}

int GameProductionItem::GetMaxCarrier() const
{
    return m_item ? m_item->MaxCarrier : 0;
}

int GameProductionItem::GetMaxBarque() const
{
    return m_item ? m_item->MaxBarque : 0;
}

float GameProductionItem::GetAttackAA() const
{
    const CItemDataTemplate* data = DataOf(m_item);
    return data ? data->FAttackAA : 0.0f;
}

float GameProductionItem::GetAttackAT() const
{
    const CItemDataTemplate* data = DataOf(m_item);
    return data ? data->FAttackAT : 0.0f;
}

float GameProductionItem::GetAttackAL() const
{
    const CItemDataTemplate* data = DataOf(m_item);
    return data ? data->FAttackAL : 0.0f;
}

float GameProductionItem::GetDefense() const
{
    const CItemDataTemplate* data = DataOf(m_item);
    return data ? data->FDefense : 0.0f;
}

float GameProductionItem::GetSupport() const
{
    const CItemDataTemplate* data = DataOf(m_item);
    return data ? data->FSupport : 0.0f;
}

float GameProductionItem::GetTechLevel() const
{
    const CItemDataTemplate* data = DataOf(m_item);
    return data ? data->FTechLevel : 0.0f;
}

void GameProductionItem::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt16(qlr::ushort(GetItemId()));
    out.WriteBool(m_enabled);
    out.WriteFloat(m_progress);
    out.WriteFloat(m_productionTime);
    out.WriteFloat(m_productionValue);
    out.WriteUInt16(qlr::ushort(std::clamp(m_queued, 0, 0xFFFF)));
    out.WriteUInt16(qlr::ushort(std::clamp(m_produced, 0, 0xFFFF)));
    out.WriteUInt8(qlr::uchar(m_flags & 0xFF));
}

void GameProductionItem::Read(qlr::SerializeInputAdapter& in, Saved& saved)
{
    saved.item = in.ReadUInt16();
    saved.enabled = in.ReadBool();
    saved.progress = in.ReadFloat();
    saved.productionTime = in.ReadFloat();
    saved.productionValue = in.ReadFloat();
    saved.queued = in.ReadUInt16();
    saved.produced = in.ReadUInt16();
    saved.flags = in.ReadUInt8();
}

void GameProductionItem::Take(const Saved& saved)
{
    m_enabled = saved.enabled;
    m_progress = saved.progress;
    m_productionTime = saved.productionTime;
    m_productionValue = saved.productionValue;
    m_queued = saved.queued;
    m_produced = saved.produced;
    m_flags = ItemCategories::FlagsOf(m_item);
}
