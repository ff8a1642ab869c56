// What the impact manager sees of the session: the camera of the action
// world the player looks through and where the entity under the player's
// control stands. The action world's loader hands it to the manager while
// a world is loaded.
#pragma once

#include "ZeveDed/Impacts/ImpactView.h"

class CGame;

class SessionImpactView final : public ImpactView {
public:
    explicit SessionImpactView(CGame& game) : m_game(game) {}

    // The action world's first camera, the player's view, while an entity
    // is under the player's control.
    bool GetViewCamera(qlr::CameraParams& camera) const override;
    bool GetControlledPosition(qlr::Vector3& position) const override;

private:
    CGame& m_game;
};
