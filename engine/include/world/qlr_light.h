// Light records: the parameters every light has, the static lights a world
// links into its spatial structure, the dynamic lights that follow an
// entity, the world light (sun or moon) with its HDR scaling, and the
// interaction nodes that join a static light to the visual-object
// instances it reaches.
#pragma once
#include "core/qlr_handleserial.h"
#include "common/qlr_memoryallocator.h"
#include "core/qlr_serialize.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "resources/qlr_lightinteraction.h"
#include "terrain/qlr_terrainlight.h"

namespace qlr {

class Texture;
class Entity;
class VObjectInstance;
class StaticLight;

enum LightType : uint {
    LT_AMBIENT = 1,
    LT_POINT = 2,
    LT_SPOT = 3,
    LT_DIRECTIONAL = 4,
};

enum : uint {
    LFL_CHEAP = 0x1,
    LFL_CASTSHADOW = 0x2,
    LFL_FLASHLIGHT = 0x10,
    LFL_WORLDLIGHT = 0x20,
    LFL_DYNAMIC = 0x8000000,
};

struct QLR_API LightParams {
    LightType type = LT_POINT;
    uint flags = 0;
    // Bit c: visible in camera c.
    uint cameraMask = 0xFFFFFFFFu;
    Vector3 position = Vector3(0.0f, 0.0f, 0.0f);
    // The cosine of the cone angle.
    float cone = 0.0f;
    Vector3 direction = Vector3(0.0f, 0.0f, -1.0f);
    float range = 0.0f;
    FColor diffuse = {0.0f, 0.0f, 0.0f, 0.0f};
    FColor specular = {0.0f, 0.0f, 0.0f, 0.0f};
    FColor ambient = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The parameters with a light-cube texture (one reference), the
// orientation (transposed rotation, position in the fourth column), the
// world's linking state and a lighting level. A light owns its texture
// reference and gives it back when freed.
class QLR_API ILight : public LightParams, public TerrainLight {
public:
    QLR_SMALLBLOCK_OPERATORS

    ILight();
    ILight(const ILight&) = delete;
    ILight& operator=(const ILight&) = delete;
    ~ILight();

    // The terrain's blocks test it by its kind, position, reach and cone.
    void GetTerrainLightShape(TerrainLightShape& out) const override
    {
        out.spot = type == LT_SPOT;
        out.position = position;
        out.direction = direction;
        out.cone = cone;
        out.radius = range;
    }
    bool IsVisibleInCamera(uint camera) const { return (cameraMask >> (camera & 31)) & 1u; }
    bool IsDynamic() const { return (flags & LFL_DYNAMIC) != 0; }
    uint SetFlags(uint f) { return flags |= f; }
    uint ClearFlags(uint f)
    {
        const uint old = flags;
        flags &= ~f;
        return old & f;
    }
    bool IsFlagSet(uint f) const { return (flags & f) != 0; }

    Texture* GetLightCube() const { return m_pLightCube; }
    // Takes over the caller's reference (null for none) and releases the
    // previous texture.
    void SetLightCube(Texture* texture);

    // Type, flags, position, range, direction, cone, the three colours and
    // the light-cube texture's name (a null string without one).
    void Serialize(SerializeOutputAdapter& out) const;
    // Reads the same; a light that fails to read keeps no texture.
    void Serialize(SerializeInputAdapter& in);

    Matrix34 orientation;
    // Kept by the world's spatial structure.
    // The partitioned world's marks: the leaf that holds a static light, the
    // top node a dynamic light's last marking reached.
    void* link[2] = {nullptr, nullptr};
    uchar lightingLevel = 0;
    // The view the light was last tested for by a pipeline and the slot it
    // got there (all bits set when refused).
    mutable uint pipelineStamp = 0xFFFFFFFFu;
    mutable uint pipelineSlot = 0xFFFFFFFFu;
    // What scripts hold for the light (see HandleSerial).
    HandleSerial serial;

protected:
    Texture* m_pLightCube = nullptr;
};

class QLR_API StaticLight : public ILight, public InteractionLight {
public:
    // The light an interaction node names (null for null).
    static StaticLight* From(InteractionLight* light) { return static_cast<StaticLight*>(light); }
    // Removes every interaction of the light (from both lists).
    void RemoveInteractions();
    LightInteraction* GetInteractions() const { return interactions; }

    void* owner = nullptr;
    uint word = 0;
    LightInteraction* interactions = nullptr;
};

class QLR_API DynamicLight : public ILight {
public:
    Entity* owner = nullptr;
    uint word = 0;
};

class QLR_API WorldLight : public StaticLight {
public:
    float GetGlobalHDRBrightness() const { return hdrBrightness; }
    float GetGlobalHDRMul() const { return hdrMultiplier; }
    FColor GetDiffuseHDR() const { return Scaled(diffuse); }
    FColor GetAmbientHDR() const { return Scaled(ambient); }
    FColor GetSpecularHDR() const { return Scaled(specular); }

    // The light's values, then the HDR brightness and multiplier.
    void Serialize(SerializeOutputAdapter& out) const;
    void Serialize(SerializeInputAdapter& in);

    float hdrBrightness = 1.0f;
    float hdrMultiplier = 1.0f;

private:
    FColor Scaled(const FColor& c) const { return FColor{c.r * hdrBrightness, c.g * hdrBrightness, c.b * hdrBrightness, c.a}; }
};

} // namespace qlr
