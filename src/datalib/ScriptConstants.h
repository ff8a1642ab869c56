// The record names that the game publishes to its scripts at start-up: the
// Name of every row of twelve tables becomes a global integer script
// variable holding the row's ID. The names come from data, so each is
// checked first: only an identifier (a letter or '_', then letters, digits
// and '_') may define a script symbol; any other name is logged and skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datalib/generated/TemplateLists.h"

struct ScriptConstant {
    std::string Name;
    int32_t Value;
    const char* Table;
};

// True for a letter or '_' followed by letters, digits and '_' (ASCII).
bool IsScriptIdentifier(const std::string& name);

// The constants in table order (Item, EntityStyle, BuildingType,
// BuildingUniPost, MountPoint, RepairZone, IslandType, IslandClimate,
// Mission, Shake, CameraZoom, ProjectileType), each table's rows in read
// order with its dummy row last. A name met again keeps its first value;
// a list that was not made is passed over.
std::vector<ScriptConstant> CollectScriptConstants(const TemplateListSet& lists);
