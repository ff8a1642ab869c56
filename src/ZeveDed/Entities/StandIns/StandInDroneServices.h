// The drone's services until the AI's unit controllers, the heads-up
// display, the camera and the carrier's drone list take them: what the
// drone asks is noted in order, the motion direction of each AI object is a
// field the test fills, and the filters are counted as they are made and
// freed. The filters and sensors are the AI's own: a filter is the sensor
// query for objects of its kind (the drones look for type 3), and a sensor
// is a three-dimensional range search filed first (under key 0) in the AI
// object's sensor table, which keeps it; the search borrows the filter the
// drone made for that AI object last, and lets it go as it is freed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/DroneServices.h"

namespace game {

class StandInDroneServices : public DroneServices {
public:
    struct Controller {
        EntityAI* ai = nullptr;
        float speed = 0.0f;
        float turnRate = 0.0f;
    };
    struct Telemetry {
        GameEntity* drone = nullptr;
        float warningHeight = 0.0f;
        float heading = 0.0f;
        float height = 0.0f;
    };

    ~StandInDroneServices() override;

    qlr::Vector3 GetMotionDirection(EntityAI* ai) override;
    void CreateUnitController(EntityAI* ai, float speed, float turnRate) override
    {
        controllers.push_back({ai, speed, turnRate});
    }
    Handle CreateFilter(EntityAI* ai, int kind) override;
    void FreeFilter(Handle filter) override;
    Handle CreateSensor(EntityAI* ai, float range) override;
    void ShowAutoPilotMessage(GameEntity* drone) override { autoPilotMessages.push_back(drone); }
    // Noted, and handed to the heads-up display's panel: the heading, and
    // the height as the second readout that warns below the warning height.
    void SetHUDTelemetry(GameEntity* drone, float warningHeight, float heading, float height) override;
    void SetCameraPostProcess(const char* material, float weight) override
    {
        postProcess.emplace_back(material ? material : "", weight);
    }
    void DropFromCarrier(GameEntity* drone, EntityAI* ai) override { carrierDrops.push_back({drone, ai}); }
    // Back to the state of a new process (filters still held are freed).
    void Reset();
    // The motion direction told for the AI object (for none for null).
    qlr::Vector3& MotionOf(const EntityAI* ai);

    // By the AI object's serial.
    std::map<unsigned, qlr::Vector3> motion;
    std::vector<Controller> controllers;
    // The sensors made: the AI object and the range.
    std::vector<std::pair<EntityAI*, float>> sensors;
    // The filters made and not yet freed, by handle, with their kind.
    std::map<Handle, int> liveFilters;
    // The key the drone's search is filed under.
    static constexpr int kSensorKey = 0;
    unsigned filtersMade = 0;
    unsigned filtersFreed = 0;
    std::vector<GameEntity*> autoPilotMessages;
    std::vector<Telemetry> telemetry;
    std::vector<std::pair<std::string, float>> postProcess;
    std::vector<std::pair<GameEntity*, EntityAI*>> carrierDrops;

private:
    // The AI object (by serial) each live filter was made for.
    std::map<Handle, unsigned> m_filterOwners;
};

} // namespace game
