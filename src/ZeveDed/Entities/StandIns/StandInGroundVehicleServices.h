// The ground vehicles' services until the particle effects, radio, player
// input and action camera take them: effects are plain entities made outside
// any world, owned here and noted with what was asked of them; the radio
// queue, the camera's water speed and the burn sounds are noted in order;
// the drive input, mouse deltas and camera zoom are the fields below.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/GroundVehicleServices.h"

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

    // The record of an effect made here; null for any other entity.
    Effect* Find(const qlr::Entity* effect);
    // The effects still playing (neither stopped nor deleted).
    std::vector<Effect*> Playing();
    // Back to the state of a new process; the effects made go.
    void Reset();

    std::vector<std::unique_ptr<Effect>> effects;
    std::vector<int> radio;
    DriveInput input;
    bool hasInput = false;
    float mouseDx = 0.0f;
    float mouseDy = 0.0f;
    float zoom = 0.0f;
    std::vector<float> waterSpeeds;
};

} // namespace game
