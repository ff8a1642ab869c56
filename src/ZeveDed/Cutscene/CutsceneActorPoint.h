// Where an actor of a cutscene stands when the cutscene begins: the names
// of the cutscene point ("cutscene") and of the actor ("actor").
#pragma once

#include <string>

#include "ZeveDed/Entities/StandIns/StandInEntities.h"

namespace game {

class CutsceneActorPoint : public NullObject {
public:
    CutsceneActorPoint(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;
    using GameEntity::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    const std::string& GetCutsceneName() const { return m_cutscene; }
    const std::string& GetActorName() const { return m_actor; }

private:
    std::string m_cutscene;
    std::string m_actor;
};

} // namespace game
