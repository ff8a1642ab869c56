// The audio layer's engine, voices, operation sets and deterministic mixer.
#include "plat_audio.h"
#include "plat_audio_reverb.h"
#include "plat_sync.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>

namespace plat {

namespace {

ProcessCriticalSection g_DeviceLock;
AudioDeviceConfig g_DeviceConfig;

constexpr uint32_t kMaxQueuedBuffers = 64;
constexpr uint32_t kRenderQuantum = 256;
constexpr float kMinFrequencyRatio = 1.0f / 1024.0f;

} // namespace

// (Outside the anonymous namespace: the voice, declared in the header, has
// a field of it.)
enum class VoiceKind { Source, Submix, Mastering };

struct AudioSend {
    AudioVoiceImpl* destination = nullptr;
    std::vector<float> matrix; // destination channels × source channels
    AudioFilter filter;
    std::vector<float> filterState; // one per destination channel
};

struct AudioQueuedBuffer {
    AudioBuffer buffer;
    std::vector<float> samples; // decoded, interleaved
    uint32_t frames = 0;
    uint32_t playEnd = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t loopsLeft = 0;
    double position = 0.0;
};

class AudioVoiceImpl {
public:
    AudioEngine::State* engine = nullptr;
    AudioVoice* wrapper = nullptr;
    VoiceKind kind = VoiceKind::Source;
    uint32_t channels = 1;
    uint32_t sampleRate = 44100;
    float volume = 1.0f;
    std::vector<AudioSend> sends;
    bool defaultSends = true;
    // submix and mastering voices: the input of the current quantum
    std::vector<float> input;
    // the reverb effect of a submix: its parameters and its network
    AudioReverbEffect* effect = nullptr;
    AudioReverbParameters reverb{};
    std::unique_ptr<AudioReverb> reverbNetwork;
    // source voices
    AudioFormat format;
    AudioVoiceCallback* callback = nullptr;
    std::deque<AudioQueuedBuffer> queue;
    bool started = false;
    float maxRatio = AUDIO_MAX_FREQ_RATIO;
    float ratio = 1.0f;
    uint64_t samplesPlayed = 0;
    double sourceFramesPlayed = 0.0; // source frames consumed, fractional
};

// A change of a voice kept for its operation set: plain data, so that a
// pass of changes allocates nothing once the list has grown.
struct AudioChange {
    enum Kind : uint8_t { VOLUME, MATRIX, FILTER, REVERB, START, STOP, EXIT_LOOP, RATIO };
    uint32_t operationSet = 0;
    AudioVoiceImpl* voice = nullptr;
    Kind kind = VOLUME;
    AudioVoice* destination = nullptr;
    float value = 0.0f;
    uint32_t count = 0;
    float matrix[AUDIO_MAX_CHANNELS * AUDIO_MAX_CHANNELS] = {};
    AudioFilter filter;
    AudioReverbParameters reverb{};
};

struct AudioEngine::State {
    AudioDeviceConfig config;
    CriticalSection lock;
    std::vector<AudioVoiceImpl*> voices; // in creation order
    AudioVoiceImpl* mastering = nullptr;
    std::vector<std::unique_ptr<AudioReverbEffect>> effects;
    uint32_t nextEffectId = 1;
    std::vector<AudioChange> pending; // in the order made
    uint64_t framesRendered = 0;
};

namespace {

struct EngineLock {
    explicit EngineLock(AudioEngine::State* s) : state(s) { state->lock.Enter(); }
    ~EngineLock() { state->lock.Leave(); }
    AudioEngine::State* state;
};

struct PendingCallback {
    AudioVoiceCallback* callback;
    void* context;
    bool streamEnd;
};

void Deliver(const std::vector<PendingCallback>& calls) {
    for (const PendingCallback& c : calls) {
        if (!c.callback)
            continue;
        c.callback->OnBufferEnd(c.context);
        if (c.streamEnd)
            c.callback->OnStreamEnd();
    }
}

AudioSend* FindSend(AudioVoiceImpl* voice, AudioVoice* destination);

// Makes a change (under the engine's lock).
void Run(const AudioChange& c) {
    AudioVoiceImpl* v = c.voice;
    switch (c.kind) {
    case AudioChange::VOLUME: v->volume = c.value; break;
    case AudioChange::MATRIX:
        if (AudioSend* send = FindSend(v, c.destination))
            send->matrix.assign(c.matrix, c.matrix + c.count);
        break;
    case AudioChange::FILTER:
        if (AudioSend* send = FindSend(v, c.destination))
            send->filter = c.filter;
        break;
    case AudioChange::REVERB:
        v->reverb = c.reverb;
        if (v->reverbNetwork)
            v->reverbNetwork->SetParameters(c.reverb);
        break;
    case AudioChange::START: v->started = true; break;
    case AudioChange::STOP: v->started = false; break;
    case AudioChange::EXIT_LOOP:
        if (!v->queue.empty())
            v->queue.front().loopsLeft = 0;
        break;
    case AudioChange::RATIO: v->ratio = c.value; break;
    }
}

// Makes the change now, or keeps it for CommitChanges of the operation set.
uint32_t Apply(AudioVoiceImpl* voice, uint32_t operationSet, AudioChange& change) {
    change.voice = voice;
    change.operationSet = operationSet;
    EngineLock lock(voice->engine);
    if (operationSet == AUDIO_COMMIT_NOW)
        Run(change);
    else
        voice->engine->pending.push_back(change);
    return AUDIO_OK;
}

std::vector<float> DefaultMatrix(uint32_t sourceChannels, uint32_t destinationChannels) {
    std::vector<float> m(size_t(sourceChannels) * destinationChannels, 0.0f);
    if (sourceChannels == 1) {
        std::fill(m.begin(), m.end(), 1.0f);
    } else if (destinationChannels == 1) {
        std::fill(m.begin(), m.end(), 1.0f / float(sourceChannels));
    } else {
        for (uint32_t c = 0; c < std::min(sourceChannels, destinationChannels); ++c)
            m[size_t(c) * sourceChannels + c] = 1.0f;
    }
    return m;
}

AudioSend MakeSend(AudioVoiceImpl* source, AudioVoiceImpl* destination) {
    AudioSend send;
    send.destination = destination;
    send.matrix = DefaultMatrix(source->channels, destination->channels);
    send.filterState.assign(destination->channels, 0.0f);
    return send;
}

void ResetDefaultSends(AudioVoiceImpl* voice) {
    voice->sends.clear();
    AudioVoiceImpl* mastering = voice->engine->mastering;
    if (mastering && voice != mastering)
        voice->sends.push_back(MakeSend(voice, mastering));
    voice->defaultSends = true;
}

AudioSend* FindSend(AudioVoiceImpl* voice, AudioVoice* destination) {
    if (voice->sends.empty())
        return nullptr;
    if (!destination)
        return &voice->sends.front();
    for (AudioSend& s : voice->sends)
        if (s.destination->wrapper == destination)
            return &s;
    return nullptr;
}

// The decoded sample of a channel at a fractional frame, interpolated
// linearly towards the next frame of the region being played.
float SampleAt(const AudioQueuedBuffer& q, double position, uint32_t regionEnd, uint32_t channels, uint32_t c) {
    const uint32_t i = uint32_t(position);
    const float frac = float(position - double(i));
    const float a = q.samples[size_t(i) * channels + c];
    const float b = (i + 1 < regionEnd) ? q.samples[size_t(i + 1) * channels + c] : a;
    return a + (b - a) * frac;
}

// Produces `frames` frames of a source voice into `out` (channels × frames,
// interleaved); finished buffers are appended to `calls`.
void RenderSource(AudioVoiceImpl* v, double step, uint32_t frames, std::vector<float>& out,
                  std::vector<PendingCallback>& calls) {
    out.assign(size_t(frames) * v->channels, 0.0f);
    for (uint32_t f = 0; f < frames && !v->queue.empty(); ++f) {
        AudioQueuedBuffer& q = v->queue.front();
        const bool looping = q.loopsLeft > 0;
        const uint32_t regionEnd = looping ? q.loopEnd : q.playEnd;
        for (uint32_t c = 0; c < v->channels; ++c)
            out[size_t(f) * v->channels + c] = SampleAt(q, q.position, regionEnd, v->channels, c);
        v->sourceFramesPlayed += step;
        v->samplesPlayed = uint64_t(v->sourceFramesPlayed);
        q.position += step;
        while (q.loopsLeft > 0 && q.position >= double(q.loopEnd)) {
            q.position -= double(q.loopEnd - q.loopStart);
            if (q.loopsLeft != AUDIO_LOOP_INFINITE)
                --q.loopsLeft;
        }
        if (q.loopsLeft == 0 && q.position >= double(q.playEnd)) {
            calls.push_back({v->callback, q.buffer.context, (q.buffer.flags & AUDIO_END_OF_STREAM) != 0});
            v->queue.pop_front();
        }
    }
}

void Send(AudioVoiceImpl* v, const std::vector<float>& signal, uint32_t frames) {
    for (AudioSend& s : v->sends) {
        AudioVoiceImpl* d = s.destination;
        if (d->input.size() < size_t(frames) * d->channels)
            continue;
        const float k = std::clamp(s.filter.frequency, 0.0f, 1.0f);
        for (uint32_t f = 0; f < frames; ++f) {
            for (uint32_t dc = 0; dc < d->channels; ++dc) {
                float x = 0.0f;
                for (uint32_t sc = 0; sc < v->channels; ++sc)
                    x += s.matrix[size_t(dc) * v->channels + sc] * signal[size_t(f) * v->channels + sc];
                float& y = s.filterState[dc];
                y += k * (x - y);
                d->input[size_t(f) * d->channels + dc] += y;
            }
        }
    }
}

void DestroyImpl(AudioVoiceImpl* voice) {
    AudioEngine::State* s = voice->engine;
    {
        EngineLock lock(s);
        for (AudioVoiceImpl* other : s->voices) {
            auto& sends = other->sends;
            sends.erase(std::remove_if(sends.begin(), sends.end(),
                                       [voice](const AudioSend& x) { return x.destination == voice; }),
                        sends.end());
        }
        std::erase_if(s->pending, [voice](const AudioChange& c) { return c.voice == voice; });
        s->voices.erase(std::remove(s->voices.begin(), s->voices.end(), voice), s->voices.end());
        if (s->mastering == voice)
            s->mastering = nullptr;
    }
    switch (voice->kind) {
    case VoiceKind::Source: delete static_cast<AudioSourceVoice*>(voice->wrapper); break;
    case VoiceKind::Submix: delete static_cast<AudioSubmixVoice*>(voice->wrapper); break;
    case VoiceKind::Mastering: delete static_cast<AudioMasteringVoice*>(voice->wrapper); break;
    }
    delete voice;
}

} // namespace

// ---- the device -------------------------------------------------------------

void SetAudioDeviceConfig(const AudioDeviceConfig& config) {
    g_DeviceLock.Enter();
    g_DeviceConfig = config;
    g_DeviceLock.Leave();
}

AudioDeviceConfig GetAudioDeviceConfig() {
    g_DeviceLock.Enter();
    AudioDeviceConfig c = g_DeviceConfig;
    g_DeviceLock.Leave();
    return c;
}

uint32_t CreateAudioEngine(AudioEngine** engine) {
    if (!engine)
        return AUDIO_E_INVALID_CALL;
    *engine = nullptr;
    const AudioDeviceConfig config = GetAudioDeviceConfig();
    if (config.failCreate != AUDIO_OK)
        return config.failCreate;
    *engine = new AudioEngine(config);
    return AUDIO_OK;
}

// ---- the engine -------------------------------------------------------------

AudioEngine::AudioEngine(const AudioDeviceConfig& config) : m_State(new State) { m_State->config = config; }

AudioEngine::~AudioEngine() {
    while (!m_State->voices.empty())
        DestroyImpl(m_State->voices.back());
    delete m_State;
}

uint32_t AudioEngine::GetDeviceDetails(uint32_t index, AudioDeviceDetails* details) const {
    if (!details || index != 0)
        return AUDIO_E_INVALID_CALL;
    if (m_State->config.failDeviceDetails != AUDIO_OK)
        return m_State->config.failDeviceDetails;
    details->sampleRate = m_State->config.sampleRate;
    details->channels = m_State->config.channels;
    details->channelMask = m_State->config.channelMask;
    return AUDIO_OK;
}

uint32_t AudioEngine::CreateMasteringVoice(AudioMasteringVoice** voice, uint32_t channels, uint32_t sampleRate) {
    if (!voice)
        return AUDIO_E_INVALID_CALL;
    *voice = nullptr;
    EngineLock lock(m_State);
    if (m_State->config.failMastering != AUDIO_OK)
        return m_State->config.failMastering;
    if (m_State->mastering)
        return AUDIO_E_INVALID_CALL;
    auto* impl = new AudioVoiceImpl;
    impl->engine = m_State;
    impl->kind = VoiceKind::Mastering;
    impl->channels = channels ? channels : m_State->config.channels;
    impl->sampleRate = sampleRate ? sampleRate : m_State->config.sampleRate;
    if (impl->channels < 1 || impl->channels > AUDIO_MAX_CHANNELS) {
        delete impl;
        return AUDIO_E_INVALID_CALL;
    }
    impl->wrapper = new AudioMasteringVoice(impl);
    m_State->voices.push_back(impl);
    m_State->mastering = impl;
    for (AudioVoiceImpl* v : m_State->voices)
        if (v != impl && v->defaultSends)
            ResetDefaultSends(v);
    *voice = static_cast<AudioMasteringVoice*>(impl->wrapper);
    return AUDIO_OK;
}

uint32_t AudioEngine::CreateReverbEffect(AudioReverbEffect** effect) {
    if (!effect)
        return AUDIO_E_INVALID_CALL;
    *effect = nullptr;
    EngineLock lock(m_State);
    if (m_State->config.failReverb != AUDIO_OK)
        return m_State->config.failReverb;
    auto e = std::make_unique<AudioReverbEffect>();
    e->id = m_State->nextEffectId++;
    *effect = e.get();
    m_State->effects.push_back(std::move(e));
    return AUDIO_OK;
}

void AudioEngine::ReleaseReverbEffect(AudioReverbEffect* effect) {
    EngineLock lock(m_State);
    for (AudioVoiceImpl* v : m_State->voices)
        if (v->effect == effect)
            return; // still placed on a voice: freed with the engine
    auto& effects = m_State->effects;
    effects.erase(std::remove_if(effects.begin(), effects.end(),
                                 [effect](const std::unique_ptr<AudioReverbEffect>& e) { return e.get() == effect; }),
                  effects.end());
}

uint32_t AudioEngine::CreateSubmixVoice(AudioSubmixVoice** voice, uint32_t channels, uint32_t sampleRate,
                                        AudioReverbEffect* effect) {
    if (!voice)
        return AUDIO_E_INVALID_CALL;
    *voice = nullptr;
    EngineLock lock(m_State);
    if (m_State->config.failSubmix != AUDIO_OK)
        return m_State->config.failSubmix;
    if (channels < 1 || channels > AUDIO_MAX_CHANNELS || sampleRate == 0)
        return AUDIO_E_INVALID_CALL;
    auto* impl = new AudioVoiceImpl;
    impl->engine = m_State;
    impl->kind = VoiceKind::Submix;
    impl->channels = channels;
    impl->sampleRate = sampleRate;
    impl->effect = effect;
    if (effect)
        impl->reverbNetwork = std::make_unique<AudioReverb>(sampleRate);
    impl->wrapper = new AudioSubmixVoice(impl);
    ResetDefaultSends(impl);
    m_State->voices.push_back(impl);
    *voice = static_cast<AudioSubmixVoice*>(impl->wrapper);
    return AUDIO_OK;
}

uint32_t AudioEngine::CreateSourceVoice(AudioSourceVoice** voice, const AudioFormat& format,
                                        float maxFrequencyRatio, AudioVoiceCallback* callback) {
    if (!voice)
        return AUDIO_E_INVALID_CALL;
    *voice = nullptr;
    EngineLock lock(m_State);
    if (m_State->config.failSource != AUDIO_OK)
        return m_State->config.failSource;
    // PCM of 8 bits (unsigned, 128 the silence) or 16 bits (signed).
    const bool pcm = format.formatTag == WAVE_FORMAT_PCM &&
                     (format.bitsPerSample == 16 || format.bitsPerSample == 8) &&
                     format.blockAlign == format.bitsPerSample / 8 * format.channels;
    const bool adpcm = format.formatTag == WAVE_FORMAT_ADPCM && format.bitsPerSample == 4 &&
                       format.channels <= 2 && format.blockAlign >= 7u * format.channels &&
                       format.samplesPerBlock >= 2;
    if ((!pcm && !adpcm) || format.channels < 1 || format.channels > AUDIO_MAX_CHANNELS ||
        format.samplesPerSec == 0)
        return AUDIO_E_INVALID_CALL;
    auto* impl = new AudioVoiceImpl;
    impl->engine = m_State;
    impl->kind = VoiceKind::Source;
    impl->channels = format.channels;
    impl->sampleRate = format.samplesPerSec;
    impl->format = format;
    impl->callback = callback;
    impl->maxRatio = std::clamp(maxFrequencyRatio, kMinFrequencyRatio, AUDIO_MAX_FREQ_RATIO);
    impl->wrapper = new AudioSourceVoice(impl);
    ResetDefaultSends(impl);
    m_State->voices.push_back(impl);
    *voice = static_cast<AudioSourceVoice*>(impl->wrapper);
    return AUDIO_OK;
}

uint32_t AudioEngine::CommitChanges(uint32_t operationSet) {
    EngineLock lock(m_State);
    auto& pending = m_State->pending;
    for (const AudioChange& c : pending)
        if (operationSet == AUDIO_COMMIT_ALL || c.operationSet == operationSet)
            Run(c);
    if (operationSet == AUDIO_COMMIT_ALL)
        pending.clear();
    else
        std::erase_if(pending, [operationSet](const AudioChange& c) { return c.operationSet == operationSet; });
    return AUDIO_OK;
}

AudioPerformanceData AudioEngine::GetPerformanceData() const {
    EngineLock lock(m_State);
    AudioPerformanceData d;
    for (AudioVoiceImpl* v : m_State->voices) {
        if (v->kind == VoiceKind::Source) {
            ++d.totalSourceVoiceCount;
            if (v->started)
                ++d.activeSourceVoiceCount;
        } else if (v->kind == VoiceKind::Submix) {
            ++d.submixVoiceCount;
        }
    }
    d.framesRendered = m_State->framesRendered;
    return d;
}

AudioMasteringVoice* AudioEngine::GetMasteringVoice() const {
    EngineLock lock(m_State);
    return m_State->mastering ? static_cast<AudioMasteringVoice*>(m_State->mastering->wrapper) : nullptr;
}

void AudioEngine::Render(uint32_t frames, std::vector<std::vector<float>>& out) {
    uint32_t channels;
    {
        EngineLock lock(m_State);
        channels = m_State->mastering ? m_State->mastering->channels : m_State->config.channels;
    }
    out.assign(channels, std::vector<float>(frames, 0.0f));
    std::vector<float> signal;
    std::vector<PendingCallback> calls;
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(kRenderQuantum, frames - done);
        calls.clear();
        {
            EngineLock lock(m_State);
            AudioVoiceImpl* master = m_State->mastering;
            for (AudioVoiceImpl* v : m_State->voices)
                if (v->kind != VoiceKind::Source)
                    v->input.assign(size_t(n) * v->channels, 0.0f);
            if (master) {
                for (AudioVoiceImpl* v : m_State->voices) {
                    if (v->kind != VoiceKind::Source || !v->started || v->queue.empty())
                        continue;
                    const double step = double(v->ratio) * v->sampleRate / master->sampleRate;
                    RenderSource(v, step, n, signal, calls);
                    for (float& x : signal)
                        x *= v->volume;
                    Send(v, signal, n);
                }
                for (AudioVoiceImpl* v : m_State->voices) {
                    if (v->kind != VoiceKind::Submix)
                        continue;
                    signal = v->input;
                    if (v->reverbNetwork)
                        v->reverbNetwork->Process(signal.data(), n, v->channels);
                    for (float& x : signal)
                        x *= v->volume;
                    Send(v, signal, n);
                }
                for (uint32_t f = 0; f < n; ++f)
                    for (uint32_t c = 0; c < master->channels && c < channels; ++c)
                        out[c][done + f] = master->input[size_t(f) * master->channels + c] * master->volume;
            }
            m_State->framesRendered += n;
        }
        Deliver(calls);
        done += n;
    }
}

