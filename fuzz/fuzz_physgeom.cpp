// Reads arbitrary bytes as a model's collision data: the first byte picks
// how many names of a fixed table the model has (materials among them), the
// rest is the "COLL" body. A refused body registers and keeps nothing; a
// read one has a shape for every element, fills its definitions, and
// unregisters itself with its last reference.
#include <cstddef>
#include <cstdint>

#include "core/qlr_logseam.h"
#include "fuzz_models_common.h"
#include "physics/qlr_bulletmanager.h"

using namespace qlr;

namespace {

void Quiet(int, const char*, void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_models::Setup("fuzz_physgeom");
    SetLogSeamSink(Quiet, nullptr);
    if (size < 1 || size > (1u << 16))
        return 0;
    static const char* const kNames[] = {"hull", "metal", "wood", "part", "ghost", "wheel", "glass", nullptr};
    const char* names[8] = {};
    const uint count = data[0] % 8;
    for (uint i = 0; i < count; ++i)
        names[i] = kNames[i];
    // One manager for every input: a geometry leaves it as it found it.
    static BulletManager* manager = [] {
        auto* m = new BulletManager();
        const char kMaterials[] = "<meq>\n<rbmaterial name=\"metal\" type=\"metal\" />\n"
                                  "<rbmaterial name=\"wood\" type=\"wood\" />\n</meq>\n";
        m->LoadMaterialsText("m.xml", kMaterials, sizeof kMaterials - 1);
        return m;
    }();
    ObjectGeometry* geometry = manager->LoadGeometryData(CStr("models/fuzz.xob"), data + 1,
                                                         static_cast<uint>(size - 1), names, Vector3(0, 0, 0));
    if (!geometry) {
        if (manager->GetNumGeometries() != 0)
            __builtin_trap();
    } else {
        auto* bullet = static_cast<BulletObjectGeometry*>(geometry);
        const uint n = bullet->GetNumElements();
        for (uint i = 0; i < n; ++i) {
            const BulletGeomElement& e = bullet->GetElement(i);
            if (!e.shape || e.kind < BEK_CONVEXHULL || e.kind > BEK_CYLINDER || e.flags > 0xFE)
                __builtin_trap();
            btVector3 lo, hi;
            btTransform identity;
            identity.setIdentity();
            e.shape->getAabb(identity, lo, hi);
        }
        PhysicsGeomDef defs[16];
        bullet->FillGeomDefs(defs, n < 16 ? n : 16);
        if (manager->GetNumGeometries() != 1 || manager->GetGeometry(CStr("MODELS/FUZZ.XOB"), nullptr) != geometry)
            __builtin_trap();
        geometry->Release();
        geometry->Release();
        if (manager->GetNumGeometries() != 0)
            __builtin_trap();
    }
    return 0;
}
