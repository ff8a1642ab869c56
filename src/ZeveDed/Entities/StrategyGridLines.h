// A grid of lines the strategic map lays over its grid entity: rows and
// columns of lines across an extent centred on the entity, drawn with a
// material, with every cell optionally divided into finer lines. The
// strategy layer implements it; the game's set-up chooses the maker.
#pragma once

#include <memory>

namespace qlr {
class Entity;
}

namespace game {

class StrategyGridLines {
public:
    using Maker = std::unique_ptr<StrategyGridLines> (*)(const char* material, unsigned rows, unsigned columns,
                                                         unsigned subdivisions);

    virtual ~StrategyGridLines() = default;

    // The extent along x and y; the entity (may be null) hears that its
    // visual changed when the lines are laid anew.
    virtual void SetSize(qlr::Entity* entity, float sizeX, float sizeY) = 0;

    // The game's set-up (ChooseGameParts).
    static void ChooseMaker(Maker maker);
    // A new grid; null while no maker is chosen.
    static std::unique_ptr<StrategyGridLines> Make(const char* material, unsigned rows, unsigned columns,
                                                   unsigned subdivisions);
};

} // namespace game
