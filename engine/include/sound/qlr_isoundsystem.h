// The part of the sound system that does not touch the output: the
// registries of shaders, shader classes, samples, sound set definitions,
// sound sets and environments, the table of sound slots and handles, the
// registry of emitters with their sounds, and the resident samples kept
// within a memory budget (the oldest unloaded first). Output, voices,
// volumes, listeners, environments' effects and decoding are the back end's.
//
// The tables carry no lock: the back end calls the slot, handle and emitter
// operations under its own locks; the registries and the resident list
// belong to the main thread.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "sound/qlr_xsoundlist.h"
#include "sound/qlr_xsoundref.h"
#include "sound/qlr_xsoundsystem.h"

namespace qlr {

class TiXmlElement;
class XSoundEnv;
class XSoundSample;

class QLR_API ISoundSystem : public XSoundSystem {
    QLR_TYPE_INFO(ISoundSystem, XSoundSystem, TYPEID_ISOUNDSYSTEM)
public:
    static constexpr uint MAX_SOUNDS = 512;
    static constexpr uint MAX_EMITTERS = 512;
    static constexpr uint MAX_EMITTER_SOUNDS = 16;
    static constexpr uint DEFAULT_RESIDENT_BUDGET = 67108864;

    ISoundSystem();
    ~ISoundSystem() override;
    ISoundSystem(const ISoundSystem&) = delete;
    ISoundSystem& operator=(const ISoundSystem&) = delete;

    bool LoadShaders(SoundShaderCollection* collection) override;
    SoundShaderCollection* LoadShaderSources(CStr path) override;
    XSoundShader* GetShader(uint index) const override;
    XSoundShader* GetShader(CStr name, uint flags) override;
    bool ExistsShader(CStr name) const override;
    uint GetNumShaders() const override { return m_Shaders.Count(); }
    uint GetNumShaderClasses() const override { return m_ShaderClasses.Count(); }
    SoundShaderClass* GetShaderClass(uint index) const override;
    // Takes ownership; a class whose type name is registered already is
    // ignored and stays the caller's.
    void AddShaderClass(SoundShaderClass* cls) override;
    SoundShaderClass* FindShaderClass(CStr name) const override;
    bool LoadSoundsetDefinitions(CStr path) override;
    XSoundset* GetSoundset(CStr path) override;
    const XSoundsetDef* GetSoundsetDef(CStr name) const override;
    uint FindEnvironment(CStr name) const override;
    uint GetNumEnvironment() const override { return m_Environments.Count(); }
    CStr GetEnvironment(uint index) override;
    // The environment at an index; null out of range.
    XSoundEnv* GetEnvironmentObject(uint index) const { return index < m_Environments.Count() ? m_Environments[index] : nullptr; }

    // Loads the unloaded samples of a shader (not of a streamed one) with
    // the flags or-ed with the shader's. Always true.
    virtual bool Load(XSoundShader* shader, uint flags);
    // Loads one sample (the back end's).
    virtual bool Load(XSoundSample* sample, uint flags) = 0;
    // A new sample of that name (the back end's class); not registered yet.
    virtual XSoundSample* CreateSample(CStr name) = 0;

    // ---- Handles and slots
    uint ToHandle(const XSoundRef* ref) const;
    // The slot a handle names; null for 0, 0xFFFFFFFF and stale handles.
    XSoundRef* ToSoundRef(uint handle);
    const XSoundRef* ToSoundRef(uint handle) const;
    XSoundRef* GetSoundRef(uint index) { return &m_Refs[index]; }
    // Empties the free list, then appends the slots in index order.
    void InitSounds();
    // The slot at the head of the free list, unlinked; null when none.
    XSoundRef* TakeFreeSlot();
    // A freed slot: its generation moves on, it leaves its sound and goes to
    // the tail of the free list.
    void ReturnSlot(XSoundRef* ref);
    const XSoundList& GetFreeList() const { return m_FreeList; }

    // ---- Emitters
    // Registers a sound of an emitter: false, with nothing changed, when
    // the emitter has 16 sounds or no record is left.
    bool AddSourceRef(XSoundSource* source, uint handle);
    // Forgets a sound of an emitter; a handle the emitter does not hold
    // changes nothing.
    bool RemoveSourceRef(XSoundSource* source, uint handle);
    // The handles registered for an emitter, ascending; 0 and null when none.
    uint GetSourceHandles(const XSoundSource* source, const uint** handles) const;
    uint GetNumFreeEmitterRecords() const { return m_iFreeRecords; }

