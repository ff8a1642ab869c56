#include "sound/qlr_datasourcestreaming.h"

#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xaudiodatasource.h"

namespace qlr {

namespace {

// A quarter of a second of frames in each buffer.
constexpr uint kDataSourceBufferDivisor = 4;

} // namespace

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
    if (!format)
        return;
    const uint frames = rate / kDataSourceBufferDivisor ? rate / kDataSourceBufferDivisor : 1;
    SetFormat(*format, uint64_t(frames) * format->blockAlign);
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
    // Asked before the data: what a finished source has ready is all it
    // will ever have.
    const bool finished = m_pSource->IsFinished();
    uint ready = m_pSource->DataReady(n);
    if (ready < n && !finished)
        return READ_NOT_READY;
    ready = ready > n ? n : ready;
    count = ready ? m_pSource->ReadAudio(reinterpret_cast<short*>(destination), ready) : 0;
    count = count > ready ? ready : count;
    return count ? READ_DATA : READ_END;
}

} // namespace qlr
