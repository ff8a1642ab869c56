#include "sound/qlr_xsoundshader.h"

#include <cstdlib>

#include "core/qlr_logseam.h"
#include "sound/qlr_isoundsystem.h"
#include "sound/qlr_soundshaderclass.h"
#include "sound/qlr_soundshadersource.h"
#include "sound/qlr_xsoundsample.h"

namespace qlr {

namespace {

XSoundShader::RandomFunction g_RandomFunction = &std::rand;

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr float kFullCircle = 6.2831855f;

float LimitAngle(float radians)
{
    return radians < 0.0f ? 0.0f : (radians > kFullCircle ? kFullCircle : radians);
}

} // namespace

XSoundShader::RandomFunction XSoundShader::SetRandomFunction(RandomFunction function)
{
    RandomFunction previous = g_RandomFunction;
    g_RandomFunction = function ? function : &std::rand;
    return previous;
}

XSoundShader::XSoundShader(ISoundSystem* owner, CStr name) : m_pOwner(owner), m_pSample(nullptr)
{
    SetName(name.cstr());
    m_Cone = XSoundCone{45.0f * kDegreesToRadians, 90.0f * kDegreesToRadians, 1.0f, 0.708f, 0.0f, 0.25f, 0.708f,
                        1.0f};
}

XSoundShader::~XSoundShader()
{
    ReleaseSamples();
    if (m_pOwner)
        m_pOwner->RemoveShader(this);
}

bool XSoundShader::InitFromSource(const SoundShaderSource* source)
{
    if (!source)
        return false;
    using C = SoundShaderClass;
    m_fVolume = source->GetScalarDef(C::VOLUME, 1.0f);
    m_iRate = static_cast<ushort>(source->GetIntegerDef(C::FREQUENCY, 0));
    const int priority = source->GetIntegerDef(C::PRIORITY, 0);
    m_iPriority = static_cast<signed char>(priority < -128 ? -128 : (priority > 127 ? 127 : priority));
    m_fRolloff = source->GetScalarDef(C::ROLLOFF, 1.0f);
    m_fDoppler = source->GetScalarDef(C::DOPPLER, 1.0f);
    m_iLoopBegin = static_cast<uint>(source->GetIntegerDef(C::BEGINLOOP, 0));
    m_iLoopEnd = static_cast<uint>(source->GetIntegerDef(C::ENDLOOP, 0));
    if (m_iLoopEnd < m_iLoopBegin) {
        uint end = m_iLoopBegin;
        m_iLoopBegin = m_iLoopEnd;
        m_iLoopEnd = end;
    }
    m_fRange = source->GetScalarDef(C::RANGE, 8192.0f);
    m_fMinRange = source->GetScalarDef(C::MINRANGE, 16.0f);
    if (m_fMinRange >= m_fRange)
        m_fMinRange = 0.75f * m_fRange;

    m_iFlags = 0;
    if (source->IsVariableSet(C::TYPE)) {
        switch (source->GetInteger(C::TYPE)) {
        case 1: m_iFlags |= SSF_AMBIENT; break;
        case 2: m_iFlags |= SSF_SPATIAL; break;
        case 3: m_iFlags |= SSF_MUSIC; break;
        default: break;
        }
    }
    if (source->GetBooleanDef(C::FREQCONTROL, false))
        m_iFlags |= SSF_FREQCONTROL;
    if (source->GetBooleanDef(C::STREAM, false))
        m_iFlags |= SSF_STREAM;
    if (m_iLoopBegin != m_iLoopEnd)
        m_iFlags |= SSF_LOOP;
    if (source->GetBooleanDef(C::CYCLE, false))
        m_iFlags |= SSF_CYCLE;
    if (source->GetBooleanDef(C::DIRECTIONAL, false))
        m_iFlags |= SSF_DIRECTIONAL;
    if (source->GetBooleanDef(C::NOTEST, false))
        m_iFlags |= SSF_NOTEST;

    m_Cone.innerAngle = LimitAngle(source->GetScalarDef(C::INNERCONEANGLE, 45.0f) * kDegreesToRadians);
    const float outer = source->GetScalarDef(C::OUTERCONEANGLE, 90.0f) * kDegreesToRadians;
    m_Cone.outerAngle = LimitAngle(outer > m_Cone.innerAngle ? outer : m_Cone.innerAngle);
    m_Cone.innerVolume = source->GetScalarDef(C::INNERCONEVOLUME, 1.0f);
    m_Cone.outerVolume = source->GetScalarDef(C::OUTERCONEVOLUME, 0.708f);
    m_Cone.innerLPF = source->GetScalarDef(C::INNERCONELPF, 0.0f);
    m_Cone.outerLPF = source->GetScalarDef(C::OUTERCONELPF, 0.25f);
    m_Cone.innerReverb = source->GetScalarDef(C::INNERCONEREVERB, 0.708f);
    m_Cone.outerReverb = source->GetScalarDef(C::OUTERCONEREVERB, 1.0f);

    // The samples: an unchanged list of names keeps what it has.
    const Array<String>& names = source->GetSamples();
    bool same = m_iNumSamples != 0 && names.Count() == m_iNumSamples;
    for (uint i = 0; same && i < m_iNumSamples; ++i)
        same = GetSampleByIndex(i)->GetName() == CStr(names[i].cstr());
    if (same)
        return true;

    // The samples the new list keeps stay held across the change, so none of
    // them is unloaded in between.
    Array<XSoundSample*> held;
    for (uint i = 0; i < m_iNumSamples; ++i) {
        XSoundSample* sample = GetSampleByIndex(i);
        sample->AddRef();
        held.Insert(sample);
    }
    ReleaseSamples();
    const uint wanted = names.Count() > 0xFFFFu ? 0xFFFFu : names.Count();
    XSoundSample** list = nullptr;
    if (wanted > 1) {
        list = static_cast<XSoundSample**>(MemoryManager::Alloc(wanted * static_cast<uint>(sizeof(XSoundSample*))));
        if (!list)
            LogSeamF(4, "Sound shader %s: no memory for its samples", GetName().cstr());
    }
    uint count = 0;
    for (uint i = 0; m_pOwner && i < wanted && (wanted == 1 || list); ++i) {
        XSoundSample* sample = m_pOwner->FindOrCreateSample(CStr(names[i].cstr()));
        if (!sample)
            continue;
        if (m_iFlags & SSF_STREAM)
            sample->SetFlags(XSoundSample::FLAG_STREAMED);
        if (list)
            list[count++] = sample;
        else
            m_pSample = sample, count = 1;
    }
    if (list && count <= 1) {
        XSoundSample* only = count ? list[0] : nullptr;
        MemoryManager::Free(list);
        m_pSample = only;
    } else if (list) {
        m_pSamples = list;
    }
    m_iNumSamples = static_cast<ushort>(count);
    m_iSelection = 0;
    for (XSoundSample* sample : held)
        sample->Release();
    return true;
}

XSoundSample* XSoundShader::GetSampleByIndex(uint index) const
{
    if (m_iNumSamples == 0)
        return nullptr;
    if (m_iNumSamples == 1)
        return m_pSample;
    return index < m_iNumSamples ? m_pSamples[index] : nullptr;
}

XSoundSample* XSoundShader::GetSample(uint index, bool)
{
    const uint n = m_iNumSamples;
    if (n <= 1 || index != 0xFFFFFFFFu)
        return GetSampleByIndex(index);
    if (m_iFlags & SSF_CYCLE) {
        if (m_iSelection >= n)
            m_iSelection = 0;
        XSoundSample* sample = m_pSamples[m_iSelection];
        m_iSelection = static_cast<ushort>(m_iSelection + 1u >= n ? 0u : m_iSelection + 1u);
        return sample;
    }
    // A draw of 0 ... 32767: the low 15 bits of the C library's rand,
    // whose range reaches far beyond that here.
    const uint r = static_cast<uint>(g_RandomFunction()) & 0x7FFFu;
    uint pick = static_cast<uint>(static_cast<uint64>(r) * (n - 1) / 32767u);
    if (pick >= m_iSelection)
        ++pick;
    if (pick > n - 1)
        pick = n - 1;
    m_iSelection = static_cast<ushort>(pick);
    return m_pSamples[pick];
}

CStr XSoundShader::GetSampleName(uint index) const
{
    XSoundSample* sample = GetSampleByIndex(index);
    return sample ? sample->GetName() : CStr();
}

void XSoundShader::ReleaseSamples()
{
    if (m_iNumSamples == 1) {
        m_pSample->Release();
    } else if (m_iNumSamples > 1) {
        for (uint i = 0; i < m_iNumSamples; ++i)
            m_pSamples[i]->Release();
        MemoryManager::Free(m_pSamples);
    }
    m_pSample = nullptr;
    m_iNumSamples = 0;
}

} // namespace qlr
