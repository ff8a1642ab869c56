// The audio layer: an audio engine with a mastering voice, submix voices (with
// a reverb effect, plat_audio_reverb.h, that their parameter record drives)
// and source voices that play
// queued buffers of PCM16 or MS-ADPCM data. Changes made with an operation set
// other than AUDIO_COMMIT_NOW wait for CommitChanges of that set.
//
// The mixer is deterministic: Render(n) mixes n frames into one float buffer
// per mastering channel. Whoever calls Render (the output sink's thread, or a
// test) receives the buffer-end callbacks of the buffers that finish; buffers
// removed by FlushSourceBuffers are reported to the caller of the flush.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

constexpr uint32_t AUDIO_OK = 0;
constexpr uint32_t AUDIO_E_INVALID_CALL = 0x88960001u;
constexpr uint32_t AUDIO_E_XMA_DECODER_ERROR = 0x88960002u;
constexpr uint32_t AUDIO_E_XAPO_CREATION_FAILED = 0x88960003u;
constexpr uint32_t AUDIO_E_DEVICE_INVALIDATED = 0x88960004u;
constexpr uint32_t AUDIO_E_FAIL = 0x80004005u;

constexpr uint32_t AUDIO_COMMIT_NOW = 0;
constexpr uint32_t AUDIO_COMMIT_ALL = 0;
constexpr uint32_t AUDIO_END_OF_STREAM = 0x40;
constexpr uint32_t AUDIO_LOOP_INFINITE = 255;
constexpr uint32_t AUDIO_MAX_LOOP_COUNT = 254;
constexpr float AUDIO_MAX_FREQ_RATIO = 2.0f;
constexpr uint32_t AUDIO_MAX_CHANNELS = 8;

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_ADPCM = 2;

// Speaker bits of a channel mask.
constexpr uint32_t SPEAKER_FRONT_LEFT = 0x1;
constexpr uint32_t SPEAKER_FRONT_RIGHT = 0x2;
constexpr uint32_t SPEAKER_FRONT_CENTER = 0x4;
constexpr uint32_t SPEAKER_LOW_FREQUENCY = 0x8;
constexpr uint32_t SPEAKER_BACK_LEFT = 0x10;
constexpr uint32_t SPEAKER_BACK_RIGHT = 0x20;

// The format of a source voice's data. For MS-ADPCM, samplesPerBlock is the
// number of frames each block of blockAlign bytes decodes to; the seven
// standard coefficient pairs are used.
struct AudioFormat {
    uint16_t formatTag = WAVE_FORMAT_PCM;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 88200;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    uint16_t samplesPerBlock = 0;
};

// One buffer queued on a source voice. playLength 0 plays from playBegin to
// the end; loopLength 0 loops from loopBegin to the end of the play range;
// loopCount AUDIO_LOOP_INFINITE loops until ExitLoop. The loop may begin
// before playBegin (a sound resumed inside its loop). Offsets are in frames.
struct AudioBuffer {
    uint32_t flags = 0;
    uint32_t audioBytes = 0;
    const uint8_t* audioData = nullptr;
    uint32_t playBegin = 0;
    uint32_t playLength = 0;
    uint32_t loopBegin = 0;
    uint32_t loopLength = 0;
    uint32_t loopCount = 0;
    void* context = nullptr;
};

// samplesPlayed counts the source frames the voice has consumed since it was
// created (at its own rate, whatever the frequency ratio).
struct AudioVoiceState {
    void* currentBufferContext = nullptr;
    uint32_t buffersQueued = 0;
    uint64_t samplesPlayed = 0;
};

struct AudioVoiceDetails {
    uint32_t creationFlags = 0;
    uint32_t inputChannels = 0;
    uint32_t inputSampleRate = 0;
};

// A one-pole low-pass on a voice's send: y += frequency * (x - y);
// frequency 1.0 passes the signal unchanged.
struct AudioFilter {
    float frequency = 1.0f;
    float oneOverQ = 1.0f;
};

// The native parameter record of the reverb effect (52 bytes); its fields
// are described with the effect, plat_audio_reverb.h.
struct AudioReverbParameters {
    float wetDryMix;
    uint32_t reflectionsDelay;
    uint8_t reverbDelay;
    uint8_t rearDelay;
    uint8_t positionLeft;
    uint8_t positionRight;
    uint8_t positionMatrixLeft;
    uint8_t positionMatrixRight;
    uint8_t earlyDiffusion;
    uint8_t lateDiffusion;
    uint8_t lowEQGain;
    uint8_t lowEQCutoff;
    uint8_t highEQGain;
    uint8_t highEQCutoff;
    float roomFilterFreq;
    float roomFilterMain;
    float roomFilterHF;
    float reflectionsGain;
    float reverbGain;
    float decayTime;
    float density;
    float roomSize;
};
static_assert(sizeof(AudioReverbParameters) == 52, "reverb record is 52 bytes");

// Told by the mixer when a source voice finishes a buffer or its stream.
class AudioVoiceCallback {
public:
    virtual ~AudioVoiceCallback() = default;
    virtual void OnBufferEnd(void* bufferContext) = 0;
    virtual void OnStreamEnd() {}
};

class AudioEngine;
class AudioVoiceImpl;

