#include "sound/qlr_isoundsystem.h"

#include <algorithm>

#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "files/qlr_xml.h"
#include "resources/qlr_resourcemanager.h"
#include "sound/qlr_soundshaderclass.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_soundshaderparser.h"
#include "sound/qlr_soundshadersource.h"
#include "sound/qlr_xsoundenv.h"
#include "sound/qlr_xsoundsample.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsetdef.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xsoundsource.h"

namespace qlr {

ISoundSystem::ISoundSystem()
{
    for (uint i = 0; i < MAX_EMITTERS; ++i) {
        EmitterRecord& record = m_Records[i];
        record.count = 0;
        record.prev = i ? i - 1 : NO_RECORD;
        record.next = i + 1 < MAX_EMITTERS ? i + 1 : NO_RECORD;
    }
    m_iFreeHead = 0;
    m_iFreeRecords = MAX_EMITTERS;
}

ISoundSystem::~ISoundSystem()
{
    // Whatever the back end left: objects still referenced forget this
    // system, so their last release does not reach it.
    for (XSoundSample* sample : m_Samples)
        sample->m_pOwner = nullptr;
    for (XSoundShader* shader : m_Shaders)
        shader->m_pOwner = nullptr;
    for (XSoundset* set : m_Soundsets)
        set->m_pOwner = nullptr;
    for (uint i = m_SetDefs.Count(); i-- > 0;)
        delete m_SetDefs[i];
    for (uint i = m_ShaderClasses.Count(); i-- > 0;)
        delete m_ShaderClasses[i];
    for (uint i = m_Environments.Count(); i-- > 0;)
        m_Environments[i]->Release();
}

// ---- Shaders and shader classes

bool ISoundSystem::LoadShaders(SoundShaderCollection* collection)
{
    if (!collection)
        return true;
    for (uint i = 0; i < collection->GetNumSources(); ++i) {
        auto* source = dynamic_cast<SoundShaderSource*>(collection->GetSource(i));
        if (!source)
            continue;
        if (XSoundShader* shader = CreateShader(source->GetName()))
            shader->InitFromSource(source);
    }
    return true;
}

SoundShaderCollection* ISoundSystem::LoadShaderSources(CStr path)
{
    auto* cls = SoundShaderClass::SafeCast(FindShaderClass(CStr("SoundShaderClass")));
    if (!cls)
        return nullptr;
    auto* collection = new SoundShaderCollection();
    if (!collection)
        return nullptr;
    SoundShaderParser parser(collection);
    if (parser.Parse(path, true) != PE_OK || !collection->Read(parser, cls)) {
        delete collection;
        return nullptr;
    }
    return collection;
}

XSoundShader* ISoundSystem::GetShader(uint index) const
{
    return index < m_Shaders.Count() ? m_Shaders[index] : nullptr;
}

XSoundShader* ISoundSystem::GetShader(CStr name, uint flags)
{
    XSoundShader* shader = name.cstr() ? m_ShaderNames.Find(name) : nullptr;
    if (!shader) {
        if (!(flags & SSL_QUIET))
            LogSeamF(4, "Missing sound shader %s", name.cstr() ? name.cstr() : "");
        return nullptr;
    }
    shader->AddRef();
    if (flags & SSL_LOADNOW)
        Load(shader, flags & (SSL_QUIET | SSL_LOADNOW));
    return shader;
}

bool ISoundSystem::ExistsShader(CStr name) const
{
    return name.cstr() && m_ShaderNames.FindEntry(name);
}

bool ISoundSystem::Load(XSoundShader* shader, uint flags)
{
    if (!shader || shader->IsFlagSet(SSF_STREAM))
        return true;
    for (uint i = 0; i < shader->GetNumSamples(); ++i) {
        XSoundSample* sample = shader->GetSample(i);
        if (sample && sample->IsNotLoaded())
            Load(sample, flags | shader->GetFlags());
    }
    return true;
}

void ISoundSystem::RegisterShader(XSoundShader* shader)
{
    m_Shaders.Insert(shader);
    m_ShaderNames.Insert(shader->GetName(), shader);
}

void ISoundSystem::RemoveShader(XSoundShader* shader)
{
    m_Shaders.Remove(shader);
    // A second shader of a taken name is not the one the name finds.
    if (shader->GetName().cstr() && m_ShaderNames.Find(shader->GetName()) == shader)
        m_ShaderNames.Remove(shader->GetName());
}

SoundShaderClass* ISoundSystem::GetShaderClass(uint index) const
{
    return index < m_ShaderClasses.Count() ? m_ShaderClasses[index] : nullptr;
}

void ISoundSystem::AddShaderClass(SoundShaderClass* cls)
{
    if (!cls || m_ShaderClassNames.FindEntry(CStr(cls->GetTypeName())))
        return;
    if (m_ShaderClasses.Insert(cls) < 0)
        return;
    m_ShaderClassNames.Insert(CStr(cls->GetTypeName()), m_ShaderClasses.Count() - 1);
}

SoundShaderClass* ISoundSystem::FindShaderClass(CStr name) const
{
    uint index = 0;
    if (!name.cstr() || !m_ShaderClassNames.Find(name, index))
        return nullptr;
    return m_ShaderClasses[index];
}

// ---- Handles and slots

uint ISoundSystem::ToHandle(const XSoundRef* ref) const
{
    const uint index = static_cast<uint>(ref - m_Refs);
    return index | ref->GetGeneration() << XSoundRef::INDEX_BITS;
}

XSoundRef* ISoundSystem::ToSoundRef(uint handle)
{
    if (handle == SOUND_NOT_PLAYING || handle == SOUND_NO_SHADER)
        return nullptr;
    XSoundRef* ref = &m_Refs[handle & XSoundRef::INDEX_MASK];
    return ref->GetGeneration() == handle >> XSoundRef::INDEX_BITS ? ref : nullptr;
}

const XSoundRef* ISoundSystem::ToSoundRef(uint handle) const
{
    return const_cast<ISoundSystem*>(this)->ToSoundRef(handle);
}

void ISoundSystem::InitSounds()
{
    m_FreeList.Reset();
    for (XSoundRef& ref : m_Refs)
        m_FreeList.Append(&ref);
}

XSoundRef* ISoundSystem::TakeFreeSlot()
{
    return m_FreeList.TakeHead();
}

void ISoundSystem::ReturnSlot(XSoundRef* ref)
{
    ref->NextGeneration();
    ref->sound = nullptr;
    m_FreeList.Append(ref);
}

// ---- Emitters

int ISoundSystem::FindEmitter(const XSoundSource* source) const
{
    EmitterEntry key{source, 0};
    return m_Emitters.Find(key);
}

bool ISoundSystem::AddSourceRef(XSoundSource* source, uint handle)
{
    if (!source || source->GetNumSoundRefs() >= MAX_EMITTER_SOUNDS)
        return false;
    uint recordIndex;
    const int found = FindEmitter(source);
    if (found >= 0) {
        recordIndex = m_Emitters[static_cast<uint>(found)].record;
    } else {
        if (m_iFreeHead == NO_RECORD)
            return false;
        recordIndex = m_iFreeHead;
        if (!m_Emitters.Insert(EmitterEntry{source, recordIndex}))
            return false;
        EmitterRecord& record = m_Records[recordIndex];
        m_iFreeHead = record.next;
        if (m_iFreeHead != NO_RECORD)
            m_Records[m_iFreeHead].prev = NO_RECORD;
        --m_iFreeRecords;
        record.count = 0;
        record.prev = NO_RECORD;
        record.next = m_iUsedHead;
        if (m_iUsedHead != NO_RECORD)
            m_Records[m_iUsedHead].prev = recordIndex;
        m_iUsedHead = recordIndex;
    }
    EmitterRecord& record = m_Records[recordIndex];
    if (record.count >= MAX_EMITTER_SOUNDS)
        return false;
    uint at = 0;
    while (at < record.count && record.handles[at] < handle)
        ++at;
    for (uint i = record.count; i > at; --i)
        record.handles[i] = record.handles[i - 1];
    record.handles[at] = handle;
    ++record.count;
    source->AddSoundRef();
    return true;
}

void ISoundSystem::FreeRecord(uint recordIndex)
{
    EmitterRecord& record = m_Records[recordIndex];
    if (record.prev != NO_RECORD)
        m_Records[record.prev].next = record.next;
    else
        m_iUsedHead = record.next;
    if (record.next != NO_RECORD)
        m_Records[record.next].prev = record.prev;
    record.count = 0;
    record.prev = NO_RECORD;
    record.next = m_iFreeHead;
    if (m_iFreeHead != NO_RECORD)
        m_Records[m_iFreeHead].prev = recordIndex;
    m_iFreeHead = recordIndex;
    ++m_iFreeRecords;
}

bool ISoundSystem::RemoveSourceRef(XSoundSource* source, uint handle)
{
    const int found = FindEmitter(source);
    if (found < 0)
        return false;
    const uint recordIndex = m_Emitters[static_cast<uint>(found)].record;
    EmitterRecord& record = m_Records[recordIndex];
    const uint* end = record.handles + record.count;
    const uint* begin = record.handles;
    const uint* at = std::lower_bound(begin, end, handle);
    if (at == end || *at != handle)
        return false;
    const uint i = static_cast<uint>(at - record.handles);
    for (uint j = i; j + 1 < record.count; ++j)
        record.handles[j] = record.handles[j + 1];
    --record.count;
    source->RemoveSoundRef();
    if (record.count == 0) {
        FreeRecord(recordIndex);
        m_Emitters.RemoveAt(static_cast<uint>(found));
    }
    return true;
}

uint ISoundSystem::GetSourceHandles(const XSoundSource* source, const uint** handles) const
{
    const int found = FindEmitter(source);
    if (found < 0) {
        *handles = nullptr;
        return 0;
    }
    const EmitterRecord& record = m_Records[m_Emitters[static_cast<uint>(found)].record];
    *handles = record.handles;
    return record.count;
}

// ---- Samples

XSoundSample* ISoundSystem::FindSample(CStr name) const
{
    return name.cstr() ? m_SampleNames.Find(name) : nullptr;
}

XSoundSample* ISoundSystem::FindOrCreateSample(CStr name)
{
    if (!name.cstr())
        return nullptr;
    if (XSoundSample* sample = m_SampleNames.Find(name)) {
        sample->AddRef();
        return sample;
    }
    XSoundSample* sample = CreateSample(name);
    if (!sample)
        return nullptr;
    m_Samples.Insert(sample);
    m_SampleNames.Insert(sample->GetName(), sample);
    return sample;
}

void ISoundSystem::RemoveSample(XSoundSample* sample)
{
    LRURemove(sample);
    m_Samples.Remove(sample);
    if (sample->GetName().cstr() && m_SampleNames.Find(sample->GetName()) == sample)
        m_SampleNames.Remove(sample->GetName());
}

void ISoundSystem::LRUInsert(XSoundSample* sample)
{
    if (!sample)
        return;
    const bool resident = IsResident(sample);
    const uint size = sample->GetSize();
    if (!resident)
        m_iResidentTotal += size;
    if (m_iResidentTotal >= m_iResidentBudget) {
        struct Candidate {
            XSoundSample* sample;
            uint age;
        };
        Array<Candidate> candidates;
        for (const ResidentEntry& entry : m_Resident) {
            XSoundSample* other = entry.sample;
            if (other == sample || other->IsPlaying())
                continue;
            if (!other->IsLoaded() && other->ResourceRef::IsLoading())
                continue;
            const uint age = other->GetAge();
            if (age >= 2)
                candidates.Insert(Candidate{other, age});
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.age > b.age; });
        for (const Candidate& candidate : candidates) {
            if (m_iResidentTotal < m_iResidentBudget)
                break;
            // Out of the resident list first, then its data goes.
            LRURemove(candidate.sample);
            candidate.sample->Unload();
        }
    }
    // A sample applied again while resident is counted once.
    if (!resident && !m_Resident.Insert(ResidentEntry{sample, size}))
        m_iResidentTotal -= size;
}