// ---- voices -----------------------------------------------------------------

uint32_t AudioVoice::SetVolume(float volume, uint32_t operationSet) {
    AudioVoiceImpl* v = m_Impl;
    AudioChange c;
    c.kind = AudioChange::VOLUME;
    c.value = volume;
    return Apply(v, operationSet, c);
}

float AudioVoice::GetVolume() const {
    EngineLock lock(m_Impl->engine);
    return m_Impl->volume;
}

uint32_t AudioVoice::SetOutputMatrix(AudioVoice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                                     const float* levels, uint32_t operationSet) {
    AudioVoiceImpl* v = m_Impl;
    {
        EngineLock lock(v->engine);
        AudioSend* send = FindSend(v, destination);
        if (!send || !levels || sourceChannels != v->channels ||
            destinationChannels != send->destination->channels)
            return AUDIO_E_INVALID_CALL;
    }
    AudioChange c;
    c.kind = AudioChange::MATRIX;
    c.destination = destination;
    c.count = sourceChannels * destinationChannels;
    std::copy(levels, levels + c.count, c.matrix);
    return Apply(v, operationSet, c);
}

void AudioVoice::GetOutputMatrix(AudioVoice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                                 float* levels) const {
    EngineLock lock(m_Impl->engine);
    const AudioSend* send = FindSend(m_Impl, destination);
    if (!send || !levels || sourceChannels != m_Impl->channels || destinationChannels != send->destination->channels)
        return;
    std::copy(send->matrix.begin(), send->matrix.end(), levels);
}

