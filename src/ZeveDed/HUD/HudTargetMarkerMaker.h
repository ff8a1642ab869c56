// The maker of the entities' heads-up markers: each interactive entity gets
// a target marker made through the host it is given (null: markers without
// images).
#pragma once

#include <memory>

#include "ZeveDed/Entities/EntityMarkerMaker.h"

class HudMarkerHost;

class HudTargetMarkerMaker : public game::EntityMarkerMaker {
public:
    explicit HudTargetMarkerMaker(HudMarkerHost* host) : m_host(host) {}
    std::unique_ptr<game::EntityMarker> Make(game::GameEntity& entity) override;

private:
    HudMarkerHost* m_host;
};
