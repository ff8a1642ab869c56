// The game's side of the heads-up markers and the radar: it makes every
// interactive entity's marker, answers what the markers, the radar and the
// overlay ask of the game (sides, positions, ranges, kinds, the lock, the
// current camera as their view), and runs the HUD step of each frame: the
// markers of the players' entities through the radar detection and the
// overlay, with a line of the log now and then. One lives for the run (the
// game's set-up chooses it); it reads the game object at each call.
#pragma once

#include <cstddef>
#include <vector>

#include "ZeveDed/HUD/HudMarkerHost.h"
#include "ZeveDed/HUD/HudRadarServices.h"
#include "ZeveDed/HUD/HudTargetMarkerMaker.h"
#include "ZeveDed/HUD/HudView.h"

class HudTargetMarker;

class GameHudMarkers : public HudMarkerHost, public HudRadarServices, public HudView {
public:
    // Every how many HUD steps the log gets a line.
    static constexpr unsigned LOG_EVERY = 60;

    GameHudMarkers() : m_maker(this) {}
    GameHudMarkers(const GameHudMarkers&) = delete;
    GameHudMarkers& operator=(const GameHudMarkers&) = delete;

    static GameHudMarkers* Get();
    // The game's set-up; the entities get their markers from it.
    static void Choose(GameHudMarkers* markers);

    // The game object's HUD step (time slice in seconds).
    void Step(float timeSlice);

    // HudMarkerHost
    Side GetOwnerSide(const qlr::Entity* entity) const override;
    bool IsStatic(const qlr::Entity* entity) const override;
    qlr::Vector3 GetHudPoint(const qlr::Entity* entity) const override;
    qlr::IWidgetManager* GetWidgets() override;
    qlr::Widget* GetMarkerParent() override;
    void SetRadarIcon(qlr::Entity* entity, bool shown) override;
    bool HasRadarIcon(const qlr::Entity* entity) const override;

    // HudRadarServices
    bool IsActive() const override;
    bool IsMapShown() const override;
    qlr::Entity* GetCurrentUnit() const override;
    qlr::Entity* GetControlledEntity() const override;
    qlr::Vector3 GetPosition(const qlr::Entity* entity) const override;
    Bounds GetBounds(const qlr::Entity* entity) const override;
    float GetHeading(const qlr::Entity* entity) const override;
    float GetRadarRange(const qlr::Entity* entity) const override;
    float GetHealth(const qlr::Entity* entity) const override;
    bool HasAI(const qlr::Entity* entity) const override;
    bool Tracks(const qlr::Entity* watcher, const qlr::Entity* entity) const override;
    bool IsHostile(const qlr::Entity* watcher, const qlr::Entity* entity) const override;
    int GetOwnerId(const qlr::Entity* entity) const override;
    bool IsActiveOpponent(const qlr::Entity* entity) const override;
    int GetBuildingState(const qlr::Entity* entity) const override;
    bool IsHiddenFromRadar(const qlr::Entity* entity) const override;
    void OnSighted(qlr::Entity* entity) override;
    bool HasHudMarker(const qlr::Entity* entity) const override;
    bool IsCarrierUnit(const qlr::Entity* entity) const override;
    bool IsNavalVehicle(const qlr::Entity* entity) const override;
    bool IsCharacter(const qlr::Entity* entity) const override;
    bool IsRizir(const qlr::Entity* entity) const override;
    int GetCarrierSlot(const qlr::Entity* entity) const override;
    std::string GetRadarImage(const qlr::Entity* entity) const override;
    qlr::Entity* GetLockCandidate() const override;
    qlr::Entity* GetLockTarget(bool& complete) const override;
    bool IsWithinWeaponReach(const qlr::Entity* entity) const override;
    ArcState GetArcState() const override;

    // HudView: the game's current camera.
    bool HasCamera() const override;
    qlr::Vector3 ProjectPoint(const qlr::Vector3& point) const override;
    qlr::Vector3 GetCameraPosition() const override;
    qlr::Vector3 GetCameraAxis() const override;
    float GetScreenWidth() const override;
    float GetScreenHeight() const override;
    float HUnscale(float x) const override;
    float VUnscale(float y) const override;
    float GetWorkspaceWidth() const override;
    float GetTimeSlice() const override { return m_timeSlice; }
    float GetStereoScreenDistance() const override { return 0.0f; }

private:
    HudTargetMarkerMaker m_maker;
    float m_timeSlice = 0.0f;
    unsigned m_steps = 0;
    std::vector<HudTargetMarker*> m_markers;
    std::vector<qlr::Entity*> m_playerEntities;
};
