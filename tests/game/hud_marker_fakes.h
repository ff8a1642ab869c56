// Fakes for the HUD's markers. A camera whose projection the test spells
// out: a world point projects to its own coordinates (x, y in pixels of a
// 1280 x 720 screen, z the depth, behind the camera beyond 1), workspace
// units are pixels, and the camera sits at its position looking along its
// axis for the view depth.
#pragma once

#include <cstdint>
#include <map>

#include "ZeveDed/HUD/HudView.h"
#include "ZeveDed/HUD/HudWaypointServices.h"

class HudViewFake : public HudView {
public:
    bool HasCamera() const override { return hasCamera; }
    qlr::Vector3 ProjectPoint(const qlr::Vector3& point) const override { return point; }
    qlr::Vector3 GetCameraPosition() const override { return cameraPosition; }
    qlr::Vector3 GetCameraAxis() const override { return cameraAxis; }
    float GetScreenWidth() const override { return 1280.0f; }
    float GetScreenHeight() const override { return 720.0f; }
    float HUnscale(float x) const override { return x; }
    float VUnscale(float y) const override { return y; }
    float GetWorkspaceWidth() const override { return 1280.0f; }
    float GetTimeSlice() const override { return timeSlice; }
    float GetStereoScreenDistance() const override { return stereoDistance; }

    bool hasCamera = true;
    qlr::Vector3 cameraPosition{0.0f, 0.0f, 0.0f};
    qlr::Vector3 cameraAxis{1.0f, 0.0f, 0.0f};
    float timeSlice = 0.25f;
    float stereoDistance = 0.0f;
};

// The game as a waypoint marker asks it: entities' marker positions and
// identifiers the test gives, map points lifted to z = 0.5 (in front of the
// camera above).
class WaypointGameFake : public HudWaypointServices {
public:
    bool IsLoadingGame() const override { return loading; }
    qlr::Vector3 GetPlayerPosition() const override { return player; }
    qlr::Vector3 GetTargetPosition(qlr::Entity* entity) const override
    {
        auto found = entity ? positions.find(entity->GetSerial()) : positions.end();
        return found == positions.end() ? qlr::Vector3(0, 0, 0) : found->second;
    }
    qlr::Vector3 GetHudPoint(qlr::Entity*) const override { return hudPoint; }
    qlr::Entity* FindEntity(std::uint32_t id) const override
    {
        auto found = byId.find(id);
        return found == byId.end() ? nullptr : found->second;
    }
    qlr::Vector3 MapPointToWorld(const qlr::Vector2& point) const override
    {
        return qlr::Vector3(point.x, point.y, 0.5f);
    }

    bool loading = false;
    qlr::Vector3 player{0, 0, 0};
    qlr::Vector3 hudPoint{0, 0, 0};
    // By the entities' serials.
    std::map<unsigned, qlr::Vector3> positions;
    std::map<std::uint32_t, qlr::Entity*> byId;
};
