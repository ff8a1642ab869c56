// The local player's controller and the cameras as the session drives
// them: what the controller views (0 none, 5 the strategic map), its
// target, the entity the controlled entity designates, and the start camera
// of an action world. The session makes it
// through the game's parts and owns it.
#pragma once

namespace qlr {
class BaseWorld;
class Entity;
class Vector3;
} // namespace qlr

class PlayerController {
public:
    static constexpr int ViewNone = 0;
    static constexpr int ViewMap = 5;

    virtual ~PlayerController() = default;
    virtual void SetViewTarget(int mode) = 0;
    virtual void ClearTarget() = 0;
    // The entity the controlled entity designates (its aim), null for none.
    virtual qlr::Entity* GetDesignatedEntity() const { return nullptr; }
    // The camera made the active one, following the entity.
    virtual void ActivateCamera(qlr::Entity*) {}
    // An action camera in the world at the position, following the entity
    // when there is one; null when none was made.
    virtual qlr::Entity* CreateStartCamera(qlr::BaseWorld* world, const qlr::Vector3& position,
                                           qlr::Entity* follow) = 0;
};
