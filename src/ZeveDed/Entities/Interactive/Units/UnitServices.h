// What units ask of the game's parts beyond the interactive entity's
// session: the radio and the heads-up display, the impact manager's
// effects, the action camera (the shake list it advances, its shake state,
// free-look offsets and death view), the strategic map (shown or not, its
// coordinates and zoom, the plan-path view setting and the action shown for
// a unit), the game's target pick along an aim, the environment manager's
// armour notice, the effect settings of the preloaded models and the
// particles a unit plays on its bones. The real parts implement it; Get
// answers the one chosen for the process.
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/BoneEffectSetting.h"
#include "ZeveDed/Entities/Interactive/Units/ShakeEntry.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {
class VObject;
}

namespace game {

class GameEntity;
class UnitOwner;

class UnitServices {
public:
    virtual ~UnitServices() = default;

    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static UnitServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(UnitServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(UnitServices* services);

    // The radio says a message with the speaker of a storage slot.
    virtual void SayRadio(int message, int slot) = 0;
    // The heads-up display: a message by id (-1 clears), the weapon row
    // shown for the current item (-1 none), the unit it shows (null drops
    // it), the unit-lost screen.
    virtual void ShowHUDMessage(int id) = 0;
    virtual void ShowHUDItem(int weaponId) = 0;
    virtual void SetHUDUnit(GameEntity* unit) = 0;
    virtual void ShowUnitLost() = 0;

    // The impact manager: a landing's particle and decal rows at a ground
    // point (0: none), a contact particle at a point, and the destruction
    // effect of a unit (with death sounds; the character death effect for
    // a ragdoll).
    virtual void PlayImpactEffect(int particle, int decal, const qlr::Vector3& point) = 0;
    virtual void MakeDestructionEffect(GameEntity* unit, bool deathSounds, bool ragdoll) = 0;

    // The action camera: takes the unit's shake list for this frame (it
    // advances the entries and clears those that have run out), resets its
    // shake state, and answers its free-look offsets (false without a
    // camera).
    virtual void TakeShakes(const std::vector<ShakeEntry*>& shakes, bool playerControlled) = 0;
    virtual void ResetShakeState() = 0;
    virtual bool GetFreeLookOffsets(float& heading, float& pitch) = 0;
    // The controlled camera turns to its death view of the unit.
    virtual void ShowDeathView(GameEntity* unit) = 0;

    // The strategic map: whether it is shown, a world point on the map and
    // back, the strategy camera's zoom over its base zoom, whether its view
    // setting shows plan paths, and the action shown for a unit.
    virtual bool IsMapShown() = 0;
    virtual qlr::Vector3 ActionToStrategy(const qlr::Vector3& world) = 0;
    virtual qlr::Vector3 StrategyToAction(const qlr::Vector3& map) = 0;
    virtual float GetMapZoomRatio() = 0;
    virtual bool ShowsPlanPaths() = 0;
    virtual void ShowPlanAction(GameEntity* unit, const UnitAction* action) = 0;

    // The nearest entity within 10 degrees of the aim; null without one.
    virtual GameEntity* PickTarget(const qlr::Matrix43& aim, GameEntity* self) = 0;

    // The environment manager hears that the unit's armour changed, for the
    // side it reports (null: none).
    virtual void ReportArmourChange(GameEntity* unit, UnitOwner* side) = 0;

    // The preloaded resources: the first effect setting of a visual object
    // (false when the object has none).
    virtual bool GetFirstEffectSetting(const qlr::VObject* object, BoneEffectSetting& setting) = 0;
    // The effect setting kept under a preload entry's key at the index
    // within that entry (false when there is none).
    virtual bool FindEffectSetting(std::uint32_t key, std::uint32_t index, BoneEffectSetting& setting) = 0;
};

} // namespace game
