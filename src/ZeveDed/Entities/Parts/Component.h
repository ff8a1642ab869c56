// The plain part: a plate, a crate, a wreck piece, an entity world's piece
// of a unit or building. It needs a Component row, owns itself (takes its
// hurts unless another owner is set), reads its physics from its source and
// stays put (neither animated nor moving) unless its body is dynamic.
#pragma once

#include "ZeveDed/Entities/Parts/CPart.h"

namespace game {

class Component : public CPart {
public:
    // The night-light bit of the part flags.
    static constexpr std::uint32_t NIGHT_LIGHT = 0x10000;

    Component(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitParentFromSource(const qlr::EntitySource* source) override;
    bool RequiresComponent() override { return true; }
};

} // namespace game
