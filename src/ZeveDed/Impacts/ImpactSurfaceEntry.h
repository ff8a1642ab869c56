// What one Impact row shows on one surface kind: the ImpactSurface row it
// was built from, its particle, its decal and the flags that say which of
// them the hit uses. An entry no row filled keeps these defaults.
#pragma once

#include <cstdint>

struct CImpactSurfaceTemplate;
struct CDecalTemplate;

struct ImpactSurfaceEntry {
    // The flags word.
    static constexpr std::uint32_t DECAL = 0x01;           // a decal that is no water decal
    static constexpr std::uint32_t WATER_DECAL = 0x02;     // a water decal
    static constexpr std::uint32_t PARTICLE = 0x04;        // a particle
    static constexpr std::uint32_t STANDALONE = 0x08;      // the particle is a standalone effect
    static constexpr std::uint32_t PARTICLE_MATRIX = 0x20; // the row's ParticleMatrix
    static constexpr std::uint32_t DROP_WATER = 0x40;      // the row's DropWater is above 0
    static constexpr std::uint32_t DROP_DIRT = 0x80;       // the row's DropDirt is above 0

    const CImpactSurfaceTemplate* surfaceRow = nullptr;
    int particleId = -1;
    // The row's Decal (null and -1 for none). The preloaded decal is found
    // by its id where a hit lays it: the run-time tables rebuild their
    // decals at every load of the static data, so none is kept here.
    const CDecalTemplate* decalRow = nullptr;
    int decalId = -1;
    std::uint32_t flags = 0;
};
