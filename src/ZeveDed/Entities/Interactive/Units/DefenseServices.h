// What the fixed defences and the supply ship ask of the game beyond the
// units' services: the owner of the game's command centre, whether the game
// itself is handing an owner over, the difficulty factor of aim errors, the
// AI's reaction constant and naval value, the AI manager's movement-tuning
// registration and AI-unit registration, the player controller's view
// target, the heads-up display's target angles, the owner's mouse input,
// the network object refresh, and the campaign's choice of an island
// defence's style. The game implements it; Get answers the one chosen for
// the process.
#pragma once

namespace qlr {
class Instance;
}

namespace game {

class GameEntity;
class UnitOwner;

class DefenseServices {
public:
    virtual ~DefenseServices() = default;

    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static DefenseServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(DefenseServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(DefenseServices* services);

    // The script object of the command centre's owner; null when the game
    // has no command centre.
    virtual qlr::Instance* GetCommandCenterOwner() = 0;
    // The game is handing an owner over itself (its owner-transfer flag).
    virtual bool IsTransferringOwner() = 0;
    // The campaign's "OnIslandDefenseSpawn"(type, level, skill): false
    // without a campaign object or method. style takes the answer, skill
    // the value the method left in its third parameter.
    virtual bool AskIslandDefenseSpawn(int type, int level, float& skill, int& style) = 0;
    // The aim error's factor for the local player's units or for others.
    virtual float GetDifficultyFactor(bool localPlayer) = 0;
    virtual float GetAIReactionConstant() = 0;
    virtual float GetNavalAIValue() = 0;
    // Registers a movement-tuning record (flags, agent kind, range, the
    // naval value) and answers the agent kind the AI manager gives it.
    virtual int RegisterMovementTuning(unsigned flags, int agentKind, float range, float navalValue) = 0;
    // The game lists the unit with its AI units.
    virtual void RegisterAIUnit(GameEntity* unit) = 0;
    // The player controller follows the unit with the view of that kind.
    virtual void SetViewTarget(GameEntity* unit, int kind) = 0;
    // The heads-up display's target: view heading and pitch, speed.
    virtual void SetHUDTarget(float heading, float pitch, float speed) = 0;
    // The owner's mouse deltas since the last call (cleared); false
    // without an input record.
    virtual bool TakeMouseDeltas(UnitOwner* owner, float& dx, float& dy) = 0;
    // The unit's network object is refreshed on the host.
    virtual void UpdateNetObject(GameEntity* unit, short id) = 0;
};

} // namespace game