// Common to every voice. DestroyVoice frees it; senders that still output to
// it lose that send.
class AudioVoice {
public:
    uint32_t SetVolume(float volume, uint32_t operationSet = AUDIO_COMMIT_NOW);
    float GetVolume() const;
    // Sets the send to `destination` (null: the first output voice). The
    // matrix has sourceChannels × destinationChannels gains, destination major.
    uint32_t SetOutputMatrix(AudioVoice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                             const float* levels, uint32_t operationSet = AUDIO_COMMIT_NOW);
    void GetOutputMatrix(AudioVoice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                         float* levels) const;
    uint32_t SetOutputFilter(AudioVoice* destination, const AudioFilter& filter,
                             uint32_t operationSet = AUDIO_COMMIT_NOW);
    AudioFilter GetOutputFilter(AudioVoice* destination) const;
    // Replaces the sends; an empty list sends to the mastering voice.
    uint32_t SetOutputVoices(const std::vector<AudioVoice*>& destinations);
    std::vector<AudioVoice*> GetOutputVoices() const;
    // Effect parameters: the reverb of a submix voice takes an
    // AudioReverbParameters (what each field does: plat_audio_reverb.h);
    // other voices have no effect.
    uint32_t SetEffectParameters(uint32_t effectIndex, const void* parameters, uint32_t size,
                                 uint32_t operationSet = AUDIO_COMMIT_NOW);
    uint32_t GetEffectParameters(uint32_t effectIndex, void* parameters, uint32_t size) const;
    AudioVoiceDetails GetVoiceDetails() const;
    void DestroyVoice();

protected:
    explicit AudioVoice(AudioVoiceImpl* impl) : m_Impl(impl) {}
    ~AudioVoice() = default;
    friend class AudioEngine;
    AudioVoiceImpl* m_Impl;
};

class AudioSourceVoice : public AudioVoice {
public:
    uint32_t Start(uint32_t operationSet = AUDIO_COMMIT_NOW);
    uint32_t Stop(uint32_t operationSet = AUDIO_COMMIT_NOW);
    // Copies nothing: the data must stay until the buffer's end is reported.
    uint32_t SubmitSourceBuffer(const AudioBuffer& buffer);
    // Removes the queued buffers that have not begun (all of them when the
    // voice is stopped); each is reported to the caller's callback here.
    uint32_t FlushSourceBuffers();
    uint32_t ExitLoop(uint32_t operationSet = AUDIO_COMMIT_NOW);
    AudioVoiceState GetState() const;
    uint32_t SetFrequencyRatio(float ratio, uint32_t operationSet = AUDIO_COMMIT_NOW);
    float GetFrequencyRatio() const;
    bool IsStarted() const;

private:
    using AudioVoice::AudioVoice;
    friend class AudioEngine;
};

class AudioSubmixVoice : public AudioVoice {
    using AudioVoice::AudioVoice;
    friend class AudioEngine;
};

class AudioMasteringVoice : public AudioVoice {
    using AudioVoice::AudioVoice;
    friend class AudioEngine;
};

// What the device offers and which calls are made to fail.
struct AudioDeviceConfig {
    uint32_t sampleRate = 44100;
    uint32_t channels = 2;
    uint32_t channelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    uint32_t failCreate = AUDIO_OK;         // CreateAudioEngine's result
    uint32_t failDeviceDetails = AUDIO_OK;  // GetDeviceDetails's result
    uint32_t failMastering = AUDIO_OK;      // CreateMasteringVoice's result
    uint32_t failSubmix = AUDIO_OK;         // CreateSubmixVoice's result
    uint32_t failReverb = AUDIO_OK;         // CreateReverbEffect's result
    uint32_t failSource = AUDIO_OK;         // CreateSourceVoice's result
};

struct AudioDeviceDetails {
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint32_t channelMask = 0;
};

struct AudioPerformanceData {
    uint32_t activeSourceVoiceCount = 0; // started source voices
    uint32_t totalSourceVoiceCount = 0;
    uint32_t submixVoiceCount = 0;
    uint64_t framesRendered = 0;
};

// The reverb effect before it is placed on a submix voice.
struct AudioReverbEffect {
    uint32_t id = 0;
};

class AudioEngine {
public:
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    uint32_t GetDeviceDetails(uint32_t index, AudioDeviceDetails* details) const;
    // channels 0: the device's count; rate 0: the device's rate.
    uint32_t CreateMasteringVoice(AudioMasteringVoice** voice, uint32_t channels = 0, uint32_t sampleRate = 0);
    uint32_t CreateReverbEffect(AudioReverbEffect** effect);
    void ReleaseReverbEffect(AudioReverbEffect* effect);
    // effect null: a submix without effect. The effect is shared, not owned.
    uint32_t CreateSubmixVoice(AudioSubmixVoice** voice, uint32_t channels, uint32_t sampleRate,
                               AudioReverbEffect* effect);
    uint32_t CreateSourceVoice(AudioSourceVoice** voice, const AudioFormat& format, float maxFrequencyRatio,
                               AudioVoiceCallback* callback);
    uint32_t CommitChanges(uint32_t operationSet);
    AudioPerformanceData GetPerformanceData() const;
    AudioMasteringVoice* GetMasteringVoice() const;

    // Mixes `frames` frames: out receives one buffer of `frames` floats per
    // mastering channel. Buffer-end callbacks are made from this call.
    void Render(uint32_t frames, std::vector<std::vector<float>>& out);

    struct State;

private:
    explicit AudioEngine(const AudioDeviceConfig& config);
    friend uint32_t CreateAudioEngine(AudioEngine** engine);
    friend class AudioVoice;
    friend class AudioSourceVoice;
    State* m_State;
};

// The device the next engines see (tests set failures and channel layouts).
void SetAudioDeviceConfig(const AudioDeviceConfig& config);
AudioDeviceConfig GetAudioDeviceConfig();
uint32_t CreateAudioEngine(AudioEngine** engine);

// Decodes MS-ADPCM blocks to PCM16, interleaved; false on a malformed block.
bool DecodeAdpcm(const uint8_t* data, size_t bytes, uint16_t channels, uint16_t blockAlign,
                 uint16_t samplesPerBlock, std::vector<int16_t>& out);

} // namespace plat
