// Stand-in: the particle effect, until the particle subsystem exists. It
// carries what the script natives ask of an effect: named emitters with a
// value per emitter parameter, read back by parameter; it simulates and
// draws nothing. Its instance (qlr_instancestandin.h) starts with a copy of
// the emitters' values. Both record the calls they receive. Beside them
// stand what the particle materials read of the system's batches: the
// emitter definition, the table of emitter parameter textures and the
// filling of a batch's mesh record.
#pragma once
#include <cstring>

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "resources/qlr_vobject.h"
#include "standins/qlr_standins.h"

namespace qlr {

struct IVariable;
class Texture;
class VertexBuffer;

// The emitter parameters the scripts name ("EP_" constants); 20 is unused.
enum EmitorParm : uint {
    EP_CONEANGLE = 1,
    EP_EMITOFFSET = 2,
    EP_VELOCITY = 3,
    EP_VELOCITY_RND = 4,
    EP_AVELOCITY = 5,
    EP_SIZE = 6,
    EP_STRETCH = 7,
    EP_RANDOM_ANGLE = 8,
    EP_RANDOM_ROT = 9,
    EP_AIR_RESISTANCE = 10,
    EP_AIR_RESISTANCE_RND = 11,
    EP_GRAVITY_SCALE = 12,
    EP_GRAVITY_SCALE_RND = 13,
    EP_BIRTH_RATE = 14,
    EP_BIRTH_RATE_RND = 15,
    EP_LIFETIME = 16,
    EP_LIFETIME_RND = 17,
    EP_LIFETIME_BY_ANIM = 18,
    EP_ANIM_ONCE = 19,
    EP_EFFECT_TIME = 21,
    EP_REPEAT = 22,
    EP_CURRENT_TIME = 23,
    EP_ACTIVE_PARTICLES = 24,
    EP_SORT = 25,
    EP_COUNT = 26 // one past the last
};

// Parameters whose script value is a vector: the value word holds the
// address of three floats. Every other parameter is the word itself.
inline bool IsVectorEmitorParm(uint parm)
{
    return parm == EP_CONEANGLE || parm == EP_EMITOFFSET;
}

// The values of one emitter, three floats per parameter (a one-word
// parameter keeps its word's bits in the first).
struct EmitorParms {
    float values[EP_COUNT][3] = {};

    // Copies the parameter's value from a script word; false for a
    // parameter outside 1-25 or a vector parameter without its floats.
    bool Set(uint parm, const IVariable* value);
    // Writes the parameter's value into a script word; false as for Set.
    bool Get(uint parm, IVariable* value) const;
};

// Stand-in: an effect of named emitters.
class QLR_API ParticleEffect : public VObject, public CallRecord {
    QLR_TYPE_INFO(ParticleEffect, VObject, TYPEID_PARTICLEEFFECT)
public:
    // The emitter index that stands for every emitter in SetParm.
    static constexpr uint ALL_EMITORS = 0xFFFFFFFFu;

    ParticleEffect() = default;
    ~ParticleEffect() override;
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    // Adds an emitter with every value 0; answers its index.
    uint AddEmitor(const char* name);
    uint GetNumEmitors() const { return m_Emitors.Count(); }
    const char* EmitorName(uint i) const { return i < m_Emitors.Count() ? m_Emitors[i]->name.cstr() : nullptr; }
    // The values of emitter i as loaded; null past the last emitter.
    EmitorParms* GetEmitorParms(uint i) { return i < m_Emitors.Count() ? &m_Emitors[i]->parms : nullptr; }
    const EmitorParms* GetEmitorParms(uint i) const
    {
        return i < m_Emitors.Count() ? &m_Emitors[i]->parms : nullptr;
    }

    // Writes up to capacity name pointers into names when it is not null;
    // answers the emitter count either way.
    uint GetEmitorNames(const char** names, uint capacity);
    // The parameter's value as loaded; false for an emitter or parameter
    // the effect does not have.
    bool GetParm(uint emitter, uint parm, IVariable* value);

