// The terrain the terrain benchmarks share: 1025 x 1025 samples of unit
// quads from the origin (a smooth wave and a small ripple, world heights the
// raw heights - 32768), and Bullet's btHeightfieldTerrainShape over the same
// heights, its object moved so that vertex (0, 0) lies at the origin as the
// terrain's does. The shape flips its quad edges so that it splits every quad
// on the diagonal (x, y)-(x + 1, y + 1), as the terrain does; unflipped it
// takes the other diagonal, and over the ripple the two surfaces lie up to
// 12 apart at a quad's centre.
#pragma once

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "terrain/qlr_terrain.h"

struct TerrainBenchField {
    static constexpr int kQuads = 1024;
    static constexpr int kSide = kQuads + 1;

    qlr::Terrain* terrain = qlr::Terrain::Create(nullptr, qlr::TERRAIN_MODE_GAME);
    std::vector<float> heights;
    btHeightfieldTerrainShape* peer = nullptr;
    btCollisionObject object;
    btVector3 centre;
    float lo = 0.0f, hi = 0.0f;

    TerrainBenchField()
    {
        std::vector<uint16_t> samples(static_cast<size_t>(kSide) * kSide);
        heights.resize(samples.size());
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int h =
                    static_cast<int>(200.0 * std::sin(x * 0.013) * std::cos(y * 0.021)) + (x * 7 + y * 13) % 23;
                samples[static_cast<size_t>(y) * kSide + x] = static_cast<uint16_t>(qlr::Terrain::SAMPLE_ZERO + h);
                heights[static_cast<size_t>(y) * kSide + x] = static_cast<float>(h);
            }
        terrain->SetSize(kQuads, kQuads, 0);
        terrain->SetTranslation(qlr::Vector3(0.0f, 0.0f, 0.0f));
        terrain->SetHeights(samples.data());
        lo = terrain->GetBoundingBox().min.z;
        hi = terrain->GetBoundingBox().max.z;
        peer = new btHeightfieldTerrainShape(kSide, kSide, heights.data(), 1.0f, lo, hi, 2, PHY_FLOAT, true);
        // The shape is centred on its box.
        centre = btVector3(kQuads / 2.0f, kQuads / 2.0f, (lo + hi) / 2.0f);
        object.setCollisionShape(peer);
        object.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), centre));
    }
};
