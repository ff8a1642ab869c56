#include "materials/qlr_skinmaterials.h"

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "resources/qlr_vobject.h"

namespace qlr {

bool CreateSkinMaterials(VObjectSkin& skin, CStr objectName)
{
    skin.ReleaseMaterials();
    MaterialSystem* system = GetMaterialSystem();
    const VObjectSkinDef& def = skin.GetDef();
    bool failed = false;
    for (uint i = 0; i < def.GetNumMaterials(); ++i) {
        const char* name = def.GetMaterialName(i);
        Material* material = system && name ? system->FindMaterialClone(name, def.GetMaterialFlags(i)) : nullptr;
        if (!material) {
            LogSeamF(4, "Object %s cannot create material %s", objectName.cstr() ? objectName.cstr() : "",
                     name ? name : "");
            failed = true;
        }
        if (skin.GetMaterials().Insert(material) < 0) {
            LogSeamF(4, "Object %s: no memory for its materials", objectName.cstr() ? objectName.cstr() : "");
            if (material)
                material->Release();
            failed = true;
        }
    }
    if (failed)
        skin.ReleaseMaterials();
    return !failed;
}

} // namespace qlr