uint32_t AudioVoice::SetOutputFilter(AudioVoice* destination, const AudioFilter& filter, uint32_t operationSet) {
    AudioVoiceImpl* v = m_Impl;
    {
        EngineLock lock(v->engine);
        if (!FindSend(v, destination))
            return AUDIO_E_INVALID_CALL;
    }
    AudioChange c;
    c.kind = AudioChange::FILTER;
    c.destination = destination;
    c.filter = filter;
    return Apply(v, operationSet, c);
}

AudioFilter AudioVoice::GetOutputFilter(AudioVoice* destination) const {
    EngineLock lock(m_Impl->engine);
    const AudioSend* send = FindSend(m_Impl, destination);
    return send ? send->filter : AudioFilter{};
}

uint32_t AudioVoice::SetOutputVoices(const std::vector<AudioVoice*>& destinations) {
    AudioVoiceImpl* v = m_Impl;
    EngineLock lock(v->engine);
    if (v->kind == VoiceKind::Mastering)
        return AUDIO_E_INVALID_CALL;
    for (AudioVoice* d : destinations)
        if (!d || d == this || d->m_Impl->engine != v->engine || d->m_Impl->kind == VoiceKind::Source ||
            (v->kind == VoiceKind::Submix && d->m_Impl->kind == VoiceKind::Submix))
            return AUDIO_E_INVALID_CALL;
    if (destinations.empty()) {
        ResetDefaultSends(v);
        return AUDIO_OK;
    }
    v->sends.clear();
    for (AudioVoice* d : destinations)
        v->sends.push_back(MakeSend(v, d->m_Impl));
    v->defaultSends = false;
    return AUDIO_OK;
}

