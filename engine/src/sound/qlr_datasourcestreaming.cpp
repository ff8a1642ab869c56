#include "sound/qlr_datasourcestreaming.h"

#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xaudiodatasource.h"

namespace qlr {

DataSourceStreaming::DataSourceStreaming(XAudio2System* module, XAudioDataSource* source)
    : XSoundStreaming(nullptr), m_pSource(source)
{
    if (!m_pSource)
        return;
    m_pSource->AddRef();
    uint channels = 0;
    uint rate = 0;
    m_pSource->GetAudioFormat(channels, rate);
    if (!module || channels < 1 || channels > 2)
        return;
    const CommonFormat* format = module->InternFormat(CommonFormat::Pcm16(channels, rate));
    if (format)
        SetFormat(*format);
}

DataSourceStreaming::~DataSourceStreaming()
{
    ReleaseRef(m_pSource);
}

int DataSourceStreaming::Read(uint8_t* destination, uint n, bool, uint& count)
{
    count = 0;
    if (!IsValid())
        return READ_END;
    if (m_pSource->DataReady(n) < n)
        return READ_NOT_READY;
    count = m_pSource->ReadAudio(reinterpret_cast<short*>(destination), n);
    count = count > n ? n : count;
    return count ? READ_DATA : READ_END;
}

} // namespace qlr
