#include "ZeveDed/Entities/Actions/HigherActionMaker.h"

namespace game {

namespace {
HigherActionMaker* g_chosen = nullptr;
} // namespace

HigherActionMaker* HigherActionMaker::Get()
{
    return g_chosen;
}

void HigherActionMaker::Choose(HigherActionMaker* maker)
{
    g_chosen = maker;
}

} // namespace game
