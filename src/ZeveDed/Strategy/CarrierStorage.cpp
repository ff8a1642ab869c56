#include "ZeveDed/Strategy/CarrierStorage.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Strategy/CarrierWeaponFitting.h"
#include "ZeveDed/Strategy/EconomySession.h"
#include "ZeveDed/Strategy/ItemCategories.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"

CarrierStorage::CarrierStorage(game::UnitOwner* owner) : GameStorage(KindCarrier, owner)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CEntityStyleTemplateList* styles = store ? store->GetEntityStyleList() : nullptr;
    const CEntityStyleTemplate* style = styles ? styles->Get(FuelStyleRow) : nullptr;
    SetFuelCapacity(style && style->ID == FuelStyleRow ? style->PlayerFuel : 0.0f);
}

void CarrierStorage::SetFuelCapacity(float capacity)
{
    m_fuelCapacity = capacity;
    m_fuelReciprocal = capacity != 0.0f ? 1.0f / capacity : 0.0f;
}

int CarrierStorage::GetItemCount(int item) const
{
    if (ItemCategories::IsFuel(ItemCategories::FlagsOf(ItemCategories::FindItem(item))))
        return int(m_fuel);
    return GameStorage::GetItemCount(item);
}

int CarrierStorage::GetItemLimit(int item) const
{
    if (!FindEntry(item) && ItemCategories::IsFuel(ItemCategories::FlagsOf(ItemCategories::FindItem(item))))
        return int(m_fuelCapacity);
    return GameStorage::GetItemLimit(item);
}

int CarrierStorage::AddItem(int source, int item, int count)
{
    ClearRefusedByWeight();
    if (count < 1)
        return 0;
    const CItemTemplate* row = ItemCategories::FindItem(item);
    const std::uint32_t flags = ItemCategories::FlagsOf(row);
    game::UnitOwner* owner = GetOwner();
    qlr::Entity* carrier = owner ? owner->GetCarrierEntity() : nullptr;
    if ((source == KindStockpile || source == KindBarque) && carrier && row && row->WeaponRef &&
        row->WeaponRef->ID != -1 && row->WeaponRef->IsExchageable) {
        // One weapon is fitted; the rest is reported back.
        CarrierWeaponFitting::Get().FitWeaponItem(carrier, item);
        return count - 1;
    }
    if (ItemCategories::IsFuel(flags)) {
        if (!(m_fuelCapacity > m_fuel))
            return count;
        m_fuel = std::min(m_fuel + float(row->MaxCarrier) * float(count), m_fuelCapacity);
        if (game::EntityBasic* record = owner ? owner->GetStorageRecord(0) : nullptr)
            record->RequestRefresh();
        return 0;
    }
    const int refused = GameStorage::AddItem(source, item, count);
    if (refused < count && owner && owner->IsLocalOwner())
        if (EconomySession* session = EconomySession::Get())
            session->OnCarrierStorage(source, item, count);
    return refused;
}

bool CarrierStorage::ConsumeFuel(float amount, bool testOnly)
{
    if (m_fuel < amount)
        return false;
    if (!testOnly)
        m_fuel = std::max(m_fuel - amount, 0.0f);
    return true;
}

void CarrierStorage::SetFuelFraction(float fraction)
{
    m_fuel = fraction * m_fuelCapacity;
}

void CarrierStorage::Write(qlr::SerializeOutputAdapter& out) const
{
    WriteEntries(out);
    out.WriteFloat(m_fuel);
    out.WriteFloat(m_fuelCapacity);
}

bool CarrierStorage::Read(qlr::SerializeInputAdapter& in)
{
    if (IsOlderRecord(in))
        return false;
    float capacity = 0.0f, usedWeight = 0.0f;
    std::vector<std::pair<int, std::unique_ptr<StorageEntry>>> items;
    if (!ReadEntries(in, capacity, usedWeight, items))
        return false;
    if (in.PeekTag() != qlr::ST_FLOAT)
        return false;
    const float fuel = in.ReadFloat();
    const float fuelCapacity = in.ReadFloat();
    if (in.HasReadError() || !std::isfinite(fuel) || !std::isfinite(fuelCapacity))
        return false;
    TakeEntries(capacity, usedWeight, std::move(items));
    m_fuel = fuel;
    SetFuelCapacity(fuelCapacity);
    return true;
}
