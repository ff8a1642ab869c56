#include "sound/qlr_loadsampleresource.h"

#include "core/qlr_logseam.h"
#include "files/qlr_vfile.h"
#include "sound/qlr_xaudio2sample.h"
#include "sound/qlr_xaudio2system.h"

namespace qlr {

LoadSampleResource::LoadSampleResource(XAudio2Sample* sample, int) : LoadResource(sample)
{
    if (sample)
        sample->AddRef();
}

LoadSampleResource::LoadSampleResource(const LoadSampleResource& other)
    : LoadResource(other.GetSample()), m_bResult(other.m_bResult)
{
    if (XAudio2Sample* sample = GetSample())
        sample->AddRef();
}

LoadSampleResource& LoadSampleResource::operator=(const LoadSampleResource& other)
{
    if (this == &other)
        return *this;
    XAudio2Sample* previous = GetSample();
    m_pResource = other.m_pResource;
    if (XAudio2Sample* sample = GetSample())
        sample->AddRef();
    if (previous)
        previous->Release();
    m_bResult = other.m_bResult;
    return *this;
}

LoadSampleResource::~LoadSampleResource()
{
    if (XAudio2Sample* sample = GetSample()) {
        if (sample->GetPendingRequest() == this)
            sample->FinishLoading(this);
        sample->Release();
    }
}

XAudio2Sample* LoadSampleResource::GetSample() const
{
    return static_cast<XAudio2Sample*>(static_cast<XSoundSample*>(m_pResource));
}

CStr LoadSampleResource::GetName()
{
    XAudio2Sample* sample = GetSample();
    return sample ? sample->GetName() : CStr();
}

uint LoadSampleResource::GetDataSize()
{
    XAudio2Sample* sample = GetSample();
    return sample ? sample->GetSize() : 0;
}

bool LoadSampleResource::DoLoad()
{
    m_bResult = false;
    XAudio2Sample* sample = GetSample();
    SampleType type = SAMPLE_NONE;
    VFile* file = sample ? sample->OpenFile(&type) : nullptr;
    if (!file)
        return false;
    m_bResult = type == SAMPLE_OGG ? sample->LoadOGG(file) : sample->LoadRIFF(file);
    file->Close();
    if (!m_bResult)
        LogSeamF(4, "Cannot load sample '%s'", sample->GetName().cstr() ? sample->GetName().cstr() : "");
    return m_bResult;
}

void LoadSampleResource::Apply()
{
    XAudio2Sample* sample = GetSample();
    if (!sample)
        return;
    if (!m_bResult) {
        sample->CannotLoad();
        return;
    }
    sample->SetLoaded();
    sample->Touch(sample->GetTouchValue());
    if (auto* system = static_cast<ISoundSystem*>(sample->GetOwner()))
        system->LRUInsert(sample);
}

} // namespace qlr
