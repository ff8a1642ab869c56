// What the carrier's views, its weapon steering and its sail effects ask of
// the game beyond the entity root: the mouse deltas of the owner's input
// entry and the camera sensitivity of the controlled entity, the heads-up
// display's engine display and its layout for a camera record, the view's
// switch to a named camera of the carrier, the radio, and the particle
// effects that run at the sail points (known by handles, 0: none). The real
// parts implement it; Get answers the one chosen for the process.
#pragma once

#include <cstdint>

#include "math/qlr_matrix.h"

namespace game {

class GameEntity;
class UnitOwner;

class CarrierViewServices {
public:
    // The entity flags an ended effect takes: it stops emitting and fades
    // out on its own.
    static constexpr std::uint32_t FadeOutFlags = 0xc000;

    virtual ~CarrierViewServices() = default;

    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static CarrierViewServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(CarrierViewServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(CarrierViewServices* services);

    // The mouse deltas of the owner's input entry (0 without an owner).
    virtual void GetMouseDeltas(const UnitOwner* owner, float& dx, float& dy) = 0;
    // The camera sensitivity of the game's controlled entity.
    virtual float GetCameraSensitivity() = 0;

    // The heads-up display's engine display: the left and right engine
    // gauges and the rudder (each 0 to 1), the displayed speed and the
    // depth under the keel.
    virtual void ShowEngineDisplay(float left, float right, float rudder, float speed, float depth) = 0;
    // The heads-up display's course display shown again: the carrier's
    // course changed (it took in its sails).
    virtual void RefreshCourseDisplay() = 0;
    // The heads-up display's layout of a camera record (-1: the plain one).
    virtual void SwitchHUDLayout(int cameraId) = 0;
    // The game's view goes to the entity's camera of that name.
    virtual void SwitchCamera(GameEntity* entity, const char* name) = 0;
    // A radio message of the game's radio player with its argument.
    virtual void QueueRadio(int message, int argument) = 0;

    // A particle effect of the Particles row at the world matrix, started
    // for the owner; its move to another matrix (its instance advanced by
    // the frame); its end: deleted at once, or stopped with FadeOutFlags
    // and left to fade out. An effect ended once is forgotten.
    virtual std::uint32_t StartParticle(GameEntity* owner, int particle, const qlr::Matrix43& at) = 0;
    virtual void PlaceParticle(std::uint32_t effect, const qlr::Matrix43& at) = 0;
    virtual void EndParticle(std::uint32_t effect, bool remove) = 0;
};

} // namespace game