    // ---- Samples
    // The sample of that name with one more reference, created and
    // registered when there is none.
    XSoundSample* FindOrCreateSample(CStr name);
    XSoundSample* FindSample(CStr name) const;
    uint GetNumSamples() const { return m_Samples.Count(); }
    // A sample whose data arrived: counted against the budget, unloading
    // the oldest resident samples not playing and untouched for 2 frames
    // while the total is at or above the budget.
    void LRUInsert(XSoundSample* sample);
    void LRURemove(XSoundSample* sample);
    bool IsResident(XSoundSample* sample) const { return m_Resident.Find(ResidentEntry{sample, 0}) >= 0; }
    uint GetNumResident() const { return m_Resident.Count(); }
    uint GetResidentTotal() const { return m_iResidentTotal; }
    uint GetResidentBudget() const { return m_iResidentBudget; }
    void SetResidentBudget(uint bytes) { m_iResidentBudget = bytes; }

    // ---- Sets and environments
    uint GetNumSoundsets() const { return m_Soundsets.Count(); }
    uint GetNumSoundsetDefs() const { return m_SetDefs.Count(); }
    // Takes the caller's reference of the environment and registers it by
    // name (a name registered keeps its index); answers its index.
    uint AddEnvironment(XSoundEnv* environment);

    // Gives everything back before the registries go: the back end calls
    // it from its destructor. Lists what is still referenced.
    void Cleanup();

    // Objects leave the registries as they go.
    void RemoveShader(XSoundShader* shader);
    void RemoveSample(XSoundSample* sample);
    void RemoveSoundset(XSoundset* set);

protected:
    // Enters a new shader into the registries (the back end's CreateShader).
    void RegisterShader(XSoundShader* shader);
    // Reads one "setdef" element and the ones nested in it.
    void r_LoadXSoundsetDefinition(const TiXmlElement* element, const XSoundsetDef* parent);

private:
    struct EmitterEntry {
        const XSoundSource* source;
        uint record;
        bool operator<(const EmitterEntry& other) const { return source < other.source; }
        bool operator==(const EmitterEntry& other) const { return source == other.source; }
    };
    struct EmitterRecord {
        uint handles[MAX_EMITTER_SOUNDS];
        uint count;
        uint next; // the next record of its list
        uint prev;
    };
    static constexpr uint NO_RECORD = 0xFFFFFFFFu;
    // A resident sample with the size it was counted with: what leaves the
    // total is what entered it, whatever the sample reports by then.
    struct ResidentEntry {
        XSoundSample* sample;
        uint size;
        bool operator<(const ResidentEntry& other) const { return sample < other.sample; }
        bool operator==(const ResidentEntry& other) const { return sample == other.sample; }
    };
    using NameTraits = HashTraitsI;

    int FindEmitter(const XSoundSource* source) const;
    // Lists the objects under the title (unless there are none), makes them
    // forget this system and empties the set.
    template <class T> void ForgetLeaks(Set<T*>& objects, const char* title);
    void FreeRecord(uint record);

    XSoundList m_FreeList;
    XSoundRef m_Refs[MAX_SOUNDS];

    HashMap<CStr, XSoundsetDef*, NameTraits> m_SetDefNames;
    Array<XSoundsetDef*> m_SetDefs;
    HashMap<CStr, XSoundset*, NameTraits> m_SoundsetNames;
    Set<XSoundset*> m_Soundsets;
    HashMap<CStr, XSoundShader*, NameTraits> m_ShaderNames;
    Set<XSoundShader*> m_Shaders;
    HashMap<CStr, XSoundSample*, NameTraits> m_SampleNames;
    Set<XSoundSample*> m_Samples;
    Set<ResidentEntry> m_Resident;
    HashMap<CStr, uint, NameTraits> m_EnvironmentNames;
    Array<XSoundEnv*> m_Environments;
    HashMap<CStr, uint, NameTraits> m_ShaderClassNames;
    Array<SoundShaderClass*> m_ShaderClasses;

    Set<EmitterEntry> m_Emitters;
    EmitterRecord m_Records[MAX_EMITTERS];
    uint m_iFreeHead = NO_RECORD;
    uint m_iUsedHead = NO_RECORD;
    uint m_iFreeRecords = 0;

    uint m_iResidentTotal = 0;
    uint m_iResidentBudget = DEFAULT_RESIDENT_BUDGET;
};

} // namespace qlr
