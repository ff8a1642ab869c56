// A positioned marker of the island AI's entity set, which island tactics
// name in their bindings: it stands at its authored coordinates and keeps
// no data of its own.
#pragma once

#include "ZeveDed/Entities/WayPointBase.h"

namespace game {

class IslandTacticBinding : public WayPointBase {
public:
    IslandTacticBinding(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;

private:
    void ReadBindingKeys(const qlr::EntitySource* source);
};

} // namespace game
