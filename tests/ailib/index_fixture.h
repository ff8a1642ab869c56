// What the object index tests share: an AI object that is a box around its
// position, tracing segments against that box and counting the traces.
#pragma once

#include <algorithm>
#include <atomic>
#include <utility>

#include "AILib/Object.h"

namespace indexfixture {

class BoxObject : public Object {
public:
    BoxObject(const qlr::Vector3& position, const qlr::Vector3& extent) : Object(extent)
    {
        SetPositionLocked(position);
    }

    // The segment's entry into the box (the fraction 0 from inside).
    bool TraceSegment(const qlr::Vector3& from, const qlr::Vector3& to, SegmentHit& hit) const override
    {
        traces.fetch_add(1, std::memory_order_relaxed);
        qlr::Vector3 p;
        GetPositionLocked(p);
        float t0 = 0.0f, t1 = 1.0f;
        for (int i = 0; i < 3; ++i) {
            const float lo = p[i] - GetExtent()[i], hi = p[i] + GetExtent()[i];
            const float d = to[i] - from[i];
            if (d == 0.0f) {
                if (from[i] < lo || from[i] > hi)
                    return false;
                continue;
            }
            float a = (lo - from[i]) / d, b = (hi - from[i]) / d;
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1)
                return false;
        }
        hit.fraction = t0;
        hit.point = from + (to - from) * t0;
        return true;
    }

    int GetTraces() const { return traces.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int> traces{0};
};

} // namespace indexfixture
