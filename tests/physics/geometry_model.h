// A visual object that carries its own collision geometry, for bodies made
// from the geometry of an entity's visual object.
#pragma once
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"

namespace qlr_test {

class GeometryModel : public qlr::VObject {
public:
    GeometryModel(const char* name, qlr::ObjectGeometry* own) : m_pOwn(own) { SetName(name); }
    void* GetGeometry() override { return m_pOwn; }

private:
    qlr::ObjectGeometry* m_pOwn;
};

} // namespace qlr_test
