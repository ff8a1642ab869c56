#include "ZeveDed/Entities/Parts/HangarContent.h"

#include <string>

#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Parts/HangarBayMaker.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"

namespace game {

HangarContent::~HangarContent()
{
    // The doors went with their world or with the hangar's clean-up; the
    // set lets go of what it holds.
    m_bay.reset();
}

HangarBaySet& HangarContent::MakeBay(GameEntity& hangar)
{
    if (!m_bay)
        m_bay = HangarBayMaker::Get().Make(hangar);
    return *m_bay;
}

std::vector<Door2*> HangarContent::GetDoors() const
{
    std::vector<Door2*> doors;
    for (const auto& door : m_doors)
        if (Door2* live = door->Get())
            doors.push_back(live);
    return doors;
}

void HangarContent::AddDoor(Door2* door)
{
    if (!door)
        return;
    m_doors.push_back(std::make_unique<TrackingRef<Door2>>());
    m_doors.back()->Set(door);
}

void HangarContent::Release()
{
    if (m_bay)
        m_bay->Destroy();
    m_bay.reset();
    const std::vector<Door2*> doors = GetDoors();
    m_doors.clear();
    for (Door2* door : doors)
        door->Delete();
}

void HangarContent::Write(qlr::SerializeOutputAdapter& out) const
{
    const std::vector<Door2*> doors = GetDoors();
    out.WriteUInt8(static_cast<std::uint8_t>(doors.size()));
    for (Door2* door : doors)
        out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(door));
    out.WriteBool(m_bay != nullptr);
    if (m_bay) {
        out.WriteUInt32(static_cast<std::uint32_t>(m_contentId));
        m_bay->Write(out);
    }
}

bool HangarContent::Read(qlr::SerializeInputAdapter& in, GameEntity& hangar, Saved& saved)
{
    const std::uint8_t count = in.ReadUInt8();
    for (std::uint8_t i = 0; i < count && !in.HasReadError(); ++i) {
        auto* instance = static_cast<qlr::Instance*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
        auto* door = instance && qlr::ScriptContext::IsRegisteredInstance(instance) ? dynamic_cast<Door2*>(instance)
                                                                                   : nullptr;
        if (door)
            saved.doors.push_back(door);
    }
    const bool hasBay = in.ReadBool();
    saved.contentId = hasBay ? static_cast<int>(in.ReadUInt32()) : -1;
    if (!in.HasReadError() && hasBay) {
        saved.bay = HangarBayMaker::Get().Make(hangar);
        if (!saved.bay->Read(in))
            in.SetReadError();
    }
    if (in.HasReadError()) {
        const char* name = hangar.GetSourceName().cstr();
        qlr::LogSeamF(3, "!!! Hangar content of %s cannot be read; the hangar keeps its state", name ? name : "");
        in.SetReadError();
        saved.bay.reset();
        return false;
    }
    return true;
}

void HangarContent::Take(Saved&& saved)
{
    m_doors.clear();
    for (Door2* door : saved.doors)
        AddDoor(door);
    if (saved.bay)
        m_contentId = saved.contentId;
    m_bay = std::move(saved.bay);
}

} // namespace game
