// The water surface of a world whose sea has no material to draw its
// waves with: the level alone, for the traces, the floating bodies and the
// world's water entity; it draws nothing.
#pragma once

#include "world/qlr_worldrenderers.h"

class StillWater : public qlr::WaterSurfaceRenderer {
public:
    void Render(qlr::Pipeline* pipeline, const qlr::CameraParams& camera, const qlr::ViewFrustum& frustum,
                qlr::RenderType type) override;
};