std::vector<AudioVoice*> AudioVoice::GetOutputVoices() const {
    EngineLock lock(m_Impl->engine);
    std::vector<AudioVoice*> out;
    for (const AudioSend& s : m_Impl->sends)
        out.push_back(s.destination->wrapper);
    return out;
}

uint32_t AudioVoice::SetEffectParameters(uint32_t effectIndex, const void* parameters, uint32_t size,
                                         uint32_t operationSet) {
    AudioVoiceImpl* v = m_Impl;
    if (effectIndex != 0 || !v->effect || !parameters || size != sizeof(AudioReverbParameters))
        return AUDIO_E_INVALID_CALL;
    AudioChange c;
    c.kind = AudioChange::REVERB;
    std::memcpy(&c.reverb, parameters, sizeof c.reverb);
    return Apply(v, operationSet, c);
}

uint32_t AudioVoice::GetEffectParameters(uint32_t effectIndex, void* parameters, uint32_t size) const {
    EngineLock lock(m_Impl->engine);
    if (effectIndex != 0 || !m_Impl->effect || !parameters || size != sizeof(AudioReverbParameters))
        return AUDIO_E_INVALID_CALL;
    std::memcpy(parameters, &m_Impl->reverb, sizeof m_Impl->reverb);
    return AUDIO_OK;
}

