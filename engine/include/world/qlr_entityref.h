// An entity kept past the call that handed it over: the entity with its
// serial, so that one the world freed is let go of and one made later in
// its memory (script entities come back from their class's pool) is not
// taken for it. An entity counts as live while the scripts' registry of
// instances holds it, as every entity a context or a save made does.
#pragma once
#include "script/qlr_scriptcontext.h"
#include "world/qlr_entity.h"

namespace qlr {

class EntityRef {
public:
    EntityRef() = default;
    explicit EntityRef(Entity* entity)
        : m_pInstance(entity), m_iSerial(entity ? entity->GetSerial() : 0)
    {
    }

    // The entity while it lives (deleted but not yet freed counts), else
    // null. Nothing is read through the kept address before the registry
    // has named it a live instance.
    Entity* Get() const
    {
        if (!m_pInstance || !ScriptContext::IsRegisteredInstance(m_pInstance))
            return nullptr;
        auto* entity = dynamic_cast<Entity*>(m_pInstance);
        return entity && entity->GetSerial() == m_iSerial ? entity : nullptr;
    }
    // The serial of the entity kept (0: none), live or not.
    uint GetSerial() const { return m_iSerial; }

private:
    Instance* m_pInstance = nullptr;
    uint m_iSerial = 0;
};

} // namespace qlr
