// The visual object resource of a particle effect: the emitter definitions
// its loader built (LoadParticleEffectResource), the OR of the emitters'
// file flags, the velocity affection the file gives, and the bounds of the
// emitters. Its instances (ParticleEffectInstance) borrow emitter states
// from the definitions' pools. The world draws it through the current
// particle system.
#pragma once

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "particles/qlr_emitordef.h"
#include "world/qlr_particleeffectbase.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

class BaseWorld;
class ParticleEffectInstance;

class QLR_API ParticleEffect : public ParticleEffectBase, public WorldVisual {
    QLR_TYPE_INFO(ParticleEffect, ParticleEffectBase, TYPEID_PARTICLEEFFECT)
public:
    ParticleEffect();
    ~ParticleEffect() override;
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    // Empties the effect: bounds (0, 0, 0)-(0, 0, 0), radius 256, no
    // emitters, flags and affection 0, sort version -1.
    void Init();
    // Gives back the memory count, the materials and the definitions.
    void Unload() override;
    LoadResource* CreateResourceLoader() override;
    // Reads either encoding from the stream and applies it at once; false
    // (and the effect empty) when the file is refused.
    bool Load(CInputStream* stream) override;
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr name) override;
    uint GetSize() override;
    // Hands the entity to the current particle system's list of emitters
    // to draw.
    bool Render(const TVisibleEntity& entity, Pipeline* pipeline) override;
    bool RenderGroup(TVisibleEntity* list, uint first, VisibleGroup* group, Pipeline* pipeline) override;
    // Advances the instance by dt: at once when no world update is running
    // or the effect collides, otherwise as a job settled by the particle
    // system's EndSimulation. Answers the result of the last completed
    // step (non-zero when every emitter had finished its cycle); 0 for a
    // dt of 0 or while a job of the instance is queued.
    int UpdateAnim(Entity* entity, VObjectInstance* instance, float dt, uint flags,
                   AnimMovement* movement) override;
    // Steps every emitter of the instance and sets its bounds and previous
    // position; true when every emitter reported its cycle finished.
    bool InternalUpdate(BaseWorld* world, Entity* entity, ParticleEffectInstance* instance, float dt, uint flags,
                        const Matrix43& transform, const AAB& entityBounds, const Vector3& inherited);

    uint GetNumEmitors() const override { return m_iNumEmitors; }
    const char* EmitorName(uint i) const override;
    // The first emitter whose name equals name without regard to case;
    // 0xFFFFFFFF when none does.
    uint GetEmitorIndex(const char* name) const;
    uint GetEmitorNames(const char** names, uint capacity) override;
    // The definition's value, converted as an instance's; the current time
    // and the active count are 0 here.
    bool GetParm(uint emitter, uint parm, IVariable* value) override;

    EmitorDef* GetEmitor(uint i) const { return m_pEmitors + i; }
    EmitorDef* GetEmitors() const { return m_pEmitors; }
    uint GetFlags() const { return m_iFlags; }
    float GetVelocityAffection() const { return m_fVelocityAffection; }
    int GetSortVersion() const { return m_iSortVersion; }
    void SetSortVersion(int version) { m_iSortVersion = version; }

    // Definition getters; the index is not checked.
    const Vector3& GetConeAngle(uint i) const;
    const Vector3& GetEmitOffset(uint i) const;
    float GetVelocity(uint i) const;
    float GetAngularVelocity(uint i) const;
    float GetSize(uint i) const;
    float GetStretch(uint i) const;
    bool GetRandomAngle(uint i) const;
    bool GetRandomRotation(uint i) const;
    float GetAirResistance(uint i) const;
    float GetAirResistanceRand(uint i) const;
    float GetGravityScale(uint i) const;
    float GetGravityScaleRand(uint i) const;
    float GetBirthRate(uint i) const;
    float GetBirthRateRand(uint i) const;
    float GetLifetime(uint i) const;
    float GetLifetimeRand(uint i) const;
    float GetEffectTime(uint i) const;
    bool GetRepeat(uint i) const;
    float GetSpring(uint i) const;

private:
    friend class LoadParticleEffectResource;
    // Allocates count fresh definitions (the old ones destroyed first).
    void AllocEmitors(uint count);
    void FreeEmitors();

    EmitorDef* m_pEmitors = nullptr;
    uint m_iNumEmitors = 0;
    uint m_iFlags = 0;
    float m_fVelocityAffection = 0.0f;
    int m_iSortVersion = -1;
    // What the memory counter holds for this effect.
    uint m_iCountedSize = 0;
};

} // namespace qlr
