// The carrier's save block and its network update.
#include <cmath>
#include <cstdint>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

namespace game {

namespace {

bool Finite(const qlr::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

template <std::size_t N> bool Finite(const std::array<float, N>& values)
{
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

void WriteEntity(qlr::SerializeOutputAdapter& out, qlr::Entity* entity)
{
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(entity));
}

// The entity a reference read names: null for a null reference, one the
// save does not hold, or an object that is no interactive entity.
InteractiveEntity* ReadEntity(qlr::SerializeInputAdapter& in)
{
    auto* instance = static_cast<qlr::Instance*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
    return instance ? dynamic_cast<InteractiveEntity*>(instance) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// The drones' list

std::vector<InteractiveEntity*> Carrier::GetDefenceDrones() const
{
    std::vector<InteractiveEntity*> drones;
    for (unsigned i = 0; i < m_defenceDrones.size(); ++i)
        drones.push_back(GetDefenceDrone(i));
    return drones;
}

// ---------------------------------------------------------------------------
// The save block

void Carrier::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteUInt8(static_cast<qlr::uchar>(m_viewState));
    NavalVehicle::Serialize(out);
    out.WriteUInt8(static_cast<qlr::uchar>(m_droneFormation));
    const std::vector<InteractiveEntity*> drones = GetDefenceDrones();
    out.WriteUInt8(static_cast<qlr::uchar>(drones.size()));
    for (InteractiveEntity* drone : drones)
        WriteEntity(out, drone);
    WriteEntity(out, m_interceptor.Get());
    WriteEntity(out, GetUavDoor());
    WriteEntity(out, GetDroneDoor());
    out.WriteVector3(m_lastPosition);
    out.WriteVector3(m_reservedVector);
    out.WriteVector3(m_contactPoint);
    for (float factor : m_zoneFactors)
        out.WriteFloat(factor);
    for (float value : {m_reservedFloats[0], m_measuredSpeed, m_speedClock, m_clearanceAhead, m_collisionDamage})
        out.WriteFloat(value);
    out.WriteBool(m_grounded);
    for (float value : {m_elevation, m_depthBelow, m_reservedFloats[1], m_reservedFloats[2]})
        out.WriteFloat(value);
    out.WriteBool(m_dronesDockRequested);
    out.WriteBool(m_dronesOut);
    out.WriteBool(m_sailEffectsOn);
    out.WriteBool(m_hammerViewPending);
    out.WriteBool(m_removed);
    // The list keeps each slot once and holds at most the slots there are.
    const std::size_t pending = m_pendingDeploys.size() < 255 ? m_pendingDeploys.size() : 255;
    out.WriteUInt8(static_cast<qlr::uchar>(pending));
    for (std::size_t i = 0; i < pending; ++i)
        out.WriteUInt32(static_cast<std::uint32_t>(m_pendingDeploys[i]));
}

void Carrier::Serialize(qlr::SerializeInputAdapter& in)
{
    auto saved = std::make_unique<SavedCarrier>();
    saved->viewState = in.ReadUInt8();
    if (in.HasReadError() || saved->viewState > ViewExternal) {
        in.SetReadError();
        return;
    }
    // The ship's block and the carrier's fields after it are read, and
    // taken together once all of it proved sound (TakeClassRecord).
    m_savedCarrier = std::move(saved);
    NavalVehicle::Serialize(in);
    m_savedCarrier.reset();
}

bool Carrier::ReadClassRecord(qlr::SerializeInputAdapter& in)
{
    if (!NavalVehicle::ReadClassRecord(in))
        return false;
    // A record read without the carrier's view state in front is none of
    // its own.
    if (!m_savedCarrier)
        return false;
    SavedCarrier& r = *m_savedCarrier;
    r.droneFormation = in.ReadUInt8();
    r.droneCount = in.ReadUInt8();
    if (in.HasReadError())
        return false;
    if (r.droneCount > MaxDefenceDrones) {
        qlr::LogSeamF(3, "Carrier %s: the save holds %u defence drones, more than the %u a carrier holds; not loaded",
                      GetName() ? GetName() : "", r.droneCount, MaxDefenceDrones);
        return false;
    }
    for (unsigned i = 0; i < r.droneCount; ++i)
        r.drones[i] = ReadEntity(in);
    r.interceptor = ReadEntity(in);
    // The bay doors are the bays' own, which their block brings back.
    in.ReadReference(qlr::Entity::INSTANCE_TAG);
    in.ReadReference(qlr::Entity::INSTANCE_TAG);
    in.ReadVector3(r.lastPosition);
    in.ReadVector3(r.reservedVector);
    in.ReadVector3(r.contactPoint);
    for (float& factor : r.zoneFactors)
        factor = in.ReadFloat();
    for (float& value : r.motion)
        value = in.ReadFloat();
    r.grounded = in.ReadBool();
    for (float& value : r.depth)
        value = in.ReadFloat();
    r.dronesDockRequested = in.ReadBool();
    r.dronesOut = in.ReadBool();
    r.sailEffectsOn = in.ReadBool();
    r.hammerViewPending = in.ReadBool();
    r.removed = in.ReadBool();
    const unsigned pending = in.ReadUInt8();
    for (unsigned i = 0; i < pending && !in.HasReadError(); ++i)
        r.pendingDeploys.push_back(static_cast<int>(in.ReadUInt32()));
    if (in.HasReadError())
        return false;
    if (!Finite(r.lastPosition) || !Finite(r.reservedVector) || !Finite(r.contactPoint) || !Finite(r.motion) ||
        !Finite(r.depth))
        return false;
    // A mount's factor runs from 0 (disabled) to 1 (working).
    for (float factor : r.zoneFactors)
        if (!(factor >= 0.0f && factor <= 1.0f))
            return false;
    return true;
}

void Carrier::TakeClassRecord()
{
    NavalVehicle::TakeClassRecord();
    std::unique_ptr<SavedCarrier> saved = std::move(m_savedCarrier);
    if (!saved)
        return;
    const SavedCarrier& r = *saved;
    m_viewState = r.viewState;
    m_droneFormation = r.droneFormation;
    m_defenceDrones.clear();
    for (unsigned i = 0; i < r.droneCount; ++i)
        AdoptDefenceDrone(r.drones[i]);
    SetInterceptor(r.interceptor);
    m_lastPosition = r.lastPosition;
    m_reservedVector = r.reservedVector;
    m_contactPoint = r.contactPoint;
    for (unsigned i = 0; i < MountCount; ++i)
        m_zoneFactors[i] = r.zoneFactors[i];
    m_reservedFloats[0] = r.motion[0];
    m_measuredSpeed = r.motion[1];
    m_speedClock = r.motion[2];
    m_clearanceAhead = r.motion[3];
    m_collisionDamage = r.motion[4];
    m_grounded = r.grounded;
    m_elevation = r.depth[0];
    m_depthBelow = r.depth[1];
    m_reservedFloats[1] = r.depth[2];
    m_reservedFloats[2] = r.depth[3];
    m_dronesDockRequested = r.dronesDockRequested;
    m_dronesOut = r.dronesOut;
    m_sailEffectsOn = r.sailEffectsOn;
    // Sail effects saved running start again at once.
    if (m_sailEffectsOn)
        StartSailEffects(-1);
    m_hammerViewPending = r.hammerViewPending;
    m_removed = r.removed;
    m_pendingDeploys = r.pendingDeploys;
    // The map object of a shown record shows the carrier again; the game
    // finishes the carrier once the whole save is read.
    CarrierGameServices& services = CarrierGameServices::Get();
    if (EntityBasic* record = GetOwner())
        if (StrategyMapObject* object = record->GetMapObject(); object && record->IsShown())
            services.LinkMapObject(object, this);
    services.FinishAfterLoad(this);
}

// ---------------------------------------------------------------------------
// The network update

void Carrier::SendNetworkUpdate()
{
    if (!IsOnServer())
        return;
    if (qlr::NetHost* host = GetNetServer(); host && GetNetObjectId() > 0)
        host->UpdateNetObject(static_cast<unsigned short>(GetNetObjectId()), this, 0);
}

void Carrier::OnUpdate(unsigned short id, qlr::PacketSerializeOutputAdapter* writer)
{
    if (!writer)
        return;
    writer->WriteFloat(GetViewHeading());
    writer->WriteFloat(GetViewPitch());
    NavalVehicle::OnUpdate(id, writer);
}

namespace {

// Reads the unit's block (its matrix, velocity, timing value and item
// count) as the unit's reader takes it, applying nothing.
bool ProbeUnitBlock(qlr::PacketSerializeInputAdapter& probe)
{
    qlr::Vector3 position;
    const qlr::Quaternion rotation = probe.ReadMatrix43AsQuaternionVector(position);
    const qlr::Vector3 velocity = probe.ReadVector3();
    const float timing = probe.ReadFloat();
    probe.ReadUByte();
    return !probe.HasError() && Finite(position) && Finite(velocity) && std::isfinite(timing) &&
           std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
           std::isfinite(rotation.w);
}

// Reads the vehicle's block as the entity's reader takes it, applying
// nothing: false for one that is cut short, names an unknown message or
// carries a value the reader refuses.
bool ProbeVehicleBlock(qlr::PacketSerializeInputAdapter& probe, std::size_t items)
{
    const unsigned count = probe.ReadUByte();
    for (unsigned i = 0; i < count && !probe.HasError(); ++i) {
        const std::uint8_t message = probe.ReadUByte();
        if (probe.HasError())
            return false;
        if (message == InteractiveEntity::MsgFireTrigger) {
            if (!std::isfinite(probe.ReadFloat()))
                return false;
        } else if (message == InteractiveEntity::MsgSelectItem) {
            if (probe.ReadUByte() >= items)
                return false;
        } else if (message == InteractiveEntity::MsgPosition) {
            const qlr::uint zero = probe.ReadUInt32();
            const qlr::Vector3 velocity = probe.ReadVector3();
            if (zero != 0 || !Finite(velocity))
                return false;
        } else {
            return false;
        }
    }
    return !probe.HasError();
}

// The update ends where the packet does, where the next object's entry
// begins or where the packet's next message (its type byte) begins;
// anything else is more than the block holds.
bool EndsAtEntry(const qlr::PacketSerializeInputAdapter& probe)
{
    if (probe.IsOnEnd())
        return true;
    qlr::PacketSerializeInputAdapter entry = probe;
    entry.ReadObjectID();
    if (!entry.HasError())
        return true;
    qlr::PacketSerializeInputAdapter message = probe;
    message.ReadUByte();
    return !message.HasError();
}

} // namespace

bool Carrier::OnMessage(qlr::uint peer, unsigned short id, qlr::PacketSerializeInputAdapter* reader)
{
    if (!reader)
        return false;
    if (peer != qlr::NetHost::SERVER_PEER) {
        ++m_droppedUpdates;
        return false;
    }
    // The whole update is read once without taking anything; only an
    // update that reads whole is taken.
    qlr::PacketSerializeInputAdapter probe = *reader;
    const float turn = probe.ReadFloat();
    const float pitch = probe.ReadFloat();
    const EquipmentRack* rack = GetRack();
    const std::size_t items = rack ? rack->GetItems().size() : 0;
    if (probe.HasError() || !std::isfinite(turn) || !std::isfinite(pitch) || !ProbeUnitBlock(probe) ||
        !ProbeVehicleBlock(probe, items) ||
        !EndsAtEntry(probe)) {
        ++m_droppedUpdates;
        return false;
    }
    reader->ReadFloat();
    reader->ReadFloat();
    SetViewHeading(WrapAngle360(turn));
    SetViewPitch(WrapAngle360(pitch));
    return NavalVehicle::OnMessage(peer, id, reader);
}

} // namespace game
