#include "ZeveDed/Entities/StandIns/EntityAI.h"


namespace game {

std::vector<std::string>& EntityAI::Log()
{
    static std::vector<std::string> log;
    return log;
}

EntityAI::EntityAI(InteractiveEntity* entity, GameEntity* marker) : m_entity(entity), m_marker(marker)
{
    Log().push_back("create");
}

EntityAI::~EntityAI()
{
    Log().push_back("destroy");
}

void EntityAI::Enable(bool on)
{
    m_enabled = on;
    Log().push_back(on ? "enable" : "disable");
}

} // namespace game
