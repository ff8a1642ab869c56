#include "AILib/Pathfinding/NavAIServices.h"

#include <atomic>

namespace {
std::atomic<NavAIServices*> g_navAIServices{nullptr};
} // namespace

NavAIServices* NavAIServices::Get()
{
    return g_navAIServices.load();
}

void NavAIServices::Choose(NavAIServices* services)
{
    g_navAIServices.store(services);
}
