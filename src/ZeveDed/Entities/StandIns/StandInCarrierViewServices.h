// The carrier's view services until the player's controller, the cameras,
// the heads-up display, the radio player and the particle effects take
// them: the mouse deltas and the camera sensitivity are what a test sets
// (none, and 1); the engine display, the layouts, the camera switches and
// the radio messages are noted in order; the particle effects are records
// of their row, matrix and state, kept by handle.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierViewServices.h"

namespace game {

class StandInCarrierViewServices : public CarrierViewServices {
public:
    void GetMouseDeltas(const UnitOwner* owner, float& dx, float& dy) override;
    float GetCameraSensitivity() override { return sensitivity; }
    // Noted, and the gauges and the depth go on to the HUD's panel; the
    // carrier reports no obstacle ahead, so the collision readout stays
    // out of range.
    void ShowEngineDisplay(float left, float right, float rudder, float speed, float depth) override;
    // Noted, and the HUD shows the panel of the camera row's CameraHud
    // row (none for a camera without one) and the sight of its CameraCursor
    // row.
    void SwitchHUDLayout(int cameraId) override;
    // Counted, and the HUD reads the controlled unit's values again.
    void RefreshCourseDisplay() override;
    void SwitchCamera(GameEntity* entity, const char* name) override;
    void QueueRadio(int message, int argument) override { radio.push_back({message, argument}); }
    std::uint32_t StartParticle(GameEntity* owner, int particle, const qlr::Matrix43& at) override;
    void PlaceParticle(std::uint32_t effect, const qlr::Matrix43& at) override;
    void EndParticle(std::uint32_t effect, bool remove) override;

    // Back to the first state.
    void Reset();
    // The effects not ended yet.
    std::size_t LiveParticles() const { return particles.size(); }

    float mouseX = 0.0f;
    float mouseY = 0.0f;
    float sensitivity = 1.0f;

    struct EngineDisplay {
        float left, right, rudder, speed, depth;
    };
    std::vector<EngineDisplay> engineDisplays;
    std::vector<int> layouts;
    unsigned courseRefreshes = 0;
    std::vector<std::string> cameras;
    struct Radio {
        int message, argument;
    };
    std::vector<Radio> radio;
    struct Particle {
        unsigned owner;
        int row;
        qlr::Matrix43 at;
        unsigned moves;
    };
    std::map<std::uint32_t, Particle> particles;
    // Every effect started, and every end ("<row> deleted" or "<row> fades").
    std::vector<int> started;
    std::vector<std::string> ended;

private:
    std::uint32_t m_nextHandle = 1;
};

} // namespace game
