#include "ZeveDed/Impacts/SurfaceTable.h"

namespace {

struct MaterialKind {
    int materialId;
    int kind;
};

constexpr MaterialKind kMaterialKinds[] = {
    {2, 1},  {3, 2},  {4, 3},  {5, 4},  {9, 5},  {6, 6},     {12, 7},    {7, 8},     {8, 9},
    {11, 10}, {10, 11}, {13, 12}, {14, 13}, {15, 14}, {3616, 15}, {11917, 16}, {11918, 17},
};

constexpr const char* kSurfaceKindNames[SurfaceTable::KIND_COUNT] = {
    "default", "metal", "iron",  "glass", "plastic", "liquid", "slime", "beton", "rubber",
    "flesh",   "stone", "gravel", "sand",  "grass",   "wood",   "snow",  "lava",  "forcefield",
};

} // namespace

int SurfaceTable::KindOfMaterial(int materialId)
{
    for (const MaterialKind& entry : kMaterialKinds) {
        if (entry.materialId == materialId)
            return entry.kind;
    }
    return DEFAULT_KIND;
}

const char* SurfaceTable::KindName(int kind)
{
    return kind >= 0 && kind < KIND_COUNT ? kSurfaceKindNames[kind] : nullptr;
}