    // A particle effect instance with the emitters' values.
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr name) override;

private:
    struct Emitor {
        QLR_MEMORY_OPERATORS
        BaseString<CStrTraits> name;
        EmitorParms parms;
    };
    Array<Emitor*> m_Emitors;
};

// Stand-in: an emitter's definition as the particle materials read it from
// a batch mesh's user record: the index of the emitter's parameter texture
// in the particle system's table, then the three values the vertex shaders
// take (a value the system keeps for them, the effect's size and stretch).
struct EmitorDef {
    uchar parameterTexture = 0;
    float shaderParm = 0.0f;
    float size = 0.0f;
    float stretch = 0.0f;
};

// Stand-in: the particle system's table of emitter parameter textures,
// indexed by an emitter definition's byte; it holds a reference to each.
class QLR_API ParticleParameterTextures {
public:
    static constexpr uint COUNT = 256;

    ParticleParameterTextures() = default;
    ~ParticleParameterTextures();
    ParticleParameterTextures(const ParticleParameterTextures&) = delete;
    ParticleParameterTextures& operator=(const ParticleParameterTextures&) = delete;

    // Null past the table or for an empty entry.
    Texture* Get(uint index) const { return index < COUNT ? m_Textures[index] : nullptr; }
    // Adds a reference to the texture and releases the one replaced; false
    // past the table.
    bool Set(uint index, Texture* texture);

private:
    Texture* m_Textures[COUNT] = {};
};

// The three kinds of particle batches: point sprites, camera-facing quads
// and stretched streaks.
enum class ParticleBatchKind : uint { Point, Sprite, Streak };

// Stand-in: how the particle system fills a batch's mesh record for the
// particle materials. A point batch is a point list of `count` points from
// vertex `position` (20-byte records); sprite and streak batches are
// triangle lists instanced over their records (24 and 32 bytes) from byte
// `position`, `count` being the particles' triangle count (two a sprite,
// six a streak), and draw the material's own 4 or 8 corners. Batches carry
// no matrices: the instance count takes the four bytes of first matrix,
// matrix count and weights. A record with a user pointer gets the
// emitter's definition there.
template <class Mesh>
void FillParticleBatchMesh(Mesh& mesh, ParticleBatchKind kind, VertexBuffer* buffer, uint position, uint count,
                           EmitorDef* emitor)
{
    static_assert(sizeof mesh.firstMatrix + sizeof mesh.matrixCount + sizeof mesh.weightsPerVertex == 4,
                  "the instance count needs the four bytes from the first matrix");
    constexpr ushort POINTLIST = 1, TRIANGLELIST = 4;
    mesh.indexBuffer = nullptr;
    mesh.vertexBuffer = buffer;
    mesh.streamOffset = 0;
    mesh.startIndex = 0;
    uint instances = 0;
    switch (kind) {
    case ParticleBatchKind::Point:
        mesh.primitiveType = POINTLIST;
        mesh.vertexStride = 20;
        mesh.baseVertex = int(position);
        mesh.instanceStreamOffset = 0;
        mesh.vertexCount = int(count);
        mesh.primitiveCount = int(count);
        break;
    case ParticleBatchKind::Sprite:
        mesh.primitiveType = TRIANGLELIST;
        mesh.vertexStride = 24;
        mesh.baseVertex = 0;
        mesh.instanceStreamOffset = position;
        mesh.vertexCount = 4;
        mesh.primitiveCount = 2;
        instances = count / 2;
        break;
    case ParticleBatchKind::Streak:
        mesh.primitiveType = TRIANGLELIST;
        mesh.vertexStride = 32;
        mesh.baseVertex = 0;
        mesh.instanceStreamOffset = position;
        mesh.vertexCount = 8;
        mesh.primitiveCount = 6;
        instances = count / 6;
        break;
    }
    std::memcpy(&mesh.firstMatrix, &instances, sizeof instances);
    if constexpr (requires { mesh.userData = static_cast<void*>(emitor); })
        mesh.userData = emitor;
}

} // namespace qlr
