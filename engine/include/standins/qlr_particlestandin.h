// Stand-in: the particle effect, until the particle subsystem exists. It
// carries what the script natives ask of an effect: named emitters with a
// value per emitter parameter, read back by parameter; it simulates and
// draws nothing. Its instance (qlr_instancestandin.h) starts with a copy of
// the emitters' values. Both record the calls they receive.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "resources/qlr_vobject.h"
#include "standins/qlr_standins.h"

namespace qlr {

struct IVariable;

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
    VObjectInstance* AllocInstance(Entity* entity, CStr name) override;

private:
    struct Emitor {
        QLR_MEMORY_OPERATORS
        BaseString<CStrTraits> name;
        EmitorParms parms;
    };
    Array<Emitor*> m_Emitors;
};

} // namespace qlr
