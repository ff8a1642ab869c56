// What the game tells the water about one wake or splash: where it starts
// on the water, how it drifts, grows and is turned, and its material. The
// world hands it to its ocean renderer (BaseWorld::AddWaterDecal), which
// keeps its own copy.
#pragma once
#include <cmath>

#include "math/qlr_vector.h"

namespace qlr {

class Material;

struct WaterDecalDesc {
    Vector3 position{0.0f, 0.0f, 0.0f}; // x and y on the water plane, z the height
    float angle = 0.0f;                 // turn of the quad, radians
    Material* material = nullptr;       // not counted
    Vector2 velocity{0.0f, 0.0f};       // drift per unit of world time
    Vector2 direction{1.0f, 0.0f};      // the heading the angle was made from
    Vector3 currentPosition{0.0f, 0.0f, 0.0f}; // x and y rewritten at every step; z stays
    float size = 0.0f;                  // at the start
    float sizeGrowth = 0.0f;            // gained over the whole lifetime
    Vector2 animation{0.0f, 0.0f};      // two values for the material

    WaterDecalDesc() = default;

    WaterDecalDesc(const Vector3& pos, const Vector2& vel, const Vector2& dir, const Vector2& anim, float startSize,
                   float endSize, Material* mat)
        : position(pos), angle(std::atan2(dir.y, dir.x)), material(mat), velocity(vel), direction(dir),
          currentPosition(pos), size(startSize), sizeGrowth(endSize - startSize), animation(anim)
    {
    }
    WaterDecalDesc(const Vector3& pos, const Vector2& vel, float startSize, float endSize, Material* mat)
        : WaterDecalDesc(pos, vel, Vector2(1.0f, 0.0f), Vector2(0.0f, 0.0f), startSize, endSize, mat)
    {
    }
};

} // namespace qlr
