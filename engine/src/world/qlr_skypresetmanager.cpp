#include "world/qlr_skypresetmanager.h"

namespace qlr {

namespace {

// Entered while the library loads, before any world manager reads presets.
SkyPresetManager::Maker g_pSkyPresetMaker = nullptr;

} // namespace

bool SkyPresetManager::SetMaker(Maker maker)
{
    if (!maker || g_pSkyPresetMaker)
        return false;
    g_pSkyPresetMaker = maker;
    return true;
}

SkyPresetManager* SkyPresetManager::Create()
{
    return g_pSkyPresetMaker ? g_pSkyPresetMaker() : nullptr;
}

} // namespace qlr
