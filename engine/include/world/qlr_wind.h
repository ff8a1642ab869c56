// Wind: the emitters the game program registers with a world (radial,
// cone and directional pushes of the air within a radius), the prepared
// form the world keeps for the active ones each frame, the global wind
// record and the four-lane point block the vector query works on.
#pragma once
#include "math/qlr_vector.h"

namespace qlr {

enum WindEmitterType : int {
    WIND_RADIAL = 1,
    WIND_CONE = 2,
    WIND_DIRECTIONAL = 3,
};

// Flags of an emitter and of the two wind queries.
enum : uint {
    WIND_LINEAR = 1,   // linear fall-off (otherwise cubed)
    WIND_VERTICAL = 2, // the vertical component remains (3D result)
    WIND_NOPHASE = 4,  // no spatial phase in the oscillation (2D result)
    WIND_3D = 8,       // 3D result without oscillation, strength for flag 8
};

// What an emitter tells the world each frame.
struct QLR_API WindEmitterDesc {
    int type = WIND_RADIAL;
    Vector3 position = Vector3(0.0f, 0.0f, 0.0f);
    float strength3D = 0.0f; // used when the combined flags hold 8
    float strength = 0.0f;
    Vector3 direction = Vector3(0.0f, 0.0f, 1.0f);
    // An emitter with a radius of 1 or less is left out.
    float radius = 0.0f;
    // Full cone angle in radians (cone emitters).
    float coneAngle = 0.0f;
    uint flags = 0;
};

// Implemented by the game program; the world keeps only pointers.
class QLR_API WindEmitter {
public:
    virtual ~WindEmitter() = default;
    // Fills the description; false when the emitter does not blow now.
    virtual bool GetEmitterDesc(WindEmitterDesc* desc) = 0;
};

// An active emitter as the queries read it.
struct QLR_API WindEmitterData {
    int type;
    Vector3 position;
    float invRadius;
    float invRadiusSq;
    float radiusSq;
    float coneScale;
    float coneBias;
    float coneAngle;
    uint flags;
    float strength3D;
    float strength;
    Vector3 direction;

    void Set(const WindEmitterDesc& desc);
};

// The global wind as a query takes it.
class QLR_API WindInfo {
public:
    float cos = 1.0f;
    float sin = 0.0f;
    float power = 0.0f;
    float time = 0.0f;
    float amplitude = 0.0f;
};

// Four points (or directions) as three rows of four lanes: x, y and z.
struct alignas(16) SimdMatrix34 {
    float m[3][4];
};

// Four lanes of results.
struct alignas(16) SimdVector {
    float v[4];
};

} // namespace qlr
