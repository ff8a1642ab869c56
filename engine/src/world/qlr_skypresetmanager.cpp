#include "world/qlr_skypresetmanager.h"

namespace qlr {

namespace {

// Entered while the library loads, before any world manager reads presets.
SkyPresetManager::Maker g_pMaker = nullptr;

} // namespace

bool SkyPresetManager::SetMaker(Maker maker)
{
    if (!maker || g_pMaker)
        return false;
    g_pMaker = maker;
    return true;
}

SkyPresetManager* SkyPresetManager::Create()
{
    return g_pMaker ? g_pMaker() : nullptr;
}

} // namespace qlr
