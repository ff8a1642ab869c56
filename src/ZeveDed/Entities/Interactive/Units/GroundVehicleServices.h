// What ground vehicles ask of the game's effects and player parts: particle
// effects (free dust and splash effects placed in the world, the burn effect
// carried by the vehicle), the radio queue, the owning player's drive input
// and mouse deltas, the action camera's zoom and water speed effect, the
// owner's exterior camera and linked pairs, the island's climate, the
// command centre and the AI's aim difficulty. The real parts implement it; Get answers the
// one chosen for the process.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class Material;
class PhysicsController;
} // namespace qlr

struct CComponentTemplate;

namespace game {

class GameEntity;

class GroundVehicleServices {
public:
    // The owning player's drive input: the three throttle inputs, the
    // direct steering value and the two other steering inputs, the two
    // afterburner buttons.
    struct DriveInput {
        float throttle[3] = {0.0f, 0.0f, 0.0f};
        float steeringDirect = 0.0f;
        float steering[2] = {0.0f, 0.0f};
        bool afterburner[2] = {false, false};
    };

    virtual ~GroundVehicleServices() = default;

    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static GroundVehicleServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(GroundVehicleServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(GroundVehicleServices* services);

    // A particle effect of that particle row at a point, turned to the
    // angles (elevation, heading, roll); not anyone's child. Null when none
    // could be made.
    virtual qlr::Entity* StartParticle(int particle, const qlr::Vector3& position, const qlr::Vector3& angles) = 0;
    // Stops the effect with the flags; it ends itself afterwards and is
    // not touched again by the caller.
    virtual void StopParticle(qlr::Entity* effect, unsigned flags) = 0;
    // The effect's step of the frame.
    virtual void AdvanceParticle(qlr::Entity* effect) = 0;
    // The burn effect: a child of the vehicle in slot 0 playing the
    // particle, with the set's "burn" shader (none: silent) started at the
    // value; its removal from the vehicle (stopped, sound ended); its
    // deletion when the vehicle goes.
    virtual qlr::Entity* StartBurnEffect(GameEntity* vehicle, int particle, const char* burnShader, float start) = 0;
    virtual void StopBurnEffect(GameEntity* vehicle, qlr::Entity* effect) = 0;
    virtual void DeleteEffect(qlr::Entity* effect) = 0;

    // The game's radio queues a message.
    virtual void QueueRadio(int message) = 0;
    // The drive input of the unit's owning player; false without one.
    virtual bool GetDriveInput(GameEntity* unit, DriveInput& input) = 0;
    // The player controller's mouse deltas, taken and cleared.
    virtual void TakeMouseDeltas(float& dx, float& dy) = 0;
    // The action camera's zoom (0 without one) and its water speed effect.
    virtual float GetCameraZoom() = 0;
    virtual void SetCameraWaterSpeed(float share) = 0;
    // The HUD's target display: the view heading and pitch (degrees) and
    // the speed (km/h) of the player's unit.
    virtual void SetHUDTarget(float heading, float pitch, float speed) = 0;
    // The server's network host refreshes the unit's network object.
    virtual void UpdateNetObject(GameEntity* unit, short id) = 0;
    // The owner's exterior-camera flag, keyed by the owner's serial
    // (UnitOwner::GetOwnerSerial; false for 0, no owner).
    virtual bool GetExteriorCamera(unsigned owner) = 0;
    virtual void SetExteriorCamera(unsigned owner, bool on) = 0;

    // The current island's climate kind (0 without an island).
    virtual int GetCurrentClimateKind() = 0;
    // The game's command centre (null: none) and whether a building stands
    // (its state 2).
    virtual GameEntity* GetCommandCenter() = 0;
    virtual bool IsStanding(GameEntity* building) = 0;
    // The difficulty factor of the AI's aim error for the local player's
    // units or for all others.
    virtual float GetAimDifficulty(bool localPlayer) = 0;
    // The game's AI reaction constant, and its register of AI units.
    virtual float GetAIReactionConstant() = 0;
    virtual void RegisterAIUnit(GameEntity* unit) = 0;
    // The owner player keeps (or drops) the pair of a unit and its linked
    // object.
    virtual void RegisterLinkedPair(GameEntity* unit, GameEntity* object) = 0;
    virtual void DropLinkedPair(GameEntity* unit) = 0;
    // The entity nearest to the unit within the radius, as its owner player
    // finds it (null: none).
    virtual GameEntity* FindNearestEntity(GameEntity* unit, float radius) = 0;

    // ---- buildings and docking
    // The first building of the game's list whose point test accepts the
    // point with the flag (null: none).
    virtual GameEntity* FindBuildingAt(const qlr::Vector3& point, bool flag) = 0;
    // The building's capture test with the unit and the item of that
    // template from its cargo.
    virtual bool CaptureWithItem(GameEntity* building, GameEntity* unit, int itemTemplateId) = 0;
    // Whether the building is a command centre, whether one of a command
    // centre's three hack permission tests passes for the unit, and the
    // point a building is hacked at.
    virtual bool IsCommandCenter(GameEntity* building) = 0;
    virtual bool MayHackCommandCenter(GameEntity* centre, GameEntity* unit) = 0;
    virtual qlr::Vector3 GetHackPoint(GameEntity* building) = 0;
    // The owner entity's request that docks the unit at once.
    virtual void RequestDock(GameEntity* owner, GameEntity* unit) = 0;

    // ---- pieces, tracks and wakes
    // A wheel entity of the unit (a component with the model, owned by the
    // unit, its child in the slot; null when none could be made) and its
    // end.
    virtual qlr::Entity* CreateWheel(GameEntity* owner, const CComponentTemplate* model, unsigned slot) = 0;
    virtual void DestroyWheel(qlr::Entity* wheel) = 0;
    // The tyre track material of a surface code (null: the surface keeps
    // no tracks).
    virtual qlr::Material* GetTrackMaterial(int surface) = 0;
    // A water decal definition of the game world: its two sizes, the
    // lifetime value and its material.
    struct WaterDecalDefinition {
        float size[2] = {0.0f, 0.0f};
        float lifetime = 0.0f;
        qlr::Material* material = nullptr;
    };
    // The definition registered under the id (null: none).
    virtual const WaterDecalDefinition* GetWaterDecal(int id) = 0;
};

} // namespace game
