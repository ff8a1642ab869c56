// Builds a world partition from byte-derived bounds, cell size, build
// parameters and obstacles, links and unlinks boxes of entities into it
// (moving and static), and clips point and box traces against the world's
// box brush. Nothing may leak or trip a sanitizer; every link must be fully
// undone; for finite inputs the fractions stay within [0, 1].
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "world/qlr_world.h"

using namespace qlr;

namespace {

struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t U8()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | U8();
        return v;
    }
    // Mostly tame coordinates; a marker byte gives a raw float (any bits).
    float F()
    {
        const uint8_t kind = U8();
        if (kind == 0xFF) {
            const uint32_t bits = U32();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        return static_cast<float>(static_cast<int16_t>(U8() << 8 | U8())) / 8.0f;
    }
    Vector3 V() { return Vector3(F(), F(), F()); }
};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

AAB Box(Bytes& in)
{
    const Vector3 a = in.V(), b = in.V();
    return AAB(Vector3(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)),
               Vector3(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in{data, size};
    const AAB bounds = Box(in);
    Vector3 cell = in.V();
    for (int k = 0; k < 3; ++k)
        cell[k] = std::fabs(cell[k]);
    // A shallow depth keeps each input quick; the leaf cap bounds the rest.
    const uint params = (static_cast<uint>(in.U8() % 4) << 24) | (in.U8() % 12);
    std::vector<BSPCreateObstacleInfo> obstacles(in.U8() % 5);
    for (BSPCreateObstacleInfo& o : obstacles) {
        const AAB inner = Box(in);
        const float margin = std::fabs(in.F());
        o.innerMin = inner.min;
        o.innerMax = inner.max;
        o.innerLimit = in.V();
        o.outerMin = inner.min - Vector3(margin, margin, margin);
        o.outerMax = inner.max + Vector3(margin, margin, margin);
        o.outerLimit = in.V();
    }

    World* world = new World();
    world->Create(CStr("fuzz"), bounds, cell, params, obstacles.empty() ? nullptr : obstacles.data(),
                  static_cast<uint>(obstacles.size()), false);
    const BSPModel& model = world->GetModel();
    if (model.GetNumLeafs() > BSPModel::MAX_LEAVES || !model.GetNumNodes())
        __builtin_trap();

    // Entities placed in raw storage: no script context is needed to link.
    constexpr int kEntities = 4;
    alignas(Entity) static unsigned char storage[kEntities][sizeof(Entity)];
    Entity* entities[kEntities];
    for (int i = 0; i < kEntities; ++i) {
        entities[i] = ::new (static_cast<void*>(storage[i])) Entity();
        entities[i]->SetFlags((in.U8() & 1 ? TFL_STATIC : 0) | (in.U8() & 7));
    }
    for (int round = 0; round < 8 && in.n; ++round) {
        Entity* e = entities[in.U8() % kEntities];
        if (in.U8() & 1)
            world->Link(e, Box(in));
        else
            world->Unlink(e, (in.U8() & 1) != 0);
    }
    for (Entity* e : entities)
        world->Unlink(e, true);
    for (uint i = 0; i < model.GetNumLeafs(); ++i)
        if (model.GetLeaf(i)->statics || model.GetLeaf(i)->dynamics)
            __builtin_trap();
    for (Entity* e : entities)
        e->~Entity();

    // Traces against the world's box brush.
    if (auto* box = static_cast<MModel*>(world->GetInternalObject(CStr("*0")))) {
        for (int t = 0; t < 4 && in.n; ++t) {
            BaseTrace trace;
            trace.flags = in.U8() & 1 ? TRACE_POINT : 0;
            const AAB extent = Box(in);
            trace.mins = extent.min;
            trace.maxs = extent.max;
            trace.start = in.V();
            trace.end = in.V();
            ClipBoxToBrush(&trace, box->GetBrush(0), box->GetShaders());
            const bool finite = Finite(trace.start) && Finite(trace.end) && Finite(trace.mins) &&
                                Finite(trace.maxs) && Finite(bounds.min) && Finite(bounds.max);
            if (finite && !(trace.fraction >= 0.0f && trace.fraction <= 1.0f))
                __builtin_trap();
            Matrix43 m(true);
            m.m[3] = in.V();
            BaseTrace moved = trace;
            moved.fraction = 1.0f;
            ClipBoxToTransformedBrush(&moved, m, box->GetBrush(0), box->GetShaders());
            if (finite && Finite(m.m[3]) && !(moved.fraction >= 0.0f && moved.fraction <= 1.0f))
                __builtin_trap();
        }
    }
    world->Release();
    return 0;
}
