// What the unit randomizer asks of the game: the spawners that build the
// units it chooses (a slot building prepares a unit and builds it over time,
// a spawn point spawns one at once), the unit it was given (its kind,
// defence, equipment, items, skill and owner), the island defence's squad
// that a unit joins, and the campaign's unit skill. The game implements it;
// Get answers the one chosen for the process, or the one a test installed.
#pragma once

namespace qlr {
class Instance;
}

namespace game {

class GameEntity;

class UnitRandomizerServices {
public:
    // What a unit is for the choice of its equipment and armour.
    enum class UnitKind { Other, Rizir, Roridu };

    virtual ~UnitRandomizerServices() = default;

    static UnitRandomizerServices& Get();
    static void Install(UnitRandomizerServices* services);
    static void Choose(UnitRandomizerServices* services);

    // The spawner's production takes the unit type (its ready flag set and
    // its refresh run); it tells the randomizer when the unit is built.
    // False when the entity builds no units.
    virtual bool PrepareUnit(GameEntity* spawner, int unitType) = 0;
    // A unit of the type spawned from the spawner at once; null when none
    // is.
    virtual GameEntity* SpawnUnit(GameEntity* spawner, int unitType) = 0;

    virtual UnitKind GetUnitKind(GameEntity* unit) = 0;
    // The unit's defence value (that of its armour; 0 without one).
    virtual float GetDefense(GameEntity* unit) = 0;
    // The unit takes the item of the identifier onto its mounts.
    virtual void EquipItem(GameEntity* unit, int item) = 0;
    virtual void EnableItems(GameEntity* unit) = 0;
    virtual void SetSkill(GameEntity* unit, float skill) = 0;
    // The unit's owner becomes the owner of the game's current island.
    virtual void GiveToIslandOwner(GameEntity* unit) = 0;
    // The unit joins the squad (none: nothing happens).
    virtual void JoinSquad(qlr::Instance* squad, GameEntity* unit) = 0;

    // The campaign's "GetUnitSkill" and "GetUnitSkillRange" (0 without a
    // campaign).
    virtual float GetUnitSkill() = 0;
    virtual float GetUnitSkillRange() = 0;
};

} // namespace game
