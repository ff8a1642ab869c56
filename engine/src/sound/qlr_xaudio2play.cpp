// Playing sounds: starting them from shaders and data sources, the handle
// operations, source voices and their pools, the update pass and the end of
// sounds through the voices' callback.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/qlr_logseam.h"
#include "plat_time.h"
#include "sound/qlr_xaudio2ambientsound.h"
#include "sound/qlr_xaudio2sample.h"
#include "sound/qlr_xaudio2spatialsound.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xaudiodatasource.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xsoundsource.h"
#include "sound/qlr_xsoundstreaming.h"

namespace qlr {

namespace {

struct PlayLock {
    explicit PlayLock(plat::CriticalSection& s) : section(s) { section.Enter(); }
    ~PlayLock() { section.Leave(); }
    PlayLock(const PlayLock&) = delete;
    PlayLock& operator=(const PlayLock&) = delete;
    plat::CriticalSection& section;
};

Vector3 ToAudioAxes(const Vector3& v) { return Vector3(v.x, v.z, v.y); }

float DistanceBetween(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The play flags a spatial emitter's sound may carry; ambient sounds lose them.
constexpr uint kSpatialOnlyFlags = SFX_DISCARDABLE | SFX_DIRECTIONAL | SFX_DOPPLER | SFX_STATIC | SFX_NOTEST;

constexpr float kPiF = 3.14159265358979f;

} // namespace

// ---- Starting sounds

bool XAudio2System::EmitterHasRoom(const XSoundSource* source) const
{
    return !source || (source->GetNumSoundRefs() < MAX_EMITTER_SOUNDS &&
                       (source->GetNumSoundRefs() > 0 || GetNumFreeEmitterRecords() > 0));
}

bool XAudio2System::SettlePlayFlags(uint scene, XSoundShader* shader, XSoundSource* source, uint& flags,
                                    bool& spatial)
{
    if (!(flags & (SFX_AMBIENT | SFX_3D)))
        flags |= shader->IsFlagSet(SSF_SPATIAL) ? SFX_3D : SFX_AMBIENT;
    if (shader->IsFlagSet(SSF_STREAM))
        flags |= SFX_NOTEST;
    if (shader->IsFlagSet(SSF_MUSIC))
        flags |= SFX_MUSIC;
    if (!shader->IsFlagSet(SSF_DIRECTIONAL))
        flags &= ~SFX_DIRECTIONAL;
    // Without an emitter a sound is ambient.
    spatial = source && (flags & SFX_3D) && !shader->IsFlagSet(SSF_AMBIENT);
    if (spatial) {
        flags &= ~SFX_AMBIENT;
        if ((((flags & SFX_ONCE) && !(flags & SFX_NOTEST)) || (flags & SFX_DISCARDABLE)) &&
            DistanceBetween(ToAudioAxes(source->GetSoundCenter()), GetScene(scene)->position) > shader->GetRange())
            return false;
    } else {
        flags = (flags & ~(SFX_3D | kSpatialOnlyFlags)) | SFX_AMBIENT;
    }
    return (flags & SFX_NOTEST) || EnsureFreeVoice(scene, shader, source);
}

XAudio2Sound* XAudio2System::NewSound(uint scene, bool spatial, uint flags, XSoundShader* shader,
                                      XSoundSource* source, XSoundStreaming* streaming, uint& handle)
{
    XAudio2Sound* sound = AllocSound(scene, spatial ? SOUNDTYPE_SPATIAL : SOUNDTYPE_AMBIENT, flags, shader, handle);
    if (!sound) {
        delete streaming;
        return nullptr;
    }
    if (source && !AddSourceRef(source, handle)) {
        delete streaming;
        DiscardSound(ToSoundRef(handle));
        handle = SOUND_NOT_PLAYING;
        return nullptr;
    }
    if (spatial && (flags & SFX_DIRECTIONAL))
        static_cast<XAudio2SpatialSound*>(sound)->m_pCone = &shader->GetCone();
    if (streaming)
        sound->SetStreaming(streaming);
    sound->SetSource(source);
    sound->m_fVolume = shader->GetVolume();
    sound->SetFlags(SFX_VOLUME_CHANGED);
    return sound;
}

uint XAudio2System::Play(uint scene, XSoundShader* shader, uint flags, XSoundSource* source, float start)
{
    if (!m_pEngine || !m_pMastering || !shader || !GetScene(scene))
        return SOUND_NOT_PLAYING;
    PlayLock lock(m_UpdateLock);
    if (!EmitterHasRoom(source))
        return SOUND_NOT_PLAYING;
    XSoundSample* sample = shader->GetSample(0xFFFFFFFFu);
    if (!sample || sample->IsCannotLoad())
        return SOUND_NOT_PLAYING;
    bool spatial = false;
    if (!SettlePlayFlags(scene, shader, source, flags, spatial))
        return SOUND_NOT_PLAYING;

    XSoundStreaming* streaming = nullptr;
    if (shader->IsFlagSet(SSF_STREAM)) {
        streaming = sample->CreateStreaming();
        if (!streaming || !streaming->IsValid()) {
            delete streaming;
            return SOUND_NOT_PLAYING;
        }
    } else if (sample->IsLoaded()) {
        if (sample->GetLastTouchFrame() != ResourceRef::m_iCurrentFrame.load())
            sample->_Touch(sample->GetTouchValue());
    } else {
        Load(sample, shader->GetFlags());
        if (sample->IsCannotLoad())
            return SOUND_NOT_PLAYING;
    }
    if (spatial && !streaming && sample->IsLoaded()) {
        const CommonFormat* format = static_cast<XAudio2Sample*>(sample)->GetFormat();
        if (format && format->channels > 1)
            return SOUND_NOT_PLAYING;
    }

    uint handle = SOUND_NOT_PLAYING;
    XAudio2Sound* sound = NewSound(scene, spatial, flags, shader, source, streaming, handle);
    if (!sound)
        return SOUND_NOT_PLAYING;
    sound->SetSample(sample);
    if (!streaming) {
        sound->m_iLoopBegin = shader->GetLoopBegin();
        sound->m_iLoopEnd = shader->GetLoopEnd();
    }
    sound->m_fPosition = std::clamp(start, 0.0f, sound->GetLength());
    sound->m_iFrequency = shader->GetRate();
    return handle;
}

uint XAudio2System::PlayFromSource(uint scene, XSoundShader* shader, uint flags, XSoundSource* source,
                                   XAudioDataSource* data)
{
    if (!m_pEngine || !m_pMastering || !shader || !data || !GetScene(scene))
        return SOUND_NOT_PLAYING;
    PlayLock lock(m_UpdateLock);
    bool spatial = false;
    if (!EmitterHasRoom(source) || !SettlePlayFlags(scene, shader, source, flags, spatial))
        return SOUND_NOT_PLAYING;
    XSoundStreaming* streaming = CreateStreamingCustomData(data);
    if (!streaming)
        return SOUND_NOT_PLAYING;
    uint channels = 0;
    uint rate = 0;
    data->GetAudioFormat(channels, rate);
    if (spatial && channels != 1) {
        delete streaming;
        return SOUND_NOT_PLAYING;
    }
    uint handle = SOUND_NOT_PLAYING;
    XAudio2Sound* sound = NewSound(scene, spatial, flags, shader, source, streaming, handle);
    if (!sound)
        return SOUND_NOT_PLAYING;
    sound->m_fPosition = 0.0f;
    sound->m_iFrequency = ushort(std::min<uint>(rate, 0xFFFF));
    return handle;
}

XAudio2Sound* XAudio2System::AllocSound(uint scene, SoundType kind, uint flags, XSoundShader* shader, uint& handle)
{
    handle = SOUND_NOT_PLAYING;
    SoundScene* s = GetScene(scene);
    if (!s)
        return nullptr;
    XSoundRef* ref = TakeFreeSlot();
    if (!ref)
        return nullptr;
    const uint index = uint(ref - GetSoundRef(0));
    XAudio2Sound* sound;
    if (kind == SOUNDTYPE_SPATIAL)
        sound = new XAudio2SpatialSound(index, flags, shader->GetFlags(), shader->GetRange(), shader->GetMinRange(),
                                        shader->GetDoppler());
    else
        sound = new XAudio2AmbientSound(index, flags, shader->GetFlags());
    sound->m_iPriority = shader->GetPriority();
    {
        PlayLock ended(m_EndedLock);
        ref->sound = sound;
        ref->SetScene(scene);
        handle = ToHandle(ref);
        sound->m_iHandle = handle;
    }
    sound->InsertToList(ref, &s->waiting);
    return sound;
}

void XAudio2System::DiscardSound(XSoundRef* slot)
{
    if (!slot || !slot->sound)
        return;
    PlayLock ended(m_EndedLock);
    XSound* sound = slot->sound;
    sound->RemoveFromList(slot);
    delete sound;
    ReturnSlot(slot);
}

bool XAudio2System::EnsureFreeVoice(uint scene, XSoundShader* shader, XSoundSource* source)
{
    SoundScene* s = GetScene(scene);
    if (!s)
        return false;
    if (s->spatial.count < MAX_PLAYING_SPATIAL)
        return true;
    float d = source ? DistanceBetween(ToAudioAxes(source->GetSoundCenter()), s->position)
                     : std::numeric_limits<float>::max();
    int c = shader->GetPriority();
    XSoundRef* victim = nullptr;
    for (XSoundRef* ref = s->spatial.head; ref; ref = ref->next) {
        auto* sound = static_cast<XAudio2SpatialSound*>(ref->sound);
        if (!sound || !sound->IsFlagsSet(SFX_ONCE) || sound->GetStreaming() || sound->m_iPriority > c)
            continue;
        float u = 0.0f;
        if (XSoundSource* emitter = sound->GetSource())
            u = std::max(DistanceBetween(ToAudioAxes(emitter->GetSoundCenter()), s->position) - sound->GetRange(), 0.0f);
        if (sound->m_iPriority < c) {
            victim = ref;
            c = sound->m_iPriority;
            d = u;
        } else if (u > d) {
            victim = ref;
            d = u;
        }
    }
    for (XSoundRef* ref = s->ambient.head; ref; ref = ref->next) {
        auto* sound = static_cast<XAudio2Sound*>(ref->sound);
        if (sound && sound->IsFlagsSet(SFX_ONCE) && !sound->GetStreaming() && sound->m_iPriority < c) {
            victim = ref;
            c = sound->m_iPriority;
        }
    }
    if (!victim)
        return false;
    EndSound(ToHandle(victim));
    return true;
}

// ---- Voices

bool XAudio2System::CreateSourceVoice(XAudio2Sound* sound, uint scene, const CommonFormat* format, uint voiceFlags,
                                      bool filter, bool reverb, uint operationSet)
{
    (void)filter; // every send of the audio layer carries its filter
    SoundScene* s = GetScene(scene);
    if (!s || !format)
        return false;
    PlayLock voices(m_VoiceLock);
    std::vector<plat::AudioVoice*> sends{m_pMastering};
    if (reverb && s->submix)
        sends.push_back(s->submix);
    const PoolKey key{format, voiceFlags};
    auto found = m_Pools.find(key);
    VoicePool* pool = found == m_Pools.end() ? nullptr : found->second;
    plat::AudioSourceVoice* voice = nullptr;
    if (pool && !pool->idle.empty()) {
        voice = pool->idle.back().voice;
        pool->idle.pop_back();
        voice->SetOutputVoices(sends);
        if (!(voiceFlags & VOICE_NOPITCH))
            voice->SetFrequencyRatio(1.0f, operationSet);
        voice->SetVolume(1.0f, operationSet);
    } else {
        if (!pool) {
            pool = new VoicePool();
            pool->format = format;
            pool->voiceFlags = voiceFlags;
            m_Pools.emplace(key, pool);
            m_PoolsByAddress.insert(std::upper_bound(m_PoolsByAddress.begin(), m_PoolsByAddress.end(), pool), pool);
        }
        if (m_iVoicesExisting.load() >= MAX_VOICES) {
            // One idle voice goes: from the first pool whose oldest idle voice
            // was released before this pass.
            VoicePool* loser = nullptr;
            uint best = 0;
            for (VoicePool* p : m_PoolsByAddress) {
                if (p->idle.empty())
                    continue;
                const uint release = p->idle.front().releasePass;
                const uint k = release < m_iUpdatePass ? 0xFFFFFFFFu : release - m_iUpdatePass;
                if (k > best) {
                    best = k;
                    loser = p;
                }
            }
            if (loser) {
                loser->idle.front().voice->DestroyVoice();
                loser->idle.erase(loser->idle.begin());
                m_iVoicesExisting.fetch_sub(1);
            }
        }
        if (m_pEngine->CreateSourceVoice(&voice, format->ToAudioFormat(), plat::AUDIO_MAX_FREQ_RATIO, m_pCallback) !=
                plat::AUDIO_OK ||
            !voice)
            return false;
        m_iVoicesExisting.fetch_add(1);
        voice->SetOutputVoices(sends);
    }
    sound->m_pPool = pool;
    sound->m_pVoice = voice;
    sound->m_pFormat = format;
    m_iVoicesInUse.fetch_add(1);
    return true;
}

void XAudio2System::DestroySourceVoice(XAudio2Sound* sound)
{
    if (!sound->m_pVoice)
        return;
    PlayLock ended(m_EndedLock);
    PlayLock voices(m_VoiceLock);
    if (XSoundSample* sample = sound->GetSample())
        sample->EndPlay();
    // Whatever the voice still reports belongs to an earlier submission.
    sound->NextEndContext();
    plat::AudioSourceVoice* voice = sound->m_pVoice;
    voice->Stop();
    voice->FlushSourceBuffers();
    sound->m_pPool->idle.push_back({voice, m_iUpdatePass});
    sound->m_pPool = nullptr;
    sound->m_pVoice = nullptr;
    m_iVoicesInUse.fetch_sub(1);
}

void XAudio2System::DestroyPools()
{
    for (VoicePool* pool : m_PoolsByAddress) {
        for (const VoicePool::IdleVoice& idle : pool->idle)
            idle.voice->DestroyVoice();
        m_iVoicesExisting.fetch_sub(uint(pool->idle.size()));
        delete pool;
    }
    m_PoolsByAddress.clear();
    m_Pools.clear();
}

bool XAudio2System::Start(plat::AudioSourceVoice* voice, uint, uint operationSet)
{
    return voice && voice->Start(operationSet) == plat::AUDIO_OK;
}

void XAudio2System::Stop(plat::AudioSourceVoice* voice, uint, uint operationSet)
{
    if (voice)
        voice->Stop(operationSet);
}

bool XAudio2System::SubmitWholeSample(XAudio2Sound* sound)
{
    auto* sample = static_cast<XAudio2Sample*>(sound->GetSample());
    if (!sample || !sound->m_pVoice)
        return false;
    plat::AudioBuffer buffer;
    if (!sample->InitBuffer(buffer, sound->GetFlags(), sound->m_fPosition, sound->m_iLoopBegin, sound->m_iLoopEnd,
                            sound->NextEndContext()))
        return false;
    if (sound->GetRate())
        sound->m_fPosition = float(double(buffer.playBegin) / double(sound->GetRate()));
    sound->m_iPlayedBase = sound->m_pVoice->GetState().samplesPlayed;
    return sound->m_pVoice->SubmitSourceBuffer(buffer) == plat::AUDIO_OK;
}

void XAudio2System::RestartVoice(XAudio2Sound* sound)
{
    plat::AudioSourceVoice* voice = sound->m_pVoice;
    {
        PlayLock ended(m_EndedLock);
        sound->NextEndContext();
        voice->Stop();
        voice->FlushSourceBuffers();
    }
    SubmitWholeSample(sound);
    if (!sound->IsFlagsSet(SFX_PAUSED))
        voice->Start();
}

// ---- The steps of the update pass

bool XAudio2System::BeginPlaying(XAudio2Sound* sound, XSoundRef* slot, uint scene, bool spatial, uint operationSet)
{
    XSoundStreaming* streaming = sound->GetStreaming();
    auto* sample = static_cast<XAudio2Sample*>(sound->GetSample());
    if (!sound->m_pFormat) {
        if (streaming) {
            if (streaming->IsValid()) {
                CommonFormat format;
                streaming->GetFormat(format);
                sound->m_pFormat = GetFormat(format);
            }
        } else if (sample) {
            sound->m_pFormat = sample->GetFormat();
        }
    }
    const CommonFormat* format = sound->m_pFormat;
    if (!format || format->samplesPerSec == 0) {
        EndInPass(sound, slot);
        return false;
    }
    if (spatial && format->channels > 1) {
        LogSeamF(4, "Cannot play multichannel sample '%s' as 3D", sample ? sample->GetName().cstr() : "");
        EndInPass(sound, slot);
        return false;
    }
    bool frequencyControl = sound->IsShaderFlagsSet(SSF_FREQCONTROL);
    if (sound->m_iFrequency && sound->m_iFrequency != format->samplesPerSec) {
        sound->SetFlags(SFX_FREQUENCY_CHANGED);
        frequencyControl = true;
    }
    const uint voiceFlags =
        (sound->IsShaderFlagsSet(SSF_MUSIC) ? VOICE_MUSIC : 0) | (frequencyControl ? 0 : VOICE_NOPITCH);
    if (spatial) {
        if (sample && sample->GetLastTouchFrame() != ResourceRef::m_iCurrentFrame.load())
            sample->_Touch(sample->GetTouchValue());
        sound->SetFlags(SFX_VOLUME_CHANGED);
    }
    if (!CreateSourceVoice(sound, scene, format, voiceFlags, spatial, spatial, operationSet))
        return false;
    if (sample)
        sample->BeginPlay();
    if (streaming) {
        sound->m_iPlayedBase = sound->m_pVoice->GetState().samplesPlayed;
        AddStreamingSound({sound->GetSlot(), sound->m_pVoice, streaming, sound->IsFlagsSet(SFX_ONCE), false,
                           sound->NextEndContext()});
        return true;
    }
    if (!SubmitWholeSample(sound)) {
        DestroySourceVoice(sound);
        EndInPass(sound, slot);
        return false;
    }
    Start(sound->m_pVoice, 0, operationSet);
    return true;
}

void XAudio2System::VolumeStep(XAudio2Sound* sound, uint scene, uint operationSet)
{
    const SoundScene* s = GetScene(scene);
    const bool music = sound->IsFlagsSet(SFX_MUSIC);
    if (!sound->m_pVoice ||
        !(sound->IsFlagsSet(SFX_VOLUME_CHANGED) ||
          (s->changes & (music ? SCENE_MUSIC_VOLUME_CHANGED : SCENE_EFFECTS_VOLUME_CHANGED))))
        return;
    const float volume = std::min(sound->m_fVolume * (music ? s->effectiveMusicVolume : s->effectiveEffectsVolume), 1.0f);
    sound->m_pVoice->SetVolume(volume, operationSet);
    sound->ClearFlags(SFX_VOLUME_CHANGED);
}

void XAudio2System::FrequencyStep(XAudio2Sound* sound, float doppler, bool withDoppler, uint operationSet)
{
    const uint rate = sound->GetRate();
    if (!sound->m_pVoice || rate == 0)
        return;
    const uint frequency = sound->m_iFrequency ? sound->m_iFrequency : rate;
    float ratio = float(std::min(frequency, 2 * rate)) / float(rate);
    if (withDoppler)
        ratio *= doppler;
    sound->m_pVoice->SetFrequencyRatio(ratio, operationSet);
    sound->ClearFlags(SFX_FREQUENCY_CHANGED);
}

void XAudio2System::Calculate3D(XAudio2SpatialSound* sound, uint scene, uint operationSet)
{
    const SoundScene* s = GetScene(scene);
    XSoundSource* source = sound->GetSource();
    if (!m_pPositioner || !sound->m_pVoice || !source)
        return;
    SoundPositioner::Listener listener;
    listener.position = s->position;
    listener.front = s->front;
    listener.top = s->top;
    listener.velocity = s->velocity;
    listener.cone = &s->cone;
    SoundPositioner::Emitter emitter;
    const bool directional = sound->IsFlagsSet(SFX_DIRECTIONAL) && sound->m_pCone;
    if (directional) {
        const Matrix33 orientation = source->GetSoundOrientation();
        emitter.front = ToAudioAxes(orientation[0] * -1.0f);
        emitter.top = ToAudioAxes(orientation[2]);
        emitter.cone = sound->m_pCone;
    } else {
        emitter.front = Vector3(1.0f, 0.0f, 0.0f);
        emitter.top = Vector3(0.0f, 1.0f, 0.0f);
    }
    emitter.position = ToAudioAxes(source->GetSoundCenter());
    const bool doppler = sound->IsFlagsSet(SFX_DOPPLER);
    if (doppler)
        emitter.velocity = ToAudioAxes(source->GetSoundVelocity() * 0.03125f);
    emitter.innerRadius = 2.0f;
    emitter.curveDistanceScaler = sound->GetRange();
    emitter.dopplerScaler = sound->GetDopplerFactor();
    emitter.volumeCurve = &sound->GetVolumeCurve();
    emitter.lfeCurve = &SoundPositioner::LfeCurve();
    SoundPositioner::Result result;
    m_pPositioner->Calculate(listener, emitter, (m_iOutputMask & SoundPositioner::LOW_FREQUENCY_BIT) != 0, doppler,
                             result);
    if (doppler || sound->IsFlagsSet(SFX_FREQUENCY_CHANGED))
        FrequencyStep(sound, result.doppler, doppler, operationSet);
    plat::AudioSourceVoice* voice = sound->m_pVoice;
    voice->SetOutputMatrix(m_pMastering, 1, m_pPositioner->GetChannels(), result.matrix, operationSet);
    voice->SetOutputFilter(m_pMastering, {2.0f * std::sin(kPiF / 6.0f * result.lpfDirect), 1.0f}, operationSet);
    if (s->submix) {
        voice->SetOutputMatrix(s->submix, 1, 1, &result.reverbLevel, operationSet);
        voice->SetOutputFilter(s->submix, {2.0f * std::sin(kPiF / 6.0f * result.lpfReverb), 1.0f}, operationSet);
    }
}

void XAudio2System::EndInPass(XAudio2Sound* sound, XSoundRef* slot)
{
    sound->ExchangeState(XAudio2Sound::STATE_ENDED);
    PlayLock ended(m_EndedLock);
    EnqueueEndedSound(slot);
}

void XAudio2System::MoveToList(XAudio2Sound* sound, XSoundRef* slot, XSoundList* list)
{
    sound->RemoveFromList(slot);
    sound->InsertToList(slot, list);
}

bool XAudio2System::IsHearable(float range, uint scene, const Vector3& position, bool widened) const
{
    const SoundScene* s = GetScene(scene);
    if (!s)
        return false;
    const float limit = widened ? range * 1.1f : range;
    return DistanceBetween(ToAudioAxes(position), s->position) <= limit;
}

// ---- Ending

void XAudio2System::EnqueueEndedSound(XSoundRef* slot)
{
    PlayLock ended(m_EndedLock);
    SoundScene* s = GetScene(slot->GetScene());
    if (!s)
        return;
    auto at = std::lower_bound(s->ended.begin(), s->ended.end(), slot);
    if (at == s->ended.end() || *at != slot)
        s->ended.insert(at, slot);
}

XSoundRef* XAudio2System::DequeueEndedSound(uint scene)
{
    PlayLock ended(m_EndedLock);
    SoundScene* s = GetScene(scene);
    if (!s || s->ended.empty())
        return nullptr;
    XSoundRef* slot = s->ended.back();
    s->ended.pop_back();
    return slot;
}

void XAudio2System::OnBufferEnd(void* context)
{
    PlayLock ended(m_EndedLock);
    XSoundRef* slot = ToSoundRef(XAudio2Sound::ContextHandle(context));
    auto* sound = slot ? static_cast<XAudio2Sound*>(slot->sound) : nullptr;
    // A buffer of an earlier sound in the slot, or one that was flushed or
    // replaced, ends nothing.
    if (!sound || sound->IsFlagsSet(SFX_FREED) || sound->GetEndContext() != context)
        return;
    if (sound->IsFlagsSet(SFX_ONCE) && sound->m_pVoice)
        sound->m_pVoice->Stop();
    if (sound->GetState() != XAudio2Sound::STATE_VIRTUAL)
        EnqueueEndedSound(slot);
}

void XAudio2System::FreeSound(XSoundRef* slot)
{
    PlayLock ended(m_EndedLock);
    auto* sound = static_cast<XAudio2Sound*>(slot->sound);
    if (!sound || sound->IsFlagsSet(SFX_FREED))
        return;
    if (SoundScene* s = GetScene(slot->GetScene())) {
        auto at = std::lower_bound(s->ended.begin(), s->ended.end(), slot);
        if (at != s->ended.end() && *at == slot)
            s->ended.erase(at);
    }
    const uint handle = ToHandle(slot);
    sound->SetFlags(SFX_FREED);
    if (sound->GetStreaming())
        RemoveStreamingSound(sound->GetSlot());
    if (XSoundSource* source = sound->GetSource()) {
        RemoveSourceRef(source, handle);
        source->OnSoundEnd(handle);
    }
    DestroySourceVoice(sound);
    sound->RemoveFromList(slot);
    delete sound;
    ReturnSlot(slot);
}

// ---- The update pass

void XAudio2System::UpdateList(uint scene, XSoundList& list, XSoundRef* last, double seconds, int64_t now,
                               uint operationSet)
{
    for (XSoundRef* ref = list.head; ref;) {
        // The call may move the slot to another list.
        XSoundRef* next = ref->next;
        if (auto* sound = static_cast<XAudio2Sound*>(ref->sound))
            sound->Update(this, scene, ref, seconds, now, operationSet);
        if (ref == last)
            break;
        ref = next;
    }
}

void XAudio2System::UpdateSounds(uint scene)
{
    SoundScene* s = GetScene(scene);
    if (!s || !m_pEngine || !m_pMastering)
        return;
    PlayLock lock(m_UpdateLock);
    {
        PlayLock voices(m_VoiceLock);
        ++m_iUpdatePass;
    }
    s->changes |= SCENE_IN_UPDATE;
    const int64_t now = int64_t(m_pClock ? m_pClock() : plat::QueryPerformanceCounter());
    const double seconds = double(now - s->lastUpdate) / double(m_iClockFrequency ? m_iClockFrequency : 1);
    s->lastUpdate = now;
    {
        PlayLock ended(m_EndedLock);
        while (XSoundRef* slot = DequeueEndedSound(scene))
            FreeSound(slot);
    }
    // Sounds that go virtual in the spatial step join the waiting list after
    // this one and are not updated twice.
    XSoundRef* lastWaiting = s->waiting.tail;
    if (s->spatial.count > 0) {
        const uint operationSet = GetOperationSet();
        if ((s->changes & SCENE_REVERB_CHANGED) && s->submix) {
            s->native = s->reverb.ToNative();
            s->submix->SetEffectParameters(0, &s->native, sizeof s->native, operationSet);
            s->changes &= ~SCENE_REVERB_CHANGED;
        }
        UpdateList(scene, s->spatial, nullptr, seconds, now, operationSet);
        Commit(operationSet);
    }
    if (s->ambient.count > 0) {
        const uint operationSet = GetOperationSet();
        UpdateList(scene, s->ambient, s->ambient.tail, seconds, now, operationSet);
        Commit(operationSet);
    }
    if (lastWaiting) {
        const uint operationSet = GetOperationSet();
        UpdateList(scene, s->waiting, lastWaiting, seconds, now, operationSet);
        Commit(operationSet);
    }
    s->changes &= ~(SCENE_EFFECTS_VOLUME_CHANGED | SCENE_MUSIC_VOLUME_CHANGED | SCENE_IN_UPDATE);
}

void XAudio2System::SetClock(ClockFunction clock, uint64_t frequency)
{
    PlayLock lock(m_UpdateLock);
    m_pClock = clock;
    m_iClockFrequency = frequency ? frequency : 1;
    const int64_t now = int64_t(m_pClock ? m_pClock() : plat::QueryPerformanceCounter());
    for (SoundScene* s : m_Scenes)
        s->lastUpdate = now;
}

void XAudio2System::DumpActiveSounds()
{
    PlayLock lock(m_UpdateLock);
    for (uint i = 0; i < MAX_SOUND_SCENES; ++i) {
        const SoundScene* s = m_Scenes[i];
        if (s->ambient.count == 0 && s->spatial.count == 0)
            continue;
        LogSeamF(0, "Sound scene %d", int(i));
        const XSoundList* lists[] = {&s->ambient, &s->spatial};
        const char* titles[] = {"Dump active ambient sounds", "Dump active spatial sounds"};
        for (int l = 0; l < 2; ++l) {
            LogSeamF(0, "%s", titles[l]);
            for (const XSoundRef* ref = lists[l]->head; ref; ref = ref->next) {
                const XSound* sound = ref->sound;
                if (!sound)
                    continue;
                const char* kind = sound->GetStreaming() ? "streaming" : "static";
                const char* name = sound->GetSample() ? sound->GetSample()->GetName().cstr() : nullptr;
                name = name ? name : "";
                if (const XSoundSource* source = sound->GetSource()) {
                    const char* sourceName = source->GetSourceName().cstr();
                    LogSeamF(0, " %s sample '%s' source name '%s'", kind, name, sourceName ? sourceName : "");
                } else {
                    LogSeamF(0, " %s sample '%s'. No source", kind, name);
                }
            }
        }
    }
}

// ---- Handle operations

XAudio2Sound* XAudio2System::GetSound(uint handle)
{
    XSoundRef* ref = ToSoundRef(handle);
    return ref ? static_cast<XAudio2Sound*>(ref->sound) : nullptr;
}

bool XAudio2System::StopSound(uint handle, uint)
{
    PlayLock lock(m_UpdateLock);
    XAudio2Sound* sound = GetSound(handle);
    if (!sound)
        return false;
    if (!sound->IsFlagsSet(SFX_PAUSED)) {
        Stop(sound->m_pVoice, 0, plat::AUDIO_COMMIT_NOW);
        sound->SetFlags(SFX_PAUSED);
        if (sound->GetStreaming())
            SetStreamingPaused(sound->GetSlot(), true);
    }
    return true;
}

bool XAudio2System::IsStopped(uint handle) const
{
    PlayLock lock(const_cast<plat::CriticalSection&>(m_UpdateLock));
    const XAudio2Sound* sound = const_cast<XAudio2System*>(this)->GetSound(handle);
    return sound && sound->IsFlagsSet(SFX_PAUSED);
}

bool XAudio2System::StartSound(uint handle)
{
    PlayLock lock(m_UpdateLock);
    XAudio2Sound* sound = GetSound(handle);
    if (!sound || !sound->IsFlagsSet(SFX_PAUSED))
        return false;
    sound->ClearFlags(SFX_PAUSED);
    XSoundStreaming* streaming = sound->GetStreaming();
    if (streaming)
        SetStreamingPaused(sound->GetSlot(), false);
    if (sound->m_pVoice && sound->GetState() != XAudio2Sound::STATE_VIRTUAL && (!streaming || streaming->IsStarted()))
        Start(sound->m_pVoice, 0, plat::AUDIO_COMMIT_NOW);
    return true;
}

bool XAudio2System::EndSound(uint handle)
{
    PlayLock lock(m_UpdateLock);
    XSoundRef* slot = ToSoundRef(handle);
    auto* sound = slot ? static_cast<XAudio2Sound*>(slot->sound) : nullptr;
    if (!sound || sound->IsFlagsSet(SFX_FREED))
        return false;
    if (!sound->IsFlagsSet(SFX_PAUSED))
        Stop(sound->m_pVoice, 0, plat::AUDIO_COMMIT_NOW);
    FreeSound(slot);
    return true;
}

void XAudio2System::EndSounds(uint scene)
{
    SoundScene* s = GetScene(scene);
    if (!s)
        return;
    PlayLock lock(m_UpdateLock);
    PlayLock ended(m_EndedLock);
    for (XSoundList* list : {&s->waiting, &s->ambient, &s->spatial})
        while (list->head)
            FreeSound(list->head);
}

void XAudio2System::EndSounds(XSoundSource* source)
{
    PlayLock lock(m_UpdateLock);
    const uint* registered = nullptr;
    const uint count = GetSourceHandles(source, &registered);
    std::vector<uint> handles(registered, registered + count);
    for (auto it = handles.rbegin(); it != handles.rend(); ++it)
        EndSound(*it);
}

bool XAudio2System::ExitSoundLoop(uint handle)
{
    PlayLock lock(m_UpdateLock);
    XAudio2Sound* sound = GetSound(handle);
    if (!sound || sound->IsFlagsSet(SFX_ONCE) || sound->IsShaderFlagsSet(SSF_STREAM))
        return false;
    if (!sound->m_pVoice)
        return EndSound(handle);
    // It plays on to the end of its loop and then ends as a one-shot sound.
    sound->SetFlags(SFX_ONCE);
    sound->m_pVoice->ExitLoop();
    return true;
}

bool XAudio2System::SetFrequency(uint handle, uint frequency)
{
    PlayLock lock(m_UpdateLock);
    XAudio2Sound* sound = GetSound(handle);
    if (!sound || !sound->IsShaderFlagsSet(SSF_FREQCONTROL))
        return false;
    const ushort value = ushort(std::min<uint>(frequency, 0xFFFF));
    if (value != sound->m_iFrequency) {
        sound->m_iFrequency = value;
        sound->SetFlags(SFX_FREQUENCY_CHANGED);
    }
    return true;
}

uint XAudio2System::GetSampleFrequency(uint handle)
{
    PlayLock lock(m_UpdateLock);
    XAudio2Sound* sound = GetSound(handle);
    if (!sound)
        return 0xFFFFFFFFu;
    auto* sample = static_cast<XAudio2Sample*>(sound->GetSample());
    if (!sample || !sample->IsLoaded() || !sample->GetFormat())
        return 0;
    return sample->GetFormat()->samplesPerSec;
}

bool XAudio2System::SetVolume(uint handle, float volume)
{
    PlayLock lock(m_UpdateLock);
    XAudio2Sound* sound = GetSound(handle);
    if (!sound)
        return false;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume != sound->m_fVolume) {
        sound->m_fVolume = volume;
        sound->SetFlags(SFX_VOLUME_CHANGED);
    }
    return true;
}

bool XAudio2System::SetPosition(uint handle, float seconds)
{
    PlayLock lock(m_UpdateLock);
    XSoundRef* slot = ToSoundRef(handle);
    auto* sound = slot ? static_cast<XAudio2Sound*>(slot->sound) : nullptr;
    return sound && sound->SetPlayPosition(this, seconds, slot);
}

float XAudio2System::GetPosition(uint handle) const
{
    PlayLock lock(const_cast<plat::CriticalSection&>(m_UpdateLock));
    const XAudio2Sound* sound = const_cast<XAudio2System*>(this)->GetSound(handle);
    return sound ? sound->GetPlayPosition() : 0.0f;
}

float XAudio2System::GetLength(uint handle) const
{
    PlayLock lock(const_cast<plat::CriticalSection&>(m_UpdateLock));
    const XAudio2Sound* sound = const_cast<XAudio2System*>(this)->GetSound(handle);
    return sound ? sound->GetLength() : 0.0f;
}

bool XAudio2System::SetSoundCone(uint handle, const XSoundCone& cone)
{
    PlayLock lock(m_UpdateLock);
    XAudio2Sound* sound = GetSound(handle);
    if (!sound || sound->GetType() != SOUNDTYPE_SPATIAL || !sound->IsFlagsSet(SFX_DIRECTIONAL))
        return false;
    auto within = [](float v, float low, float high) { return v >= low && v <= high; };
    return cone.innerAngle <= cone.outerAngle && within(cone.innerAngle, 0.0f, 2.0f * kPiF) &&
           within(cone.outerAngle, 0.0f, 2.0f * kPiF) && within(cone.innerLPF, 0.0f, 1.0f) &&
           within(cone.outerLPF, 0.0f, 1.0f) && within(cone.innerReverb, 0.0f, 1.0f) &&
           within(cone.outerReverb, 0.0f, 1.0f);
}

} // namespace qlr
