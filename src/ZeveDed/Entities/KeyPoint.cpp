#include "ZeveDed/Entities/KeyPoint.h"

#include <string>
#include <vector>

#include "ZeveDed/Entities/WorldEntityByName.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvariable.h"
#include "world/qlr_entitysource.h"

namespace game {

KeyPoint::KeyPoint(const qlr::Class* cls, const qlr::EntitySource* source) : WayPointBase(cls, source)
{
    ReadKeyPointKeys(source);
}

void KeyPoint::InitFromSource(const qlr::EntitySource* source)
{
    WayPointBase::InitFromSource(source);
    ReadKeyPointKeys(source);
}

void KeyPoint::ReadKeyPointKeys(const qlr::EntitySource* source)
{
    m_flags = 0;
    if (!source)
        return;
    // Key points hang above the position the world gives them (the origin
    // the null object took from "coords").
    qlr::Vector3 at = GetOrigin();
    at.z += Lift;
    SetOrigin(at);
    Update();
    const qlr::CStr connections = source->GetStringDef(qlr::CStr("Connections"), qlr::CStr());
    if (connections.cstr() && *connections.cstr())
        m_connections.Parse(connections.cstr());
    m_flags = source->GetIntDef(qlr::CStr("Flags"), 0);
}

int KeyPoint::CollectNeighbors(qlr::Entity** out, unsigned capacity)
{
    unsigned count = 0;
    m_connections.Rewind();
    for (std::string name = m_connections.ReadToken(); !name.empty() && count < capacity;
         name = m_connections.ReadToken())
        out[count++] = FindWorldEntityByName(GetWorld(), name.c_str());
    return int(count);
}

void KeyPoint::GetNeighbors(qlr::IVariable** args, qlr::Variable*)
{
    if (!args || !args[0] || !args[1])
        return;
    // The script's array: as many elements as its declaration holds.
    const qlr::Variable* declared = qlr::scriptlib::ParmDef(0);
    const unsigned capacity = declared && declared->IsPtr() ? declared->ArraySize() : 0u;
    auto* elements = static_cast<qlr::IVariable*>(args[0]->p);
    std::vector<qlr::Entity*> found(elements ? capacity : 0u);
    const int count = CollectNeighbors(found.data(), unsigned(found.size()));
    for (int i = 0; i < count; ++i)
        elements[i].SetPtr(static_cast<qlr::Instance*>(found[std::size_t(i)]));
    args[1]->SetInt(int(count));
}

} // namespace game
