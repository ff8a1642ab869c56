#include "ZeveDed/Entities/StandIns/StandInCharacterServices.h"

namespace game {

namespace {
// The token a burning effect stands for: never dereferenced.
char s_burnToken;
} // namespace

qlr::Entity* StandInCharacterServices::MakeBurnEffect(GameEntity*, int particleRow)
{
    if (particleRow <= 0)
        return nullptr;
    ++burnMade;
    return reinterpret_cast<qlr::Entity*>(&s_burnToken);
}

} // namespace game
