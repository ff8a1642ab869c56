// Reads a save of entities: every stored object of the entity type becomes
// an entity of one class and reads its own record. Shared by the world tests
// and the entity-save fuzz program.
#pragma once
#include <vector>

#include "core/qlr_serialize.h"
#include "world/qlr_entity.h"

namespace qlr_test {

class EntityReader : public qlr::SerializeInputAdapter {
public:
    EntityReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, qlr::Class* cls)
        : qlr::SerializeInputAdapter(qlr::MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, stream, pool), m_pClass(cls)
    {
        static const bool registered =
            qlr::SerializeFactory::Register("Entity", [](qlr::uint, const char*) -> void* { return nullptr; });
        (void)registered;
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char*) override
    {
        if (type != qlr::Entity::INSTANCE_TAG)
            return nullptr;
        auto* e = static_cast<qlr::Entity*>(m_pClass->New(nullptr));
        if (e)
            created.push_back(e);
        return e;
    }
    void RestoreObject(void* object, qlr::uint, const char*) override
    {
        if (object)
            static_cast<qlr::Entity*>(object)->Serialize(static_cast<qlr::SerializeInputAdapter*>(this));
    }
    // Creates and restores every entity, then keeps only the hierarchy links
    // both ends agree on, as a loader of a whole save does.
    bool ReadAll()
    {
        const bool ok = CreateAllObjects() && RestoreAllObjects();
        qlr::Entity::CheckLoadedHierarchy(created.data(), static_cast<qlr::uint>(created.size()));
        return ok;
    }
    std::vector<qlr::Entity*> created;

private:
    qlr::Class* m_pClass;
};

} // namespace qlr_test
