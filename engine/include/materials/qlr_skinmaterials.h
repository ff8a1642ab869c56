// The materials of a visual object's skin, made by the material system: one
// clone per entry of the skin's definition, with the entry's creation flags.
#pragma once
#include "common/qlr_strings.h"

namespace qlr {

class VObjectSkin;

// Fills an empty skin with one material per entry from the current
// material system (a clone for the entry's flags); false, with no
// materials, when one cannot be made, each failure logged with the
// object's name.
QLR_API bool CreateSkinMaterials(VObjectSkin& skin, CStr objectName);

} // namespace qlr
