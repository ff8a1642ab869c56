// The after-load link of one entity, kept as a step for the end of a saved
// game's load: the entity is held by its script instance's serial, so one
// that went before the step runs is passed over.
#pragma once

#include "ZeveDed/Session/PostLoadFixup.h"
#include "script/qlr_instanceref.h"

namespace game {
class GameEntity;
}

class EntityAfterLoadLink : public PostLoadFixup {
public:
    explicit EntityAfterLoadLink(game::GameEntity* entity);
    void PostLoad() override;

private:
    qlr::InstanceRef m_entity;
};
