// What the game needs to spawn an entity of one EntityStyle row, resolved
// once at start-up: the two hit-point values scaled by the difficulty
// constants, the fuel, weight and telemetry range, the ids and flag the
// spawner reads, the name of the script class of the style's entities, and
// the rows the style links to (a link to a list's dummy row is kept as
// null where the spawner tells "none" from a row).
#pragma once

#include <cstdint>

struct CAfterBurnerTemplate;
struct CCharactersTemplate;
struct CCollisionTemplate;
struct CComponentTemplate;
struct CEntityStyleTemplate;
struct CEntityTemplate;
struct CExquisiteDefTemplate;
struct CExquisiteObjectTemplate;

namespace game {

struct EntityStyleInfo;

struct EntityStyleRecord {
    // A record of no row: every value its default.
    EntityStyleRecord() = default;
    // From the style's resolved row (its scaled hit points and copied
    // values) and the rows it links to.
    explicit EntityStyleRecord(const EntityStyleInfo& style);

    // "BaseHP" times constant 4369, "PlayerHP" times constant 4368.
    float maxHealthBase = 1.0f;
    float maxHealthPlayer = 1.0f;
    float baseFuel = 0.0f;
    float playerFuel = 0.0f;
    float weight = 100.0f;
    // "Telemetry" times 32 (world units).
    float telemetryRange = 320.0f;
    // No column fills it.
    float spareRange = 200.0f;
    int id = -1;
    // The id of the style's Entity row.
    int entityId = -1;
    std::uint8_t controllable = 0;
    // The ids of the style's Vehicle and Building rows.
    int vehicleId = -1;
    int buildingId = -1;
    // "EntityWorld": the script class the spawner makes the entity of; null
    // for none.
    const char* scriptClass = nullptr;
    const CEntityStyleTemplate* style = nullptr;
    const CEntityTemplate* entity = nullptr;
    // Null for the dummy rows; the three objects of the ExquisiteDef are
    // null when it is.
    const CComponentTemplate* model = nullptr;
    const CExquisiteDefTemplate* exquisiteDef = nullptr;
    const CExquisiteObjectTemplate* exquisiteBase = nullptr;
    const CExquisiteObjectTemplate* exquisiteDestroyed = nullptr;
    const CExquisiteObjectTemplate* exquisiteCarrier = nullptr;
    const CAfterBurnerTemplate* afterBurner = nullptr;
    const CCollisionTemplate* collision = nullptr;
    const CCharactersTemplate* character = nullptr;
};

} // namespace game
