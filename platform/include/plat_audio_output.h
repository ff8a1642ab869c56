// Where an audio engine's mixed frames go. The SDL2 sink opens the machine's
// audio device, whose thread pulls the frames from the mixer (and so makes
// the buffer-end callbacks); the null sink sends them nowhere, and the mixer
// runs only when a caller pulls frames with Pull (tests, headless tools).
// Both note the peak level of the frames they passed on.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class AudioEngine;

class AudioOutput {
public:
    enum Kind { NULL_SINK = 0, SDL_SINK = 1 };

    // The device's output for the engine's mastering voice (rate and
    // channels); null with the reason in `error` when no device opens. The
    // ALSA library's own error printing is held back: the reason ends with
    // the number of errors it reported and the first of them.
    static AudioOutput* OpenDevice(AudioEngine* engine, std::string* error);
    // The null sink over the engine.
    static AudioOutput* OpenNull(AudioEngine* engine);
    // Stops the device before it goes; the engine must outlive the output.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    Kind GetKind() const { return m_Kind; }
    const char* GetName() const { return m_Kind == SDL_SINK ? "sdl" : "null"; }
    // Mixes the frames for the null sink (one buffer per channel); false,
    // leaving `out` empty, for a device, whose own thread pulls them.
    bool Pull(uint32_t frames, std::vector<std::vector<float>>& out);
    // The largest magnitude among the frames passed on so far.
    float GetPeak() const { return m_fPeak.load(); }
    uint64_t GetFramesOut() const { return m_iFrames.load(); }

private:
    AudioOutput(AudioEngine* engine, Kind kind) : m_pEngine(engine), m_Kind(kind) {}
    static void DeviceCallback(void* self, uint8_t* stream, int length);
    void NotePeak(const std::vector<std::vector<float>>& frames);

    AudioEngine* m_pEngine;
    Kind m_Kind;
    uint32_t m_iDevice = 0;
    uint32_t m_iChannels = 0;
    std::vector<std::vector<float>> m_Scratch; // the device thread's
    std::atomic<float> m_fPeak{0.0f};
    std::atomic<uint64_t> m_iFrames{0};
};

} // namespace plat