void ISoundSystem::LRURemove(XSoundSample* sample)
{
    const int at = m_Resident.Find(ResidentEntry{sample, 0});
    if (at < 0)
        return;
    const uint size = m_Resident[static_cast<uint>(at)].size;
    m_Resident.RemoveAt(static_cast<uint>(at));
    m_iResidentTotal = size > m_iResidentTotal ? 0 : m_iResidentTotal - size;
}

// ---- Sound sets

bool ISoundSystem::LoadSoundsetDefinitions(CStr path)
{
    if (m_SetDefs.Count() || !path.cstr())
        return false;
    TiXmlDocument document(path.cstr());
    if (!document.LoadFile())
        return false;
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return false;
    for (const TiXmlElement* e = root->FirstChildElement("setdef"); e; e = e->NextSiblingElement("setdef"))
        r_LoadXSoundsetDefinition(e, nullptr);
    return true;
}

void ISoundSystem::r_LoadXSoundsetDefinition(const TiXmlElement* element, const XSoundsetDef* parent)
{
    auto* def = new XSoundsetDef(element->Attribute("name", static_cast<const char*>(nullptr)).cstr());
    if (!def)
        return;
    if (parent) {
        for (const XSoundsetDef::Def& entry : parent->GetDefs())
            def->AddDef(entry.id, entry.description);
    }
    def->Load(element);
    if (m_SetDefs.Insert(def) < 0) {
        delete def;
        return;
    }
    // A definition without a name is owned but cannot be found by name.
    if (def->GetName().cstr())
        m_SetDefNames.Insert(def->GetName(), def);
    for (const TiXmlElement* e = element->FirstChildElement("setdef"); e; e = e->NextSiblingElement("setdef"))
        r_LoadXSoundsetDefinition(e, def);
}

