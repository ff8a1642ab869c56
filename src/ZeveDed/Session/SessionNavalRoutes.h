// What the ship records' routes ask of the game object: its conversions
// between the strategic map and the action world, its game time, its game
// events, and the naval height limit of the navigation (the constant 11397
// in world units). The session installs it for its lifetime.
#pragma once

#include "ZeveDed/Entities/Records/NavalRouteServices.h"

class CGame;

class SessionNavalRoutes : public game::NavalRouteServices {
public:
    // The constant of the naval navigation's height limit, in 1/32 units.
    static constexpr int HeightLimitConstant = 11397;

    explicit SessionNavalRoutes(CGame& game);
    ~SessionNavalRoutes() override;
    SessionNavalRoutes(const SessionNavalRoutes&) = delete;
    SessionNavalRoutes& operator=(const SessionNavalRoutes&) = delete;

    qlr::Vector3 MapToAction(const qlr::Vector3& map) const override;
    qlr::Vector3 ActionToMap(const qlr::Vector3& action) const override;
    float GetWorldTime() const override;
    void RaiseGameEvent(const char* name) override;
    float GetNavalHeightLimit() const override;

private:
    CGame& m_game;
};
