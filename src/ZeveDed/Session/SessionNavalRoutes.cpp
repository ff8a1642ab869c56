#include "ZeveDed/Session/SessionNavalRoutes.h"

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameConstants.h"

namespace {

// World units per constant unit.
constexpr float kConstantScale = 32.0f;
// The profile's own height limit, in constant units, for a table without
// the row.
constexpr float kDefaultHeightLimit = 1000.0f;

} // namespace

SessionNavalRoutes::SessionNavalRoutes(CGame& game) : m_game(game)
{
    game::NavalRouteServices::Choose(this);
}

SessionNavalRoutes::~SessionNavalRoutes()
{
    if (game::NavalRouteServices::Get() == this)
        game::NavalRouteServices::Choose(nullptr);
}

qlr::Vector3 SessionNavalRoutes::MapToAction(const qlr::Vector3& map) const
{
    return m_game.Strategy2Action(map);
}

qlr::Vector3 SessionNavalRoutes::ActionToMap(const qlr::Vector3& action) const
{
    return m_game.Action2Strategy(action);
}

float SessionNavalRoutes::GetWorldTime() const
{
    return m_game.GetGameTime();
}

void SessionNavalRoutes::RaiseGameEvent(const char* name)
{
    m_game.OnGameEvent(name);
}

float SessionNavalRoutes::GetNavalHeightLimit() const
{
    return GetGameConstants().Get(HeightLimitConstant, kDefaultHeightLimit) * kConstantScale;
}
