#include "qlr_headless_scenes.h"

#include <cmath>
#include <vector>

#include "particles/qlr_clothsimulator.h"
#include "shell/qlr_log.h"

using namespace qlr;

namespace headless {

// A 16 × 16 cloth pinned along its first row, stepped 300 frames under
// gravity and a wind from the side.
int RunCloth()
{
    constexpr int side = 16;
    std::vector<float> positions;
    std::vector<ushort> indices;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            positions.insert(positions.end(), {x * 8.0f, 0.0f, 200.0f - y * 8.0f});
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const auto a = static_cast<ushort>(y * side + x);
            indices.insert(indices.end(),
                           {a, ushort(a + 1), ushort(a + side + 1), a, ushort(a + side + 1), ushort(a + side)});
        }
    ClothSimulator cloth(positions.data(), side * side, 12, indices.data(), uint(indices.size() / 3));
    for (int x = 0; x < side; ++x)
        cloth.FixPoint(uint(x));
    cloth.Optimize();
    AAB bounds;
    for (int frame = 0; frame < 300; ++frame)
        cloth.Update(1.0f / 60.0f, 0.0f, 40.0f, -313.92f, nullptr, 0, bounds);
    bool finite = true;
    for (uint i = 0; i < cloth.GetNumPoints(); ++i)
        for (int k = 0; k < 3; ++k)
            finite = finite && std::isfinite(cloth.Point(i)[k]);
    const bool ok = finite && cloth.GetNumPoints() == side * side && bounds.min.z < bounds.max.z;
    LogF(0, "cloth: %u points, %u springs, bounds (%.1f %.1f %.1f)-(%.1f %.1f %.1f)%s", cloth.GetNumPoints(),
         cloth.GetNumSprings(), bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z,
         ok ? ": ok" : "");
    return ok ? 0 : Fail("the cloth simulator");
}

} // namespace headless
