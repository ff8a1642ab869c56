// What the device drew of a world's terrains while the game showed it: the
// draws of the terrains' base meshes (a tile each, with the supertexture
// shaders) and of their blocks' detail meshes (with the detail shaders),
// and the draws of their grass clusters, with the grass shaders and into the
// depth, counted by the headless device for the shaders of those names
// from the moment the world was shown.
#pragma once

#include <cstdint>
#include <string>

namespace qlr {
class BaseWorld;
}

class WorldDraws {
public:
    struct Counts {
        uint64_t baseMeshes = 0;
        uint64_t detailMeshes = 0;
        uint64_t grass = 0;
        uint64_t grassDepth = 0;
    };

    // The device's counts now (all 0 without a headless device).
    static Counts Read();
    // The counts since the world was shown, noted by Begin.
    static void Begin();
    static Counts Since();
    // "terrain B base and D detail mesh draws (V of N blocks visible in the
    // last frame), G grass cluster draws and E into the depth" for the
    // world's terrains and the counts given.
    static std::string Describe(const qlr::BaseWorld* world, const Counts& counts);
};
