// The spherical blend of two key rotations in single precision, shared by
// the keyframe sampler and the slot blend: both run for every animated bone
// of every playing slot each frame.
#pragma once
#include <cmath>
#include <cstring>

#include "models/qlr_skeleton.h"

namespace qlr {

// Blends a towards b by u along the shorter arc (u <= 0 gives a, u >= 1 b);
// nearly equal ends blend linearly; not renormalised. out may be a or b.
inline void SlerpRotation(const float* a, const float* b, float u, float* out)
{
    if (u <= 0.0f) {
        if (out != a)
            std::memcpy(out, a, 4 * sizeof(float));
        return;
    }
    if (u >= 1.0f) {
        if (out != b)
            std::memcpy(out, b, 4 * sizeof(float));
        return;
    }
    float c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float sign = 1.0f;
    if (c < 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    float wa, wb;
    if (c < 0.999f) {
        // sin((1 - u)θ) = sin θ cos uθ - cos θ sin uθ: one sine and cosine
        // pair serves both weights.
        const float theta = std::acos(c);
        const float inv = 1.0f / std::sqrt(1.0f - c * c); // 1 / sin θ
        float su, cu;
        ::sincosf(u * theta, &su, &cu);
        wb = su * inv;
        wa = cu - c * wb;
    } else {
        wa = 1.0f - u;
        wb = u;
    }
    wb *= sign;
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = a[i] * wa + b[i] * wb;
    std::memcpy(out, r, sizeof r);
}

// A node's key while it blends in from its snapshot: with the remaining time
// above 0 the destination becomes the snapshot key blended towards the key
// with weight 3t² - 2t³, t = remaining / the snapshot's total time; else the
// key itself. destination may be key.
inline void BlendFromSnapshot(QKey& destination, const QKey& key, float remaining, const NodeTarget* snapshotNode)
{
    if (remaining > 0.0f && snapshotNode) {
        // t = remaining / total; a total of 0, infinity or NaN (a blend time
        // from outside) holds the snapshot rather than giving NaN keys.
        float t = remaining / snapshotNode->time;
        if (!(t <= 1.0f))
            t = 1.0f;
        const float w = t * t * (3.0f - 2.0f * t);
        const QKey& snapshot = snapshotNode->key;
        if (w == 0.0f || key.SameAs(snapshot)) {
            if (&destination != &key)
                destination = key;
            return;
        }
        if (w == 1.0f) {
            destination = snapshot;
            return;
        }
        // The single-precision blend of the sampler (the general quaternion
        // blend takes its sines in double precision, three of them); the
        // translation is read before the rotation is written, as the
        // destination may be the key.
        const Vector3 translation = key.translation + (snapshot.translation - key.translation) * w;
        SlerpRotation(&key.rotation.x, &snapshot.rotation.x, w, &destination.rotation.x);
        destination.translation = translation;
    } else if (&destination != &key) {
        destination = key;
    }
}

} // namespace qlr
