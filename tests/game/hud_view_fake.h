// A camera for the HUD's screen markers whose projection the test spells
// out: a world point projects to its own coordinates (x, y in pixels of a
// 1280 x 720 screen, z the depth, behind the camera beyond 1), workspace
// units are pixels, and the camera sits at its position looking along its
// axis for the view depth.
#pragma once

#include "ZeveDed/HUD/HudView.h"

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
