#include "ZeveDed/Entities/Records/PathFollowerMaker.h"

namespace game {

namespace {

PathFollowerMaker*& ChosenPathFollowerMaker()
{
    static PathFollowerMaker* chosen = nullptr;
    return chosen;
}

} // namespace

PathFollowerMaker* PathFollowerMaker::Get()
{
    return ChosenPathFollowerMaker();
}

void PathFollowerMaker::Choose(PathFollowerMaker* maker)
{
    ChosenPathFollowerMaker() = maker;
}

} // namespace game
