// The loader of particle effect files, in the line-oriented text form or in
// the chunk form "PTC1". Load reads either into one record per emitter (at
// most 32) and finds the materials; Apply turns the records into the
// effect's emitter definitions: converted units, derived flags, sampled
// curves, parameter texture rows and the effect's bounds. A refused file
// leaves the loader without records and releases the materials it found.
#pragma once

#include "particles/qlr_emitorrecord.h"
#include "resources/qlr_resource.h"

namespace qlr {

class CInputStream;
class ParticleEffect;

class QLR_API LoadParticleEffectResource : public LoadVObjectResource {
public:
    static constexpr uint TYPE_ID = TYPEID_LOADPARTICLEEFFECT;
    bool HasType(uint id) const override { return id == TYPE_ID || LoadVObjectResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadParticleEffectResource"; }

    static constexpr uint MAX_EMITORS = 32;
    static constexpr uint MAX_MATERIAL_NAME = 63;
    // The particle slots the rings of one effect's emitters may hold
    // together: each instance allocates every ring whole, so a file asking
    // for more is refused.
    static constexpr uint MAX_PARTICLES = 1u << 20;

    // Bound to the effect (null: a loader that only reads, finding
    // materials without loading them); holds a reference on it.
    explicit LoadParticleEffectResource(ParticleEffect* effect);
    ~LoadParticleEffectResource() override;
    LoadParticleEffectResource(const LoadParticleEffectResource&) = delete;
    LoadParticleEffectResource& operator=(const LoadParticleEffectResource&) = delete;

    CStr GetName() override;
    // Opens the effect's file by its name and reads it.
    bool DoLoad() override;
    bool Load(CInputStream* stream);
    void Apply() override;
    uint GetDataSize() override { return m_iDataSize; }
    ParticleEffect* GetObjectA() const { return m_pEffect; }

    uint GetNumRecords() const { return m_iNumRecords; }
    const EmitorRecord& GetRecord(uint i) const { return m_pRecords[i]; }
    float GetVelocityAffection() const { return m_fVelocityAffection; }

private:
    void FreeRecords();

    ParticleEffect* m_pEffect;
    EmitorRecord* m_pRecords = nullptr;
    uint m_iNumRecords = 0;
    float m_fVelocityAffection = 0.0f;
};

} // namespace qlr
