// The root of the map points: an invisible game entity placed in an entity
// file to mark a position. It takes its origin from "coords", never links an
// entity-file parent, and offers its descendants the readers of their keys,
// which bring bad values into range with one warning each.
#pragma once

#include "ZeveDed/Entities/GameEntity.h"

namespace game {

class NullObject : public GameEntity {
public:
    // Coordinates beyond this distance from the world's origin are clamped.
    static constexpr float CoordLimit = 1048576.0f;

    NullObject(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;

protected:
    // Event mask EV_INIT; with a source, the origin from "coords".
    void ReadNullObjectKeys(const qlr::EntitySource* source);
    // "coords" (zero by default) with every component finite and within
    // CoordLimit; a value brought into range is logged once.
    qlr::Vector3 ReadCoords(const qlr::EntitySource* source) const;
    // The integer key in [low, high]; a value outside is logged once and
    // clamped.
    int ReadClampedInt(const qlr::EntitySource* source, const char* key, int def, int low, int high) const;
    // The float key, finite and within [low, high]; a value outside is
    // logged once and clamped (a value that is not a number takes def).
    float ReadClampedFloat(const qlr::EntitySource* source, const char* key, float def, float low,
                           float high) const;
    // The angles from "angle", "angle2" and "angle3" as the game entity
    // reads them.
    void ReadAngles(const qlr::EntitySource* source);
};

} // namespace game
