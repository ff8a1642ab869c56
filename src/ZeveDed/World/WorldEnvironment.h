// The weather, the sky and the water of the game's worlds: a world the
// session loads gets the sky dome of the world manager's "SkyDomeRenderer"
// with its lens flares ("sky/lensflares"), and each frame the session
// advances the weather manager, the world's sky and its water surface by
// the world's time slice scaled by the game speed (the weather and the sky
// count milliseconds, the water seconds).
#pragma once

namespace qlr {
class BaseWorld;
class EntitySource;
}

class WorldEnvironment {
public:
    // The lens flare material the game's skies draw their flares with.
    static constexpr const char* LensFlareMaterial = "sky/lensflares";

    // What the steps did since the counts were last taken.
    struct Counts {
        unsigned weatherSteps = 0;
        double weatherMs = 0.0;
        unsigned skyUpdates = 0;
        unsigned waterUpdates = 0;
        bool lensFlares = false;
    };

    // A world without a sky gets the sky dome, loaded, at the default
    // weather; a sky dome without lens flares gets the game's material.
    // True when the world's sky draws lens flares.
    static bool PrepareSky(qlr::BaseWorld* world);
    // A world whose world entity names its sea level ("waterlevel", world
    // z) gets a water surface at that level, loaded: the world manager's
    // "OceanRenderer" drawing with the material "watermaterial" names, or
    // still water that draws nothing when it names none (or one the
    // material system does not have). A world with a water surface keeps
    // it; a level that does not read as a finite number gives none (and a
    // line). True when the world has a water surface afterwards.
    static bool PrepareWater(qlr::BaseWorld* world, const qlr::EntitySource* worldEntity);
    // The weather, sky and ocean step of the world (none: the weather
    // alone).
    static void Update(qlr::BaseWorld* world, float gameSpeed);
    // The counts, cleared when asked to.
    static Counts TakeCounts(bool clear);
};