const XSoundsetDef* ISoundSystem::GetSoundsetDef(CStr name) const
{
    return name.cstr() ? m_SetDefNames.Find(name) : nullptr;
}

XSoundset* ISoundSystem::GetSoundset(CStr path)
{
    if (!path.cstr())
        return nullptr;
    if (XSoundset* set = m_SoundsetNames.Find(path)) {
        set->AddRef();
        return set;
    }
    TiXmlDocument document(path.cstr());
    if (!document.LoadFile())
        return nullptr;
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return nullptr;
    CStr defName = root->Attribute("def", static_cast<const char*>(nullptr));
    if (defName.IsEmpty())
        return nullptr;
    const XSoundsetDef* def = GetSoundsetDef(defName);
    if (!def)
        return nullptr;
    auto* set = new XSoundset(this, def);
    if (!set || !set->Init()) {
        delete set;
        return nullptr;
    }
    set->Load(root);
    set->SetName(path.cstr());
    m_Soundsets.Insert(set);
    m_SoundsetNames.Insert(set->GetName(), set);
    return set;
}

void ISoundSystem::RemoveSoundset(XSoundset* set)
{
    if (!m_Soundsets.Remove(set))
        return;
    if (set->GetName().cstr() && m_SoundsetNames.Find(set->GetName()) == set)
        m_SoundsetNames.Remove(set->GetName());
}

