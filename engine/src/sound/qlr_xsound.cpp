#include "sound/qlr_xsound.h"

#include "sound/qlr_xsoundsample.h"
#include "sound/qlr_xsoundstreaming.h"

namespace qlr {

XSound::XSound(const XSound& other)
    : m_iSlot(other.m_iSlot), m_iFlags(other.m_iFlags.load()), m_iShaderFlags(other.m_iShaderFlags),
      m_pSource(other.m_pSource), m_pSample(other.m_pSample), m_pList(other.m_pList)
{
    if (m_pSample)
        m_pSample->AddRef();
}

XSound::~XSound()
{
    delete m_pStreaming;
    ReleaseRef(m_pSample);
}

void XSound::SetStreaming(XSoundStreaming* streaming)
{
    if (streaming == m_pStreaming)
        return;
    delete m_pStreaming;
    m_pStreaming = streaming;
}

void XSound::SetSample(XSoundSample* sample)
{
    if (sample)
        sample->AddRef();
    ReleaseRef(m_pSample);
    m_pSample = sample;
}

void XSound::InsertToList(XSoundRef* slot, XSoundList* list)
{
    list->Append(slot);
    m_pList = list;
}

void XSound::RemoveFromList(XSoundRef* slot)
{
    if (!m_pList)
        return;
    m_pList->Unlink(slot);
    m_pList = nullptr;
}

} // namespace qlr
