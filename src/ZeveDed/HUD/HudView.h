// What the HUD's screen markers ask of the game's current camera and of the
// screen: the projection of a world point to pixels (z the projection
// depth, a point in front of the camera has z <= 1), the camera's position
// and first axis, the screen and workspace sizes, the world's time slice
// and the renderer's stereo screen distance. The game answers through its
// own object; a view without a camera projects nothing.
#pragma once

#include "math/qlr_vector.h"

class HudView {
public:
    virtual ~HudView() = default;
    virtual bool HasCamera() const = 0;
    virtual qlr::Vector3 ProjectPoint(const qlr::Vector3& point) const = 0;
    virtual qlr::Vector3 GetCameraPosition() const = 0;
    virtual qlr::Vector3 GetCameraAxis() const = 0;
    // The screen in pixels.
    virtual float GetScreenWidth() const = 0;
    virtual float GetScreenHeight() const = 0;
    // Pixels to workspace units.
    virtual float HUnscale(float x) const = 0;
    virtual float VUnscale(float y) const = 0;
    virtual float GetWorkspaceWidth() const = 0;
    virtual float GetTimeSlice() const = 0;
    virtual float GetStereoScreenDistance() const = 0;
};
