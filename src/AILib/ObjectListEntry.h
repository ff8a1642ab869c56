// An AI object in a cell's object list, kept in the order of the objects'
// serials (so that a list walks the same way in every run).
#pragma once

#include <cstdint>

class Object;

struct ObjectListEntry {
    std::uint32_t serial = 0;
    Object* object = nullptr;

    bool operator<(const ObjectListEntry& other) const { return serial < other.serial; }
    bool operator==(const ObjectListEntry& other) const { return serial == other.serial; }
};
