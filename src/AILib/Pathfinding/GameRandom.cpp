#include "AILib/Pathfinding/GameRandom.h"

namespace {

double ScaledDraw()
{
    return static_cast<double>(NextRandom()) * static_cast<double>(kRandomScale);
}

} // namespace

float RandomUnit()
{
    return static_cast<float>(ScaledDraw());
}

float RandomFloat(float max)
{
    return static_cast<float>(ScaledDraw() * static_cast<double>(max));
}

float RandomSignedUnit()
{
    return static_cast<float>((ScaledDraw() - 0.5) * 2.0);
}

float RandomSigned(float a)
{
    return static_cast<float>((ScaledDraw() - 0.5) * (2.0 * static_cast<double>(a)));
}
