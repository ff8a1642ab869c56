#include "ZeveDed/Entities/Interactive/PlayerObjectRef.h"

#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "script/qlr_scriptcontext.h"

namespace game {

PlayerObjectRef::PlayerObjectRef(qlr::Instance* object, InteractiveSession* session)
    : m_pObject(object), m_scriptSerial(qlr::ScriptContext::GetInstanceSerial(object))
{
    const UnitOwner* side = object && session ? session->FindPlayerByObject(object) : nullptr;
    m_sideSerial = side ? side->GetOwnerSerial() : 0;
}

qlr::Instance* PlayerObjectRef::Get(InteractiveSession* session) const
{
    if (!m_pObject)
        return nullptr;
    if (m_scriptSerial)
        return qlr::ScriptContext::GetInstanceSerial(m_pObject) == m_scriptSerial ? m_pObject : nullptr;
    if (!m_sideSerial)
        return m_pObject;
    // FindPlayerByObject only compares the address with the sides' own.
    const UnitOwner* side = session ? session->FindPlayerByObject(m_pObject) : nullptr;
    return side && side->GetOwnerSerial() == m_sideSerial ? m_pObject : nullptr;
}

} // namespace game
