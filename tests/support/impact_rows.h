// Rows of the impact manager's tables for the template cache of
// template_rows.h: materials, the surfaces of an Impact row, projectiles,
// weapons and their barrels. A reference the builder leaves out is -1
// (none), not the 0 of the cache's other columns; texts the tables read
// are empty unless given.
#pragma once

#include <initializer_list>
#include <map>
#include <string>

#include "support/template_rows.h"

namespace impact_rows {

// The rows of each table, and the texts in place of the cache's "row".
struct ImpactTables {
    std::map<std::string, Rows> tables;
    Texts texts;

    Rows& operator[](const std::string& table) { return tables[table]; }
};

// Bare rows (no column named) of a table.
inline void AddIds(ImpactTables& set, const std::string& table, std::initializer_list<int> ids)
{
    for (int id : ids)
        set[table][id];
}

// An ImpactSurface row of an Impact row on a Material row; the other
// columns as given.
inline Columns Surface(int impact, int material, int particle = -1, int decal = -1, Columns more = {})
{
    Columns columns = {{"Impact", float(impact)}, {"Material", float(material)},
                       {"Particle", float(particle)}, {"Decal", float(decal)}};
    columns.insert(more.begin(), more.end());
    return columns;
}

// A Projectile row with no Impact, falloff, shake, distortion, sound set,
// trace or type unless the columns name them.
inline Columns Projectile(Columns more = {})
{
    Columns columns = {{"Impact", -1.0f},  {"ImpactDamage", -1.0f}, {"ImpactPhysics", -1.0f},
                       {"Shake", -1.0f},   {"Distort", -1.0f},      {"SoundSet", -1.0f},
                       {"Trace", -1.0f},   {"Type", -1.0f},         {"Light", -1.0f},
                       {"Object", -1.0f}};
    for (const auto& [column, value] : more)
        columns[column] = value;
    return columns;
}

// A Weapon row with no animation, effects or shell unless named, and
// empty bone names.
inline Columns Weapon(ImpactTables& set, int id, Columns more = {})
{
    Columns columns = {{"Animation", -1.0f}, {"BurstEffect", -1.0f}, {"Flash", -1.0f},
                       {"DroppedShell", -1.0f}, {"Object", -1.0f}};
    for (const auto& [column, value] : more)
        columns[column] = value;
    set.texts["Weapon"][id] = {{"Bone", ""}, {"ParentBone", ""}};
    return columns;
}

// A WeaponBarrel row of a weapon at an Order, with empty bone names.
inline Columns Barrel(ImpactTables& set, int id, int weapon, int order, Columns more = {})
{
    Columns columns = {{"Weapon", float(weapon)}, {"Order", float(order)}};
    for (const auto& [column, value] : more)
        columns[column] = value;
    set.texts["WeaponBarrel"][id] = {{"BoneAnim", ""}, {"BoneBarrel", ""}};
    return columns;
}

// A Perish row with no debris, particles, water decal or falloffs unless
// the columns name them.
inline Columns Perish(Columns more = {})
{
    Columns columns = {{"DebrisType", -1.0f}, {"PExplode", -1.0f},     {"PExpire", -1.0f},
                       {"PFire", -1.0f},      {"PWater", -1.0f},       {"WDecal", -1.0f},
                       {"ImpactDamage", -1.0f}, {"ImpactPhysics", -1.0f}};
    for (const auto& [column, value] : more)
        columns[column] = value;
    return columns;
}

// The dummy rows' texts that the tables read, empty: no sound set is
// loaded for the dummy SoundSet row, no bone named by the dummy rows.
inline void EmptyDummyTexts(ImpactTables& set)
{
    set.texts["SoundSet"][-1] = {{"SetName", ""}};
    set.texts["Weapon"][-1] = {{"Bone", ""}, {"ParentBone", ""}};
    set.texts["WeaponBarrel"][-1] = {{"BoneAnim", ""}, {"BoneBarrel", ""}};
}

} // namespace impact_rows
