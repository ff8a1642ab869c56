#include "ZeveDed/World/IslandModel.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/World/IslandOwner.h"
#include "core/qlr_serialize.h"

namespace {

// The bytes of the island's block that follow the reader's position (0
// outside a block): a record that ends before its later fields is an
// older one.
qlr::uint IslandRecordBytesLeft(qlr::SerializeInputAdapter& in)
{
    const int index = in.GetCurrentObject();
    const auto& toc = in.GetTOC();
    qlr::CInputStream* stream = in.GetStream();
    if (index < 0 || static_cast<qlr::uint>(index) >= toc.Count() || !stream)
        return 0;
    const qlr::SerializeAdapter::TOCItem& item = toc[static_cast<qlr::uint>(index)];
    const int at = stream->GetCurrentPosition();
    const qlr::uint end = item.offset + item.size;
    return at >= 0 && static_cast<qlr::uint>(at) < end ? end - static_cast<qlr::uint>(at) : 0;
}

} // namespace

IslandModel::~IslandModel()
{
    if (m_shown && m_shown->m_island == this)
        m_shown->m_island = nullptr;
}

void IslandModel::SetEntity(qlr::Instance* entity)
{
    if (m_shown && m_shown->m_island == this)
        m_shown->m_island = nullptr;
    m_entity = entity;
    m_shown = dynamic_cast<game::IslandModel*>(entity);
    if (!m_shown)
        return;
    // An entity answers for one island: the one it answered for before
    // lets go of it.
    if (m_shown->m_island && m_shown->m_island != this)
        m_shown->m_island->ForgetEntity(m_shown);
    m_shown->m_island = this;
}

void IslandModel::ForgetEntity(const qlr::Instance* entity)
{
    if (!entity)
        return;
    if (m_shown && static_cast<const qlr::Instance*>(m_shown) == entity)
        m_shown = nullptr;
    if (m_entity == entity)
        m_entity = nullptr;
}

IslandModel* IslandModel::OfEntity(const qlr::Instance* entity)
{
    const auto* shown = dynamic_cast<const game::IslandModel*>(entity);
    return shown ? dynamic_cast<IslandModel*>(shown->m_island) : nullptr;
}

qlr::Instance* IslandModel::GetOwnerObject() const
{
    return m_owner ? m_owner->GetOwnerObject() : nullptr;
}

void IslandModel::AssignToPlayer(qlr::Instance* player)
{
    SetOwner(dynamic_cast<IslandOwner*>(player));
}

void IslandModel::ForceType(int type)
{
    m_type = type;
    m_typeChangeElapsed = m_typeChangeDuration;
}

std::vector<qlr::Instance*> IslandModel::GetNeighborObjects(bool sameOwnerOnly) const
{
    std::vector<qlr::Instance*> objects;
    for (const IslandModel* island : GetNeighbors(sameOwnerOnly))
        if (island->m_entity)
            objects.push_back(island->m_entity);
    return objects;
}

void IslandModel::SetCustomWorld(const char* file)
{
    m_hasCustomWorld = true;
    m_customWorld = file ? file : "";
}

void IslandModel::AddDockPoint(const qlr::Vector3& point)
{
    m_dockPoints.push_back(point);
    m_dockHolders.push_back(-1);
}

int IslandModel::FindNearestDockPoint(const qlr::Vector3& near) const
{
    return FindFreeDockPoint(near, AnyHolder);
}

