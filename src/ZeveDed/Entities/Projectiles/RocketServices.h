// What rockets ask of the game beyond its session faces: the command
// centre of the current capture and what its hammerhead strike reads of
// it, the registration of a hammerhead in flight and the strike target a
// player marked, the aim point a launching weapon's player gives a timed
// rocket, and the repair zones of a carrier that torpedoes aim at. The
// game object implements it; a rocket reaches it through the session
// (RocketServices::Get), and without it does without what it gives.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class Instance;
} // namespace qlr

namespace game {

class GameEntity;
class Projectile;

class RocketServices {
public:
    // The session as this face; null without a game or when the game is
    // not one.
    static RocketServices* Get();

    // The command centre the current capture concerns; null for none.
    virtual GameEntity* GetCommandCenter() = 0;
    // The centre's state test: true while it is in either of its first
    // two states.
    virtual bool IsCommandCenterInFirstStates(GameEntity* centre) = 0;
    // The centre's full hit points.
    virtual float GetCommandCenterHitPoints(GameEntity* centre) = 0;
    // The player's hammerhead in flight, from its launch to its release.
    virtual void RegisterHammerhead(qlr::Instance* player, Projectile* hammerhead) = 0;
    virtual void UnregisterHammerhead(qlr::Instance* player, Projectile* hammerhead) = 0;
    // When the player has marked a strike target, the target is given the
    // position and the player forgets it.
    virtual void StrikeMarkedTarget(qlr::Instance* player, const qlr::Vector3& position) = 0;
    // The aim point of a timed rocket fired by the weapon at the target
    // (either may be null): the aircraft the weapon's player steers when a
    // human player's unit fires it at another player's aircraft, else the
    // target when it is an aircraft of the weapon player's enemy. False
    // for none.
    virtual bool GetLaunchAimPoint(GameEntity* weapon, GameEntity* target, qlr::Vector3& point) = 0;
    // The carrier's repair zone of that index: its point nearest to `near`
    // (the carrier's position when the zone gives none). False when the
    // carrier has no such zone.
    virtual bool GetRepairZonePoint(qlr::Entity* carrier, int zone, const qlr::Vector3& near,
                                    qlr::Vector3& point) = 0;

protected:
    ~RocketServices() = default;
};

} // namespace game
