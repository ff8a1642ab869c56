// A group marker placed in the world: visible, at its coordinates, with
// nothing of its own beyond the root.
#pragma once

#include "ZeveDed/Entities/GameEntity.h"

namespace game {

class FuncGroup : public GameEntity {
public:
    FuncGroup(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source) {}

    // The event mask EV_INIT, the origin from "coords", shown, updated;
    // no parent link.
    void InitFromSource(const qlr::EntitySource* source) override;
};

} // namespace game
