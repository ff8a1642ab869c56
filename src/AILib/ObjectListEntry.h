// An AI object in a cell's object list, kept in the order of the objects'
// serials (so that a list walks the same way in every run), with the ground
// rectangle of the box it was filed with (a box test needs no visit to the
// object).
#pragma once

#include <cstdint>

class Object;

struct ObjectListEntry {
    std::uint32_t serial = 0;
    Object* object = nullptr;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;

    bool operator<(const ObjectListEntry& other) const { return serial < other.serial; }
    bool operator==(const ObjectListEntry& other) const { return serial == other.serial; }
};
