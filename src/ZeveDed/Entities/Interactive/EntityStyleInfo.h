// A resolved row of the EntityStyle template: the hit points scaled by the
// difficulty constants, fuel, weight, telemetry, the controllable flag and
// title, and the rows the interactive entity reads beside it (its Entity,
// ExquisiteDef, model and AfterBurner rows). Made once per row and shared.
#pragma once

#include <string>

struct CAfterBurnerTemplate;
struct CComponentTemplate;
struct CEntityStyleTemplate;
struct CEntityTemplate;
struct CExquisiteDefTemplate;

namespace game {

struct EntityStyleInfo {
    // The constants that scale "BaseHP" and "PlayerHP".
    static constexpr int BaseHPConstant = 4369;
    static constexpr int PlayerHPConstant = 4368;

    // From the row, with the game's constants as they are now.
    explicit EntityStyleInfo(const CEntityStyleTemplate& row);

    float maxHealthBase = 0.0f;
    float maxHealthPlayer = 0.0f;
    float baseFuel = 0.0f;
    float playerFuel = 0.0f;
    float weight = 0.0f;
    float telemetry = 0.0f;
    int id = -1;
    bool controllable = false;
    std::string title;
    const CEntityStyleTemplate* row = nullptr;
    const CEntityTemplate* entity = nullptr;
    const CExquisiteDefTemplate* exquisiteDef = nullptr;
    const CComponentTemplate* model = nullptr;
    const CAfterBurnerTemplate* afterBurner = nullptr;
};

} // namespace game
