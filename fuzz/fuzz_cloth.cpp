// Builds a cloth from the input: point count, positions, triangles (indices
// may name points past the count), pins, colliders, then steps and impacts.
// Nothing is read or written outside the arrays, and while every input
// value is finite and moderate every position stays finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/qlr_logseam.h"
#include "fuzz_bytes.h"
#include "particles/qlr_clothsimulator.h"

using namespace qlr;

namespace {

// A float in [-64, 64] from two bytes.
float Small(fuzz_bytes::FuzzBytes& in)
{
    const int v = int(in.Byte()) << 8 | in.Byte();
    return float(v - 32768) / 512.0f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (SetLogSeamSink([](int, const char*, void*) {}, nullptr), true);
    (void)quiet;
    fuzz_bytes::FuzzBytes in(data, size);
    const uint count = in.Byte() % 64 + 1;
    std::vector<float> positions(size_t(count) * 3);
    for (float& f : positions)
        f = Small(in);
    const uint triangles = in.Byte() % 96;
    std::vector<ushort> indices(size_t(triangles) * 3);
    for (ushort& i : indices)
        i = ushort(in.Byte() % (count + 4));
    ClothSimulator cloth(positions.data(), count, 12, indices.data(), triangles);
    for (uint pins = in.Byte() % 8; pins; --pins)
        cloth.FixPoint(in.Byte());
    cloth.SetStiffness(float(in.Byte()) / 255.0f);
    for (uint extra = in.Byte() % 4; extra; --extra)
        cloth.AddSpring(in.Byte() % (count + 2), in.Byte() % (count + 2));
    if (in.Byte() & 1)
        cloth.Optimize();
    std::vector<ClothCollider> colliders(in.Byte() % 4);
    for (ClothCollider& c : colliders) {
        c.centre[0] = Small(in);
        c.centre[1] = Small(in);
        c.centre[2] = Small(in);
        c.centre[3] = 0.0f;
        c.radius = std::fabs(Small(in));
        c.radiusSq = c.radius * c.radius;
    }
    for (uint steps = in.Byte() % 16; steps; --steps) {
        AAB bounds;
        cloth.Update(float(in.Byte()) / 255.0f, Small(in), Small(in), Small(in), colliders.data(),
                     uint(colliders.size()), bounds);
        if (in.Byte() & 1) {
            const uint tri[3] = {uint(in.Byte() % (count + 2)), uint(in.Byte() % (count + 2)),
                                 uint(in.Byte() % (count + 2))};
            cloth.ApplyImpact(tri, Vector3(Small(in), Small(in), Small(in)),
                              Vector3(Small(in), Small(in), Small(in)));
        }
    }
    for (uint i = 0; i < cloth.GetNumPoints(); ++i)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(cloth.Point(i)[k])) {
                std::fprintf(stderr, "point %u not finite\n", i);
                std::abort();
            }
    return 0;
}
