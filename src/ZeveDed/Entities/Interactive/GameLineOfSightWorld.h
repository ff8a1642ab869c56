// The world as the units' line-of-sight testers trace through it: the
// world of the AI's line trace, with no start node; a trace between two AI
// objects meets no entity of either unit's attachment tree (the same root
// entity), nor one the second unit's traces ignore (its collision
// exceptions). Each unit class has one tester over it, made the first time
// the class asks and kept for the run, whose limit is the game's
// visibility limit (constant 11405, read when the first tester is made).
#pragma once

#include "AILib/LineOfSightWorld.h"

namespace tideai {
class LineOfSightTester;
} // namespace tideai

namespace game {

class GameLineOfSightWorld : public tideai::LineOfSightWorld {
public:
    // The unit classes that keep a tester of their own.
    enum class UnitClass { Turret, Roridu, Drone, Rizir, Character, Building, Carrier, Count };
    // The game's visibility limit when the constants table has none.
    static constexpr float kDefaultLimit = 1.0f;

    static GameLineOfSightWorld& Get();
    static tideai::LineOfSightTester& TesterFor(UnitClass unitClass);

    // The world's line trace; false (no line) without a world AI or world.
    bool TraceLine(const qlr::Vector3& from, const qlr::Vector3& to, std::uint32_t flags,
                   qlr::EntityTraceFilter* filter, float* value, std::uint32_t option) override;
    bool AcceptEntity(qlr::Entity* entity, const Object* first, const Object* second) override;
};

} // namespace game
