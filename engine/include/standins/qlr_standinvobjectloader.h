// Stand-in: the resource loader that creates StandInVObject resources of
// one kind (the "ptc" and "spr" loaders, and those tests register for other
// extensions).
#pragma once

#include "standins/qlr_vobjectstandin.h"

namespace qlr {

// Creates stand-ins of one kind.
class QLR_API StandInVObjectLoader : public ResourceLoader {
public:
    StandInVObjectLoader(const char* typeName, uint typeId) : m_pTypeName(typeName), m_iTypeId(typeId) {}
    VObjectResource* CreateResource() override { return new StandInVObject(m_pTypeName, m_iTypeId); }

private:
    const char* m_pTypeName;
    uint m_iTypeId;
};

} // namespace qlr
