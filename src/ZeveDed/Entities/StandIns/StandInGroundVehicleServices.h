// The ground vehicles' services until the particle effects, radio, player
// input and action camera take them: effects are plain entities made outside
// any world, owned here and noted with what was asked of them; the radio
// queue, the camera's water speed and the burn sounds are noted in order;
// the drive input, mouse deltas, camera zoom, exterior cameras, climate,
// command centre, aim difficulty and linked pairs are the
// fields below.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/GroundVehicleServices.h"
#include "ZeveDed/Shell/TrackMaterialTable.h"
#include "world/qlr_entity.h"

namespace game {

class StandInGroundVehicleServices : public GroundVehicleServices {
public:
    struct Effect {
        std::unique_ptr<qlr::Entity> entity;
        int particle = -1;
        // The vehicle that carries a burn effect (null for a free one).
        GameEntity* parent = nullptr;
        std::string burnShader;
        float start = 0.0f;
        unsigned stopFlags = 0;
        bool stopped = false;
        bool deleted = false;
        int advances = 0;
    };

    StandInGroundVehicleServices() = default;
    ~StandInGroundVehicleServices() override;
    StandInGroundVehicleServices(const StandInGroundVehicleServices&) = delete;
    StandInGroundVehicleServices& operator=(const StandInGroundVehicleServices&) = delete;

    qlr::Entity* StartParticle(int particle, const qlr::Vector3& position, const qlr::Vector3& angles) override;
    void StopParticle(qlr::Entity* effect, unsigned flags) override;
    void AdvanceParticle(qlr::Entity* effect) override;
    qlr::Entity* StartBurnEffect(GameEntity* vehicle, int particle, const char* burnShader, float start) override;
    void StopBurnEffect(GameEntity* vehicle, qlr::Entity* effect) override;
    void DeleteEffect(qlr::Entity* effect) override;
    void QueueRadio(int message) override { radio.push_back(message); }
    bool GetDriveInput(GameEntity*, DriveInput& out) override
    {
        out = input;
        return hasInput;
    }
    void TakeMouseDeltas(float& dx, float& dy) override
    {
        dx = mouseDx;
        dy = mouseDy;
        mouseDx = mouseDy = 0.0f;
    }
    float GetCameraZoom() override { return zoom; }
    void SetCameraWaterSpeed(float share) override { waterSpeeds.push_back(share); }
    void SetHUDTarget(float heading, float pitch, float speed) override
    {
        hudTargets.push_back({heading, pitch, speed});
    }
    void UpdateNetObject(GameEntity* unit, short id) override { netUpdates.push_back({unit, id}); }
    bool GetExteriorCamera(unsigned owner) override { return owner && exterior[owner]; }
    void SetExteriorCamera(unsigned owner, bool on) override
    {
        if (owner)
            exterior[owner] = on;
    }
    int GetCurrentClimateKind() override { return climateKind; }
    GameEntity* GetCommandCenter() override { return commandCenter; }
    bool IsStanding(GameEntity* building) override { return building && building == commandCenter && standing; }
    float GetAimDifficulty(bool localPlayer) override { return localPlayer ? localDifficulty : otherDifficulty; }
    float GetAIReactionConstant() override { return reactionConstant; }
    void RegisterAIUnit(GameEntity* unit) override { aiUnits.push_back(unit); }
    void RegisterLinkedPair(GameEntity* unit, GameEntity* object) override;
    void DropLinkedPair(GameEntity* unit) override;
    GameEntity* FindNearestEntity(GameEntity*, float radius) override
    {
        nearestRadius = radius;
        return nearest;
    }
    GameEntity* FindBuildingAt(const qlr::Vector3& point, bool flag) override
    {
        buildingQueries.push_back({point, flag});
        return building && (!buildingNeedsFlag || flag) ? building : nullptr;
    }
    bool CaptureWithItem(GameEntity* b, GameEntity*, int itemTemplateId) override
    {
        captureTests.push_back(itemTemplateId);
        return b && captureAllowed;
    }
    bool IsCommandCenter(GameEntity* b) override { return b && b == commandCenter; }
    bool MayHackCommandCenter(GameEntity*, GameEntity*) override { return hackPermitted; }
    qlr::Vector3 GetHackPoint(GameEntity*) override { return hackPoint; }
    void RequestDock(GameEntity* owner, GameEntity* unit) override { dockRequests.push_back({owner, unit}); }
    qlr::Entity* CreateWheel(GameEntity* owner, const CComponentTemplate* model, unsigned slot) override;
    void DestroyWheel(qlr::Entity* wheel) override;
    // The game's track material table.
    qlr::Material* GetTrackMaterial(int surface) override
    {
        return surface < 0 ? nullptr : GetTrackMaterials().Get(std::size_t(surface));
    }
    const WaterDecalDefinition* GetWaterDecal(int id) override
    {
        const auto it = waterDecals.find(id);
        return it == waterDecals.end() ? nullptr : &it->second;
    }

    // The record of an effect made here; null for any other entity.
    Effect* Find(const qlr::Entity* effect);
    // The effects still playing (neither stopped nor deleted).
    std::vector<Effect*> Playing();
    // Back to the state of a new process; the effects made go.
    void Reset();

    std::vector<std::unique_ptr<Effect>> effects;
    // The records by their entity.
    std::unordered_map<const qlr::Entity*, Effect*> byEntity;
    std::vector<int> radio;
    DriveInput input;
    bool hasInput = false;
    float mouseDx = 0.0f;
    float mouseDy = 0.0f;
    float zoom = 0.0f;
    std::vector<float> waterSpeeds;
    struct HUDTarget {
        float heading;
        float pitch;
        float speed;
    };
    std::vector<HUDTarget> hudTargets;
    std::vector<std::pair<GameEntity*, short>> netUpdates;
    // By the owner's serial.
    std::map<unsigned, bool> exterior;
    int climateKind = 0;
    GameEntity* commandCenter = nullptr;
    bool standing = false;
    float localDifficulty = 1.0f;
    float otherDifficulty = 1.0f;
    // The linked object by the unit's serial.
    std::map<unsigned, GameEntity*> pairs;
    float reactionConstant = 1.0f;
    std::vector<GameEntity*> aiUnits;
    GameEntity* nearest = nullptr;
    float nearestRadius = 0.0f;
    // The building that accepts every point (only with the flag when so
    // asked), and the points asked.
    GameEntity* building = nullptr;
    bool buildingNeedsFlag = false;
    std::vector<std::pair<qlr::Vector3, bool>> buildingQueries;
    bool captureAllowed = false;
    std::vector<int> captureTests;
    bool hackPermitted = false;
    qlr::Vector3 hackPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::vector<std::pair<GameEntity*, GameEntity*>> dockRequests;
    // The wheels made here, with their owner, model and slot. Loose
    // entities do not follow their unit, so none are made unless a test
    // asks for them.
    struct Wheel {
        std::unique_ptr<qlr::Entity> entity;
        GameEntity* owner = nullptr;
        const CComponentTemplate* model = nullptr;
        unsigned slot = 0;
    };
    std::vector<Wheel> wheels;
    bool makeWheels = false;
    std::map<int, WaterDecalDefinition> waterDecals;
};

} // namespace game
