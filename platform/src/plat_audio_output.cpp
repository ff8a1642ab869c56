// The audio sinks: SDL2's device and the null sink.
#include "plat_audio_output.h"
#include "plat_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace plat {

namespace {

// ALSA's library, which SDL's ALSA driver loads, prints its own errors to
// the standard error stream (a machine without a sound card gets a screen of
// them while the device is looked for). Its printing goes to a handler of
// ours instead, which counts the reports and keeps the first; OpenDevice
// tells them in its error. The library stays loaded for the process, so the
// handler stays its own while SDL loads and unloads it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

std::mutex g_AlsaReportLock;
unsigned g_iAlsaReports = 0;
char g_AlsaFirstReport[160] = {};

void NoteAlsaReport(const char*, int, const char*, int, const char* format, ...)
{
    std::lock_guard<std::mutex> lock(g_AlsaReportLock);
    if (g_iAlsaReports++ == 0 && format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(g_AlsaFirstReport, sizeof g_AlsaFirstReport, format, args);
        va_end(args);
    }
}

void RouteAlsaReports()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return; // no ALSA on this machine: nothing prints
        if (auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(library, "snd_lib_error_set_handler")))
            set(NoteAlsaReport);
    });
    std::lock_guard<std::mutex> lock(g_AlsaReportLock);
    g_iAlsaReports = 0;
    g_AlsaFirstReport[0] = 0;
}

// SDL's reason, and what ALSA reported meanwhile.
std::string DeviceError()
{
    std::string error = SDL_GetError();
    std::lock_guard<std::mutex> lock(g_AlsaReportLock);
    if (g_iAlsaReports) {
        char text[256];
        std::snprintf(text, sizeof text, "; the audio library reported %u errors, the first: %s", g_iAlsaReports,
                      g_AlsaFirstReport);
        error += text;
    }
    return error;
}

} // namespace

AudioOutput* AudioOutput::OpenNull(AudioEngine* engine)
{
    return engine ? new AudioOutput(engine, NULL_SINK) : nullptr;
}

AudioOutput* AudioOutput::OpenDevice(AudioEngine* engine, std::string* error)
{
    AudioMasteringVoice* mastering = engine ? engine->GetMasteringVoice() : nullptr;
    if (!mastering) {
        if (error)
            *error = "no mastering voice";
        return nullptr;
    }
    const AudioVoiceDetails details = mastering->GetVoiceDetails();
    RouteAlsaReports();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = DeviceError();
        return nullptr;
    }
    auto* output = new AudioOutput(engine, SDL_SINK);
    output->m_iChannels = details.inputChannels;
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = int(details.inputSampleRate);
    want.format = AUDIO_F32SYS;
    want.channels = uint8_t(details.inputChannels);
    want.samples = 1024;
    want.callback = DeviceCallback;
    want.userdata = output;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to what the device takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        if (error)
            *error = DeviceError();
        delete output; // quits the subsystem
        return nullptr;
    }
    output->m_iDevice = device;
    SDL_PauseAudioDevice(device, 0);
    return output;
}

AudioOutput::~AudioOutput()
{
    if (m_Kind == SDL_SINK) {
        if (m_iDevice)
            SDL_CloseAudioDevice(m_iDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioOutput::NotePeak(const std::vector<std::vector<float>>& frames)
{
    float peak = m_fPeak.load();
    size_t count = 0;
    for (const auto& channel : frames) {
        count = channel.size();
        for (float x : channel)
            peak = std::max(peak, std::fabs(x));
    }
    m_fPeak.store(peak);
    m_iFrames.fetch_add(count);
}

bool AudioOutput::Pull(uint32_t frames, std::vector<std::vector<float>>& out)
{
    out.clear();
    if (m_Kind != NULL_SINK)
        return false;
    m_pEngine->Render(frames, out);
    NotePeak(out);
    return true;
}

void AudioOutput::DeviceCallback(void* self, uint8_t* stream, int length)
{
    auto* output = static_cast<AudioOutput*>(self);
    const uint32_t channels = output->m_iChannels ? output->m_iChannels : 1;
    const uint32_t frames = uint32_t(length) / uint32_t(sizeof(float) * channels);
    output->m_pEngine->Render(frames, output->m_Scratch);
    output->NotePeak(output->m_Scratch);
    auto* samples = reinterpret_cast<float*>(stream);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            samples[size_t(f) * channels + c] =
                c < output->m_Scratch.size() ? std::clamp(output->m_Scratch[c][f], -1.0f, 1.0f) : 0.0f;
    std::memset(stream + size_t(frames) * channels * sizeof(float), 0,
                size_t(length) - size_t(frames) * channels * sizeof(float));
}

} // namespace plat
