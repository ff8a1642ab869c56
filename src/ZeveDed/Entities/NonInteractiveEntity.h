// The root of the entities the player cannot act on (parts, effects,
// strategic-map objects): a game entity that shows one visual object and
// lets it go in its clean-up.
#pragma once

#include "ZeveDed/Entities/GameEntity.h"

namespace qlr {
class VObject;
}

namespace game {

class NonInteractiveEntity : public GameEntity {
public:
    NonInteractiveEntity(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source) {}

    // The visual object shown (null for none); the caller keeps it alive.
    void SetVisualObject(qlr::VObject* object) { m_visualObject = object; }
    qlr::VObject* GetVisualObject() const { return m_visualObject; }
    // Lets the visual object go.
    virtual void CleanUp() { m_visualObject = nullptr; }
    // Releases a visual object the entity made and owns, once it is no
    // longer shown as its visual object nor as its world object.
    void ReleaseOwnedVisual(qlr::VObject* object);
    // Shows the model of that name from the resource manager (nothing for
    // a name that names no visual object).
    using GameEntity::SetModel;
    virtual void SetModel(const char* name);
    // Whether the AI's graphs of its model's path meshes join the
    // navigation without links to the graphs around them (kept even with
    // no connection nodes); a placed model's meshes connect.
    virtual bool WantsStandaloneNavGraph() const { return false; }

private:
    qlr::VObject* m_visualObject = nullptr;
};

} // namespace game
