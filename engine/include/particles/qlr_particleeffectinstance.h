// The instance of a particle effect on one entity: one emitter state per
// emitter borrowed from the definitions' pools, the remembered emitter
// position, the velocity the owner passes on, the particles' local bounds
// and the job state of its simulation (0 idle, 1 queued, 2 queued and to be
// deleted once the job is settled). Saves hold the whole state, particles
// included.
#pragma once

#include <atomic>

#include "math/qlr_vector.h"
#include "world/qlr_particleeffectinstancebase.h"

namespace qlr {

class ParticleEffect;
struct PEmitor;

class QLR_API ParticleEffectInstance : public ParticleEffectInstanceBase {
    QLR_TYPE_INFO(ParticleEffectInstance, ParticleEffectInstanceBase, TYPEID_PARTICLEEFFECTINSTANCE)
public:
    static constexpr uint ALL_EMITORS = 0xFFFFFFFFu;
    // Set on every particle instance; with 0x100 the simulation gathers the
    // world's wind.
    static constexpr uint VIF_PARTICLES = 0x800000, VIF_WIND = 0x100;
    enum JobState : int { JOB_IDLE = 0, JOB_QUEUED = 1, JOB_DELETE = 2 };

    // An instance of no effect, without emitters (what a saved game's
    // factory makes).
    ParticleEffectInstance() = default;
    // The owner is the entity (or null: the origin).
    ParticleEffectInstance(ParticleEffect* effect, VObjectOwner* owner);
    ~ParticleEffectInstance() override;
    ParticleEffectInstance(const ParticleEffectInstance&) = delete;
    ParticleEffectInstance& operator=(const ParticleEffectInstance&) = delete;

    bool Init() override;
    void Unload() override;
    // Deletes the instance now, or, while its job is queued, once
    // EndSimulation has settled the job.
    void Destroy() override;
    // The local bounds moved by the matrix's translation.
    AAB ComputeWorldBoundBox(const Matrix43& matrix, uint flags) override;
    using VObjectInstance::ComputeWorldBoundBox;

    void Serialize(SerializeOutputAdapter& out) override;
    // Restores into the existing states. A state whose saved ring does not
    // fit the definition is restored empty, with a log line.
    void Serialize(SerializeInputAdapter& in) override;

    bool SetParm(uint emitter, uint parm, const IVariable* value) override;
    bool GetParm(uint emitter, uint parm, IVariable* value) override;
    uint GetTotalActiveParticles() const override;
    bool HasActiveParticles() const;
    bool IsLooped() const;
    void ResetPosition(Entity* entity) override;

    // Setters; ALL_EMITORS sets every emitter, another index is not checked.
    void SetBirthRate(uint emitter, float value);
    void SetBirthRateRND(uint emitter, float value);
    void SetVelocity(uint emitter, float value);
    void SetLifetime(uint emitter, float value);
    void SetRepeat(uint emitter, bool repeat);
    // Also keeps the changed states out of shared draw batches.
    void SetSize(uint emitter, float value);
    void SetVelocity(const Vector3& velocity) { m_Velocity = velocity; }
    void SetVelocityAffection(float affection) { m_fVelocityAffection = affection; }

    // Getters by emitter index (not checked).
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
    float GetElapsedTime(uint i) const;
    uint GetActiveParticles(uint i) const;
    bool GetSort(uint i) const;
    bool GetWind(uint i) const;
    float GetSpring(uint i) const;

    ParticleEffect* GetEffect() const;
    uint GetNumEmitors() const { return m_iNumStates; }
    PEmitor* GetState(uint i) const { return m_pStates[i]; }
    const float* GetPreviousPosition() const { return m_PrevPosition; }
    void SetPreviousPosition(const Vector3& p)
    {
        m_PrevPosition[0] = p.x;
        m_PrevPosition[1] = p.y;
        m_PrevPosition[2] = p.z;
    }
    const Vector3& GetInstanceVelocity() const { return m_Velocity; }
    float GetVelocityAffection() const { return m_fVelocityAffection; }
    const AAB& GetLocalBounds() const { return m_LocalBounds; }
    void SetLocalBounds(const AAB& bounds) { m_LocalBounds = bounds; }
    bool GetLastResult() const { return m_bResult; }
    void SetLastResult(bool result) { m_bResult = result; }
    bool IsFirstUpdate() const { return m_bFirstUpdate != 0; }
    void SetFirstUpdate(bool first) { m_bFirstUpdate = first ? 1 : 0; }
    int GetJobState() const { return m_iJobState.load(); }
    // Moves the job state from one value to another; false (and nothing
    // changed) when it did not hold the first.
    bool ChangeJobState(int from, int to) { return m_iJobState.compare_exchange_strong(from, to); }
    // The bytes the instance counts in the particle memory counter.
    uint GetInstanceSize() const;

    // While a job of the instance is queued, waits until the particle job
    // thread is idle, so the main thread reads and writes settled state.
    void WaitForJob() const;

private:
    template <class F> void ForEach(uint emitter, F f);
    void SetPosition(VObjectOwner* owner);

    PEmitor** m_pStates = nullptr;
    uint m_iNumStates = 0;
    float m_PrevPosition[4] = {};
    Vector3 m_Velocity{0.0f, 0.0f, 0.0f};
    float m_fVelocityAffection = 0.0f;
    bool m_bResult = false;
    uchar m_bFirstUpdate = 0;
    std::atomic<int> m_iJobState{0};
    bool m_bInitialized = false; // the states and the memory count are held
    AAB m_LocalBounds{-4.0f, -4.0f, -4.0f, 4.0f, 4.0f, 4.0f};
};

} // namespace qlr
