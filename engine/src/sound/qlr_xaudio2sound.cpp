#include "sound/qlr_xaudio2sound.h"

#include <algorithm>
#include <cmath>

#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xsoundsample.h"
#include "sound/qlr_xsoundsystem.h"

namespace qlr {

float XAudio2Sound::GetLength() const
{
    const XSoundSample* sample = GetSample();
    // A sample read in the background has no length until its load is
    // applied: the loader thread writes it meanwhile, and a length seen
    // earlier would depend on how far that thread has come.
    if (!sample || (!GetStreaming() && !sample->IsLoaded()))
        return 0.0f;
    return sample->GetTimeLength();
}

float XAudio2Sound::WrapPosition(float seconds) const
{
    const float length = GetLength();
    const uint rate = GetRate();
    if (length <= 0.0f || seconds < length || IsFlagsSet(SFX_ONCE) || rate == 0)
        return seconds;
    float begin = 0.0f;
    float end = length;
    if (m_iLoopBegin && m_iLoopEnd && m_iLoopEnd > m_iLoopBegin) {
        begin = float(m_iLoopBegin) / float(rate);
        end = std::min(float(m_iLoopEnd) / float(rate), length);
    }
    if (seconds < end || end <= begin)
        return seconds;
    return begin + std::fmod(seconds - begin, end - begin);
}

float XAudio2Sound::GetPlayPosition() const
{
    if (GetState() != STATE_PLAYING || !m_pVoice || GetRate() == 0)
        return m_fPosition;
    const uint64_t played = m_pVoice->GetState().samplesPlayed;
    const uint64_t since = played > m_iPlayedBase ? played - m_iPlayedBase : 0;
    return WrapPosition(m_fPosition + float(double(since) / double(GetRate())));
}

bool XAudio2Sound::SetPlayPosition(XAudio2System* module, float seconds, XSoundRef*)
{
    if (GetStreaming())
        return false;
    m_fPosition = std::clamp(seconds, 0.0f, GetLength());
    if (GetState() == STATE_PLAYING && m_pVoice)
        module->RestartVoice(this);
    return true;
}

void* XAudio2Sound::NextEndContext()
{
    const uint submission = m_iSubmission.fetch_add(1) + 1;
    return reinterpret_cast<void*>(uintptr_t(uint64_t(submission) << 32 | m_iHandle));
}

void* XAudio2Sound::GetEndContext() const
{
    return reinterpret_cast<void*>(uintptr_t(uint64_t(m_iSubmission.load()) << 32 | m_iHandle));
}

} // namespace qlr