// ---- Environments

uint ISoundSystem::AddEnvironment(XSoundEnv* environment)
{
    if (!environment)
        return 0xFFFFFFFFu;
    if (m_Environments.Insert(environment) < 0) {
        environment->Release();
        return 0xFFFFFFFFu;
    }
    const uint index = m_Environments.Count() - 1;
    m_EnvironmentNames.Insert(environment->GetName(), index);
    return index;
}

uint ISoundSystem::FindEnvironment(CStr name) const
{
    uint index = 0;
    if (!name.cstr() || !m_EnvironmentNames.Find(name, index))
        return 0xFFFFFFFFu;
    return index;
}

CStr ISoundSystem::GetEnvironment(uint index)
{
    return index < m_Environments.Count() ? m_Environments[index]->GetName() : CStr();
}

// ---- Shutdown

template <class T> void ISoundSystem::ForgetLeaks(Set<T*>& objects, const char* title)
{
    if (objects.Count()) {
        LogSeamText(4, title);
        for (T* object : objects)
            LogSeamText(4, object->GetName().cstr() ? object->GetName().cstr() : "");
        LogSeamText(4, "--- end ---");
    }
    for (T* object : objects)
        object->m_pOwner = nullptr;
    objects.Clear();
}

void ISoundSystem::Cleanup()
{
    for (XSoundSample* sample : m_Samples) {
        if (ResourceManager* manager = sample->GetManager())
            manager->CancelLoading(sample);
    }
    for (uint i = m_Shaders.Count(); i-- > 0;) {
        if (i < m_Shaders.Count())
            m_Shaders[i]->Release();
    }
    for (uint i = m_SetDefs.Count(); i-- > 0;)
        delete m_SetDefs[i];
    m_SetDefs.Clear();
    m_SetDefNames.Clear();
    // What is still referenced is listed and forgets this system: its last
    // release must not reach registries that are gone.
    ForgetLeaks(m_Shaders, "--- Sound shaders leaks: ---");
    m_ShaderNames.Clear();
    ForgetLeaks(m_Soundsets, "--- SoundSet leaks: ---");
    m_SoundsetNames.Clear();
    for (uint i = m_Environments.Count(); i-- > 0;)
        m_Environments[i]->Release();
    m_Environments.Clear();
    m_EnvironmentNames.Clear();
    for (uint i = m_ShaderClasses.Count(); i-- > 0;)
        delete m_ShaderClasses[i];
    m_ShaderClasses.Clear();
    m_ShaderClassNames.Clear();
}

} // namespace qlr
