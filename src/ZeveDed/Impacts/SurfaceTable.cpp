#include "ZeveDed/Impacts/SurfaceTable.h"

#include "ZeveDed/Core/ItemKindToSlot.h"

namespace {

constexpr const char* kSurfaceKindNames[SurfaceTable::KIND_COUNT] = {
    "default", "metal", "iron",  "glass", "plastic", "liquid", "slime", "beton", "rubber",
    "flesh",   "stone", "gravel", "sand",  "grass",   "wood",   "snow",  "lava",  "forcefield",
};

} // namespace

int SurfaceTable::KindOfMaterial(int materialId)
{
    return ItemKindToSlot(materialId);
}

const char* SurfaceTable::KindName(int kind)
{
    return kind >= 0 && kind < KIND_COUNT ? kSurfaceKindNames[kind] : nullptr;
}