AudioVoiceDetails AudioVoice::GetVoiceDetails() const {
    EngineLock lock(m_Impl->engine);
    return {0, m_Impl->channels, m_Impl->sampleRate};
}

void AudioVoice::DestroyVoice() { DestroyImpl(m_Impl); }

uint32_t AudioSourceVoice::Start(uint32_t operationSet) {
    AudioVoiceImpl* v = m_Impl;
    AudioChange c;
    c.kind = AudioChange::START;
    return Apply(v, operationSet, c);
}

uint32_t AudioSourceVoice::Stop(uint32_t operationSet) {
    AudioVoiceImpl* v = m_Impl;
    AudioChange c;
    c.kind = AudioChange::STOP;
    return Apply(v, operationSet, c);
}

uint32_t AudioSourceVoice::SubmitSourceBuffer(const AudioBuffer& buffer) {
    AudioVoiceImpl* v = m_Impl;
    if (!buffer.audioData || buffer.audioBytes == 0 || buffer.loopCount > AUDIO_LOOP_INFINITE)
        return AUDIO_E_INVALID_CALL;
    AudioQueuedBuffer q;
    q.buffer = buffer;
    const AudioFormat& fmt = v->format;
    if (fmt.formatTag == WAVE_FORMAT_PCM) {
        q.frames = buffer.audioBytes / fmt.blockAlign;
        q.samples.resize(size_t(q.frames) * fmt.channels);
        if (fmt.bitsPerSample == 8) {
            for (size_t i = 0; i < q.samples.size(); ++i)
                q.samples[i] = float(int(buffer.audioData[i]) - 128) / 128.0f;
        } else {
            for (size_t i = 0; i < q.samples.size(); ++i) {
                const uint8_t* p = buffer.audioData + 2 * i;
                q.samples[i] = float(int16_t(uint16_t(p[0] | (p[1] << 8)))) / 32768.0f;
            }
        }
    } else {
        std::vector<int16_t> pcm;
        if (!DecodeAdpcm(buffer.audioData, buffer.audioBytes, fmt.channels, fmt.blockAlign, fmt.samplesPerBlock, pcm))
            return AUDIO_E_INVALID_CALL;
        q.frames = uint32_t(pcm.size() / fmt.channels);
        q.samples.resize(pcm.size());
        for (size_t i = 0; i < pcm.size(); ++i)
            q.samples[i] = float(pcm[i]) / 32768.0f;
    }
    if (q.frames == 0 || buffer.playBegin >= q.frames || buffer.playLength > q.frames - buffer.playBegin)
        return AUDIO_E_INVALID_CALL;
    q.playEnd = buffer.playLength ? buffer.playBegin + buffer.playLength : q.frames;
    if (buffer.loopCount > 0) {
        q.loopStart = buffer.loopBegin;
        q.loopEnd = buffer.loopLength ? buffer.loopBegin + buffer.loopLength : q.playEnd;
        // The loop may begin before the play range: the first pass plays from
        // playBegin to the loop's end, the next ones from the loop's begin.
        if (q.loopEnd > q.playEnd || q.loopStart >= q.loopEnd || buffer.playBegin >= q.loopEnd)
            return AUDIO_E_INVALID_CALL;
        q.loopsLeft = buffer.loopCount;
    }
    q.position = buffer.playBegin;
    EngineLock lock(v->engine);
    if (v->queue.size() >= kMaxQueuedBuffers)
        return AUDIO_E_INVALID_CALL;
    v->queue.push_back(std::move(q));
    return AUDIO_OK;
}

