#include "ZeveDed/World/StillWater.h"

void StillWater::Render(qlr::Pipeline*, const qlr::CameraParams&, const qlr::ViewFrustum&, qlr::RenderType) {}
