#include "ZeveDed/Entities/Records/CarrierBasic.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Records/NavalRecordHost.h"
#include "ZeveDed/Entities/Records/NavalRecordServices.h"
#include "ZeveDed/Entities/Records/RepairSystemMaker.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

namespace {

// The tag of the repair system's object block and of the reference to it.
constexpr qlr::uint RepairSystemTag = qlr::MakeTypeCode('S', 'Y', 'S', 'R');

// Whether the reader made the object for an "RSYS" block: the reader hands
// a reference to an object of another type back all the same.
bool IsRepairSystemObject(const qlr::SerializeInputAdapter& in, const void* object)
{
    const auto& toc = in.GetTOC();
    for (qlr::uint i = 0; i < toc.Count(); ++i)
        if (in.GetObject(int(i)) == object)
            return toc[i].type == RepairSystemTag;
    return false;
}

} // namespace

CarrierBasic::CarrierBasic(int item) : NavalBasic(KindCarrier, item)
{
    // The default radar range on the map: the game constant is read in
    // world units already.
    m_radarRange = GetGameConstants().Get(DefaultRadarConstant, 0.0f) * UnitScale;
}

CarrierBasic::~CarrierBasic() = default;

void CarrierBasic::ResetSail()
{
    SetSailAngles(RestSailA, RestSailB);
    if (NavalRecordHost* host = GetHost())
        host->SetSailAngles(RestSailA, RestSailB);
}

int CarrierBasic::AddInstalledItem(int id)
{
    const auto at = std::lower_bound(m_installed.begin(), m_installed.end(), id);
    const int index = int(at - m_installed.begin());
    if (at == m_installed.end() || *at != id)
        m_installed.insert(at, id);
    return index;
}

int CarrierBasic::AddInstalledItem(const CItemTemplate* item)
{
    return item ? AddInstalledItem(item->ID) : -1;
}

void CarrierBasic::MountInstalledItems()
{
    if (!m_entity)
        return;
    for (std::int32_t id : m_installed)
        m_entity->AddEquipmentByTemplate(id, true);
}

float CarrierBasic::GetSailEfficiency() const
{
    const NavalRecordHost* host = GetHost();
    return host ? host->GetRepairZoneHealth(0) : 1.0f;
}

void CarrierBasic::ResetEngineLevel()
{
    if (NavalRecordHost* host = GetHost())
        host->SetEngineLevel(0.0f);
}

void CarrierBasic::CreateRepairSystem()
{
    RepairSystemMaker* maker = RepairSystemMaker::Get();
    if (!maker)
        return;
    std::unique_ptr<RepairSystem> made = maker->Make(*this);
    if (made && made->Hold()) {
        m_repairSystem = std::move(made);
        m_repairSystem->TakeRecord(this);
    }
}

void CarrierBasic::StoreLastPosition()
{
    m_lastPosition = m_entity ? m_entity->GetOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void CarrierBasic::WriteBlock(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(std::uint32_t(m_strategyTarget));
    out.WriteUInt32(std::uint32_t(m_secondIsland));
    out.WriteBool(m_refresh);
    out.WriteFloat(m_radarRange);
    out.WriteFloat(m_fuelRange);
    out.WriteVector3(m_destination);
    out.WriteVector3(m_lastPosition);
    out.WriteVector3(m_engineVector);
    out.WriteBool(m_enemyDetected);
    NavalBasic::WriteBlock(out);
    WriteMapObject(out);
    // The count is a byte: a carrier holds far fewer items.
    const std::size_t count = std::min<std::size_t>(m_installed.size(), 255);
    out.WriteUInt8(std::uint8_t(count));
    for (std::size_t i = 0; i < count; ++i)
        out.WriteUInt32(std::uint32_t(m_installed[i]));
    const RepairSystem* repairs = m_repairSystem.get();
    if (repairs) {
        out.BeginObject(RepairSystemTag, repairs->GetSaveClassName(), repairs);
        repairs->Write(out);
        out.EndObject();
    }
    out.WriteReference(RepairSystemTag, repairs);
}

bool CarrierBasic::ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context)
{
    const std::int32_t target = std::int32_t(in.ReadUInt32());
    const std::int32_t second = std::int32_t(in.ReadUInt32());
    const bool refresh = in.ReadBool();
    const float radar = in.ReadFloat();
    const float fuel = in.ReadFloat();
    qlr::Vector3 destination, last, engines;
    in.ReadVector3(destination);
    in.ReadVector3(last);
    in.ReadVector3(engines);
    const bool enemy = in.ReadBool();
    if (in.HasReadError()) {
        LogRefusedBlock("the carrier block ends early");
        return false;
    }
    if (!std::isfinite(radar) || !std::isfinite(fuel) || !IsFinite(destination) ||
        !IsFinite(last) || !IsFinite(engines)) {
        LogRefusedBlock("a carrier value is not a number");
        return false;
    }
    if (!NavalBasic::ReadBlock(in, owners, context))
        return false;
    const bool mapped = ReadMapObject(in);
    std::vector<std::int32_t> installed;
    const unsigned count = in.ReadUInt8();
    for (unsigned i = 0; i < count && !in.HasReadError(); ++i)
        installed.push_back(std::int32_t(in.ReadUInt32()));
    // The repair system held goes before the saved one is taken.
    m_repairSystem.reset();
    void* referenced = in.ReadReference(RepairSystemTag);
    if (!mapped || in.HasReadError()) {
        LogRefusedBlock("the carrier block ends early");
        return false;
    }
    if (referenced && !IsRepairSystemObject(in, referenced)) {
        LogRefusedBlock("its repair system reference names another kind of object");
        return false;
    }
    auto* repairs = static_cast<RepairSystem*>(referenced);
    m_strategyTarget = target;
    m_secondIsland = second;
    m_refresh = refresh;
    m_radarRange = radar;
    m_fuelRange = fuel;
    m_destination = destination;
    m_lastPosition = last;
    m_engineVector = engines;
    m_enemyDetected = enemy;
    m_installed.clear();
    for (std::int32_t id : installed)
        AddInstalledItem(id);
    if (repairs && !repairs->Hold())
        LogRefusedBlock("its repair system is another record's");
    else
        m_repairSystem.reset(repairs);
    if (m_repairSystem)
        m_repairSystem->TakeRecord(this);
    return true;
}

} // namespace game