uint32_t AudioSourceVoice::FlushSourceBuffers() {
    AudioVoiceImpl* v = m_Impl;
    std::vector<PendingCallback> calls;
    {
        EngineLock lock(v->engine);
        const size_t keep = v->started && !v->queue.empty() ? 1 : 0;
        for (size_t i = keep; i < v->queue.size(); ++i)
            calls.push_back({v->callback, v->queue[i].buffer.context, false});
        v->queue.resize(keep);
    }
    Deliver(calls);
    return AUDIO_OK;
}

uint32_t AudioSourceVoice::ExitLoop(uint32_t operationSet) {
    AudioVoiceImpl* v = m_Impl;
    AudioChange c;
    c.kind = AudioChange::EXIT_LOOP;
    return Apply(v, operationSet, c);
}

AudioVoiceState AudioSourceVoice::GetState() const {
    EngineLock lock(m_Impl->engine);
    AudioVoiceState s;
    s.buffersQueued = uint32_t(m_Impl->queue.size());
    s.currentBufferContext = m_Impl->queue.empty() ? nullptr : m_Impl->queue.front().buffer.context;
    s.samplesPlayed = m_Impl->samplesPlayed;
    return s;
}

uint32_t AudioSourceVoice::SetFrequencyRatio(float ratio, uint32_t operationSet) {
    AudioVoiceImpl* v = m_Impl;
    const float r = std::clamp(ratio, kMinFrequencyRatio, v->maxRatio);
    AudioChange c;
    c.kind = AudioChange::RATIO;
    c.value = r;
    return Apply(v, operationSet, c);
}

float AudioSourceVoice::GetFrequencyRatio() const {
    EngineLock lock(m_Impl->engine);
    return m_Impl->ratio;
}

bool AudioSourceVoice::IsStarted() const {
    EngineLock lock(m_Impl->engine);
    return m_Impl->started;
}

} // namespace plat
