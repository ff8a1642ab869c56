// Stand-ins of the instance classes whose empty objects the resource
// manager's item factories create: the placed copies of sprites and particle
// effects. Their real classes belong to the particle subsystem; until it
// exists the sprite's carries only its type id and name over the real
// visual-object instance, and the particle effect's the parameter interface
// the script natives drive (qlr_particlestandin.h), recording its calls.
#pragma once
#include "math/qlr_vector.h"
#include "resources/qlr_vobject.h"
#include "standins/qlr_particlestandin.h"

namespace qlr {

// Stand-in: an instance of a sprite, with the size (width, height) and the
// direction the sprite materials place its quad by.
class QLR_API VSpriteInstance : public VObjectInstance {
    QLR_TYPE_INFO(VSpriteInstance, VObjectInstance, TYPEID_VSPRITEINSTANCE)
public:
    VSpriteInstance() = default;
    VSpriteInstance(VObject* object, VObjectOwner* owner) : VObjectInstance(object, owner) {}

    const Vector2& GetSize() const { return m_Size; }
    void SetSize(const Vector2& size) { m_Size = size; }
    const Vector3& GetDirection() const { return m_Direction; }
    void SetDirection(const Vector3& direction) { m_Direction = direction; }

private:
    Vector2 m_Size = Vector2(1.0f, 1.0f);
    Vector3 m_Direction = Vector3(0.0f, 0.0f, 1.0f);
};

// Stand-in: an instance of a particle effect. It holds its own copy of the
// effect's emitter values (none when made without an effect), a count of
// active particles a test may set, and the emitter position the instance
// remembers between frames.
class QLR_API ParticleEffectInstance : public VObjectInstance, public CallRecord {
    QLR_TYPE_INFO(ParticleEffectInstance, VObjectInstance, TYPEID_PARTICLEEFFECTINSTANCE)
public:
    ParticleEffectInstance() = default;
    // Joins the effect like any instance and copies its emitters' values.
    ParticleEffectInstance(ParticleEffect* effect, VObjectOwner* owner);
    ~ParticleEffectInstance() override;
    ParticleEffectInstance(const ParticleEffectInstance&) = delete;
    ParticleEffectInstance& operator=(const ParticleEffectInstance&) = delete;

    uint GetNumEmitors() const { return m_Emitors.Count(); }
    const EmitorParms* GetEmitorParms(uint i) const { return i < m_Emitors.Count() ? m_Emitors[i] : nullptr; }

    // Emitter ParticleEffect::ALL_EMITORS sets every emitter; false (and
    // nothing changed) for an emitter past the last or a parameter the
    // values do not take.
    bool SetParm(uint emitter, uint parm, const IVariable* value);
    // The instance's value; false as for SetParm (ALL_EMITORS included).
    bool GetParm(uint emitter, uint parm, IVariable* value);
    uint GetTotalActiveParticles() const { return m_iActiveParticles; }
    void SetTotalActiveParticles(uint count) { m_iActiveParticles = count; }

    // The remembered emitter position: three floats and a fourth kept 0.
    float m_Position[4] = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    Array<EmitorParms*> m_Emitors;
    uint m_iActiveParticles = 0;
};

} // namespace qlr