int IslandModel::FindFreeDockPoint(const qlr::Vector3& near, int player) const
{
    int best = -1;
    float bestDistance = 0.0f;
    for (size_t i = 0; i < m_dockPoints.size(); ++i) {
        if (player != AnyHolder && m_dockHolders[i] != -1 && m_dockHolders[i] != player)
            continue;
        const qlr::Vector3 d = m_dockPoints[i] - near;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (best < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

void IslandModel::HoldDockPoint(int index, int player)
{
    for (int& holder : m_dockHolders)
        if (holder == player)
            holder = -1;
    if (index >= 0 && size_t(index) < m_dockHolders.size())
        m_dockHolders[size_t(index)] = player;
}

int IslandModel::GetDockHolder(int index) const
{
    return index >= 0 && size_t(index) < m_dockHolders.size() ? m_dockHolders[size_t(index)] : -1;
}

void IslandModel::SetOwner(IslandOwner* owner)
{
    if (owner == m_owner)
        return;
    m_owner = owner;
    m_flags |= FlagLinksDirty;
    for (IslandModel* other : m_links)
        other->m_flags |= FlagLinksDirty;
}

void IslandModel::BuildAgain(const game::RememberedEntity& building, IslandOwner* builder)
{
    if (building.buildingType == 1 && builder)
        SetOwner(builder);
    for (game::RememberedEntity& rebuilt : m_rebuilt)
        if (rebuilt.entity == building.entity) {
            rebuilt = building;
            return;
        }
    m_rebuilt.push_back(building);
}

std::vector<game::RememberedEntity> IslandModel::TakeRebuiltBuildings()
{
    std::vector<game::RememberedEntity> taken;
    taken.swap(m_rebuilt);
    return taken;
}

void IslandModel::StartTypeChange(int type, float duration)
{
    m_type = type;
    m_typeChangeElapsed = 0.0f;
    m_typeChangeDuration = duration > 0.0f ? duration : 0.0f;
}

void IslandModel::AdvanceTypeChange(float seconds)
{
    if (IsChangingType() && seconds > 0.0f)
        m_typeChangeElapsed = std::min(m_typeChangeDuration, m_typeChangeElapsed + seconds);
}

std::uint32_t IslandModel::GetTerrainFlags() const
{
    switch (m_class) {
    case ClassIcelands:
        return 0x10100;
    case ClassVolcanic:
        return 0x20200;
    case ClassMarshes:
        return 0x40400;
    default:
        return 0;
    }
}

void IslandModel::LinkTo(IslandModel* other)
{
    if (!other || other == this || std::find(m_links.begin(), m_links.end(), other) != m_links.end())
        return;
    m_links.push_back(other);
    other->m_links.push_back(this);
    m_flags |= FlagLinksDirty;
    other->m_flags |= FlagLinksDirty;
}

void IslandModel::ClearLinks()
{
    for (IslandModel* other : m_links) {
        other->m_links.erase(std::remove(other->m_links.begin(), other->m_links.end(), this), other->m_links.end());
        other->m_flags |= FlagLinksDirty;
    }
    if (!m_links.empty())
        m_flags |= FlagLinksDirty;
    m_links.clear();
}

std::vector<IslandModel*> IslandModel::GetNeighbors(bool sameOwnerOnly) const
{
    std::vector<IslandModel*> result;
    for (IslandModel* other : m_links)
        if (!sameOwnerOnly || (m_owner && other->m_owner == m_owner))
            result.push_back(other);
    return result;
}

bool IslandModel::IsConnectedToStockpile() const
{
    if (!m_owner)
        return false;
    std::vector<const IslandModel*> seen{this};
    for (size_t next = 0; next < seen.size(); ++next) {
        const IslandModel* island = seen[next];
        if (island->m_stockpile)
            return true;
        for (const IslandModel* other : island->m_links)
            if (other->m_owner == m_owner && std::find(seen.begin(), seen.end(), other) == seen.end())
                seen.push_back(other);
    }
    return false;
}

float IslandModel::GetProductionIncome() const
{
    if (!m_producing || !IsConnectedToStockpile() || (m_type != TypeFactory && !m_stockpile))
        return 0.0f;
    return GetProductionTotal();
}

float IslandModel::GetResourceIncome(bool testConnection) const
{
    if (m_type != TypeMine || (testConnection && !IsConnectedToStockpile()))
        return 0.0f;
    return GetResourcesTotal();
}

void IslandModel::AddMinedResources(float seconds)
{
    if (!m_owner || seconds <= 0.0f)
        return;
    const float income = GetResourceIncome(true);
    if (income > 0.0f)
        m_owner->AddMinedResources(income * seconds);
}

void IslandModel::Discover(int player)
{
    if (std::find(m_discoveredBy.begin(), m_discoveredBy.end(), player) == m_discoveredBy.end())
        m_discoveredBy.push_back(player);
}

void IslandModel::Write(qlr::SerializeOutputAdapter& out, int ownerNumber) const
{
    out.WriteUInt8(static_cast<qlr::uchar>(ownerNumber >= 0 && ownerNumber < 255 ? ownerNumber : 255));
    out.WriteInt32(m_type);
    out.WriteInt32(m_class);
    out.WriteFloat(m_typeChangeElapsed);
    out.WriteFloat(m_typeChangeDuration);
    out.WriteBool(m_enabled);
    out.WriteBool(m_enabledOnMap);
    out.WriteBool(m_producing);
    out.WriteBool(m_stockpile);
    out.WriteUInt32(m_flags);
    out.WriteUInt8(static_cast<qlr::uchar>(std::min<std::size_t>(m_discoveredBy.size(), 255)));
    for (std::size_t i = 0; i < m_discoveredBy.size() && i < 255; ++i)
        out.WriteUInt8(static_cast<qlr::uchar>(m_discoveredBy[i]));
    // The buildings built again while the island's world was away, each as
    // the island memory writes an entity; a record without any ends here.
    if (m_rebuilt.empty())
        return;
    out.WriteUInt32(static_cast<qlr::uint>(m_rebuilt.size()));
    for (const game::RememberedEntity& building : m_rebuilt) {
        out.WriteUInt32(building.entity);
        out.WriteUInt32(static_cast<qlr::uint>(building.buildingType));
        out.WriteUInt32(static_cast<qlr::uint>(building.templateId));
        out.WriteUInt8(building.owner);
        out.WriteFloat(building.remaining);
        out.WriteBool(building.regenerating);
        out.WriteBool(building.destroyed);
    }
}

int IslandModel::Read(qlr::SerializeInputAdapter& in)
{
    const int owner = in.ReadUInt8();
    const int type = in.ReadInt32();
    const int islandClass = in.ReadInt32();
    const float elapsed = in.ReadFloat();
    const float duration = in.ReadFloat();
    const bool enabled = in.ReadBool();
    const bool enabledOnMap = in.ReadBool();
    const bool producing = in.ReadBool();
    const bool stockpile = in.ReadBool();
    const std::uint32_t flags = in.ReadUInt32();
    std::vector<int> discovered(in.ReadUInt8());
    for (int& player : discovered)
        player = in.ReadUInt8();
    // The rebuilt buildings follow when the island's block holds more.
    std::vector<game::RememberedEntity> rebuilt;
    if (!in.HasReadError() && IslandRecordBytesLeft(in) > 0) {
        const qlr::uint count = in.ReadUInt32();
        // Each takes 26 bytes of the block.
        if (count > IslandRecordBytesLeft(in) / 26)
            in.SetReadError();
        for (qlr::uint i = 0; i < count && !in.HasReadError(); ++i) {
            game::RememberedEntity building;
            building.entity = in.ReadUInt32();
            building.buildingType = static_cast<int>(in.ReadUInt32());
            building.templateId = static_cast<int>(in.ReadUInt32());
            building.owner = in.ReadUInt8();
            building.remaining = in.ReadFloat();
            building.regenerating = in.ReadBool();
            building.destroyed = in.ReadBool();
            if (!std::isfinite(building.remaining))
                in.SetReadError();
            rebuilt.push_back(building);
        }
    }
    if (in.HasReadError())
        return 255;
    m_type = type;
    m_class = islandClass;
    m_typeChangeElapsed = elapsed;
    m_typeChangeDuration = duration;
    m_enabled = enabled;
    m_enabledOnMap = enabledOnMap;
    m_producing = producing;
    m_stockpile = stockpile;
    m_flags = flags;
    m_discoveredBy.clear();
    for (int player : discovered)
        Discover(player);
    m_rebuilt = std::move(rebuilt);
    return owner;
}

void IslandModel::ApplyMapFlags()
{
    if (m_marker)
        m_marker->m_markerVisible = m_enabledOnMap;
}
