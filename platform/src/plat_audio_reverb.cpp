// The reverb network: the input through the room filter into a delay line;
// early reflections as taps on it from the reflections delay on, smeared by
// an all-pass; the late reverberation as a feedback network of eight delay
// lines under a Householder matrix, fed from the same line at the
// reverberation delay through two all-passes, each line's loop attenuating
// its middle band for the decay time and, through two shelves, its low and
// high band for theirs.
#include "plat_audio_reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

constexpr double kReverbPi = 3.14159265358979323846;
constexpr double kMaxReflectionsDelay = 0.300; // seconds
constexpr double kMaxReverbDelay = 0.085;
// The lines' lengths in milliseconds at full density and room size.
constexpr double kLineMs[AudioReverb::LINES] = {31.3, 36.7, 41.1, 45.3, 49.9, 54.1, 58.7, 63.9};
// Where the early taps fall within the reverberation delay, and their
// levels before the energy is made one.
constexpr double kTapPlace[AudioReverb::EARLY_TAPS] = {0.0, 0.117, 0.231, 0.362, 0.487, 0.613, 0.759, 0.903};
constexpr double kTapLevel[AudioReverb::EARLY_TAPS] = {1.0, 0.84, 0.73, 0.61, 0.52, 0.44, 0.37, 0.31};
// The all-passes' delays in milliseconds: the early reflections', then the
// late input's two.
constexpr double kEarlyPassMs = 5.3;
constexpr double kLatePassMs[2] = {4.7, 3.1};

uint32_t NextPowerOfTwo(uint32_t n)
{
    uint32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

bool IsPrime(uint32_t n)
{
    if (n < 2)
        return false;
    for (uint32_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

double DecibelsToGain(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

// The coefficient of a one-pole low-pass y += a (x - y) whose gain at the
// angular frequency w (radians a sample) is g, 0 < g <= 1; a = 1 passes all.
float OnePoleFor(double g, double w)
{
    g = std::clamp(g, 1e-6, 1.0);
    if (g >= 1.0 - 1e-9)
        return 1.0f;
    // |H|^2 = a^2 / (1 - 2 b cos w + b^2) with b = 1 - a; for b:
    // (1 - g^2) b^2 - 2 (1 - g^2 cos w) b + (1 - g^2) = 0, the root below 1.
    const double g2 = g * g;
    const double c = std::cos(std::clamp(w, 1e-6, kReverbPi));
    const double k = 1.0 - g2 * c;
    const double disc = std::max(k * k - (1.0 - g2) * (1.0 - g2), 0.0);
    const double b = (k - std::sqrt(disc)) / (1.0 - g2);
    return float(std::clamp(1.0 - b, 0.0, 1.0));
}

} // namespace

AudioReverb::AudioReverb(uint32_t sampleRate) : m_iRate(sampleRate ? sampleRate : 1)
{
    const double rate = double(m_iRate);
    // Taps up to both delays at their longest; the late input sits between.
    m_Input.assign(NextPowerOfTwo(uint32_t(std::ceil((kMaxReflectionsDelay + kMaxReverbDelay) * rate)) + 2), 0.0f);
    m_iInputMask = uint32_t(m_Input.size()) - 1;
    uint32_t at = 0;
    auto place = [&](AllPass& pass, double ms) {
        pass.start = at;
        pass.length = std::max(1u, uint32_t(std::lround(ms * rate / 1000.0)));
        at += pass.length;
    };
    place(m_EarlyPass, kEarlyPassMs);
    place(m_LatePass[0], kLatePassMs[0]);
    place(m_LatePass[1], kLatePassMs[1]);
    m_Diffusers.assign(at, 0.0f);
    uint32_t longest = 0;
    for (uint32_t i = 0; i < LINES; ++i)
        longest += uint32_t(std::ceil(kLineMs[i] * rate / 1000.0)) + 64;
    m_Lines.assign(longest, 0.0f);
    AudioReverbParameters none{};
    SetParameters(none);
}

void AudioReverb::ClearState()
{
    std::fill(m_Input.begin(), m_Input.end(), 0.0f);
    std::fill(m_Diffusers.begin(), m_Diffusers.end(), 0.0f);
    std::fill(m_Lines.begin(), m_Lines.end(), 0.0f);
    m_RoomFilter.y = 0.0f;
    for (uint32_t i = 0; i < LINES; ++i) {
        m_LowShelf[i].x1 = m_LowShelf[i].y1 = 0.0f;
        m_HighShelf[i].x1 = m_HighShelf[i].y1 = 0.0f;
    }
}

void AudioReverb::Reset()
{
    ClearState();
    m_iQuietFrames = 0;
    m_fLastPeak = 0.0f;
    m_bQuiet = true;
}

void AudioReverb::SetParameters(const AudioReverbParameters& p)
{
    m_Parameters = p;
    const double rate = double(m_iRate);
    const double mix = std::clamp(double(p.wetDryMix), 0.0, 100.0) / 100.0;
    m_fWet = float(mix);
    m_fDry = float(1.0 - mix);

    m_fRoomGain = float(DecibelsToGain(std::clamp(double(p.roomFilterMain), -100.0, 0.0)));
    const double roomHz = std::clamp(double(p.roomFilterFreq), 20.0, rate * 0.49);
    m_RoomFilter.a = OnePoleFor(DecibelsToGain(std::clamp(double(p.roomFilterHF), -100.0, 0.0)),
                                2.0 * kReverbPi * roomHz / rate);

    // The early reflections: the first at the reflections delay, the others
    // spread over the reverberation delay, their energy one.
    const uint32_t reflections =
        uint32_t(std::lround(std::min(double(p.reflectionsDelay), kMaxReflectionsDelay * 1000.0) * rate / 1000.0));
    const uint32_t reverb =
        uint32_t(std::lround(std::min(double(p.reverbDelay), kMaxReverbDelay * 1000.0) * rate / 1000.0));
    double energy = 0.0;
    for (double level : kTapLevel)
        energy += level * level;
    for (uint32_t k = 0; k < EARLY_TAPS; ++k) {
        m_TapDelay[k] = reflections + uint32_t(std::lround(kTapPlace[k] * reverb));
        m_TapGain[k] = float(kTapLevel[k] / std::sqrt(energy));
    }
    m_fEarlyGain = float(DecibelsToGain(std::clamp(double(p.reflectionsGain), -100.0, 20.0)));
    m_fEarlyDiffusion = float(std::min<uint32_t>(p.earlyDiffusion, 15) / 15.0);
    m_EarlyPass.gain = 0.5f;
    const float late = float(0.7 * std::min<uint32_t>(p.lateDiffusion, 15) / 15.0);
    m_LatePass[0].gain = m_LatePass[1].gain = late;

    // The lines: prime lengths, scaled by density and room size.
    const double scale = (0.4 + 0.6 * std::clamp(double(p.density), 0.0, 100.0) / 100.0) *
                         (0.5 + 0.5 * std::clamp(double(p.roomSize), 1.0, 100.0) / 100.0);
    uint32_t start = 0;
    bool moved = false;
    for (uint32_t i = 0; i < LINES; ++i) {
        uint32_t length = std::max(2u, uint32_t(std::lround(kLineMs[i] * scale * rate / 1000.0)));
        while (!IsPrime(length))
            ++length;
        moved |= length != m_LineLength[i] || start != m_LineStart[i];
        m_LineStart[i] = start;
        m_LineLength[i] = length;
        start += length;
    }
    if (moved) {
        // Other lengths: the lines start empty.
        std::fill(m_Lines.begin(), m_Lines.end(), 0.0f);
        for (uint32_t i = 0; i < LINES; ++i)
            m_LineAt[i] = 0;
    }
    // The late reverberation begins at the reverberation delay: its input is
    // taken one shortest line earlier, as the lines delay it by that much.
    const uint32_t onset = reflections + reverb;
    m_iLateDelay = onset > m_LineLength[0] ? onset - m_LineLength[0] : 0;

    // Each band's gain per pass of a line for its decay time.
    const double decay = std::max(double(p.decayTime), 0.1);
    const double lowDecay = decay * std::pow(2.0, (double(std::min<uint32_t>(p.lowEQGain, 12)) - 8.0) / 2.4);
    const double highDecay = decay * std::pow(2.0, (double(std::min<uint32_t>(p.highEQGain, 8)) - 8.0) / 2.4);
    const double lowHz = std::min(50.0 + 50.0 * std::min<uint32_t>(p.lowEQCutoff, 9), rate * 0.45);
    const double highHz = std::min(1000.0 + 500.0 * std::min<uint32_t>(p.highEQCutoff, 14), rate * 0.45);
    // The shelves' edges, warped for the bilinear transform.
    const double wl = std::tan(kReverbPi * lowHz / rate);
    const double wh = std::tan(kReverbPi * highHz / rate);
    double meanGain = 0.0;
    for (uint32_t i = 0; i < LINES; ++i) {
        const double seconds = double(m_LineLength[i]) / rate;
        const double mid = std::pow(10.0, -3.0 * seconds / decay);
        const double low = std::pow(10.0, -3.0 * seconds / lowDecay) / mid;   // at 0 Hz
        const double high = std::pow(10.0, -3.0 * seconds / highDecay) / mid; // at half the rate
        m_MidGain[i] = float(mid);
        // (s + low wl) / (s + wl) and (high s + wh) / (s + wh).
        m_LowShelf[i].b0 = float((1.0 + low * wl) / (1.0 + wl));
        m_LowShelf[i].b1 = float((low * wl - 1.0) / (1.0 + wl));
        m_LowShelf[i].a1 = float((wl - 1.0) / (1.0 + wl));
        m_HighShelf[i].b0 = float((high + wh) / (1.0 + wh));
        m_HighShelf[i].b1 = float((wh - high) / (1.0 + wh));
        m_HighShelf[i].a1 = float((wh - 1.0) / (1.0 + wh));
        meanGain += mid / LINES;
    }
    // The late reverberation's energy one at 0 dB whatever its decay.
    m_fLateGain = float(DecibelsToGain(std::clamp(double(p.reverbGain), -100.0, 20.0)) *
                        std::sqrt(std::max(1.0 - meanGain * meanGain, 0.0)));
}

float AudioReverb::ReadInput(uint32_t delay) const
{
    return m_Input[(m_iInputAt - delay) & m_iInputMask];
}

float AudioReverb::RunAllPass(AllPass& pass, float x)
{
    float& slot = m_Diffusers[pass.start + pass.at];
    const float delayed = slot;
    const float y = delayed - pass.gain * x;
    slot = x + pass.gain * y;
    if (++pass.at == pass.length)
        pass.at = 0;
    return y;
}

void AudioReverb::Process(float* frames, uint32_t count, uint32_t channels)
{
    if (!frames || channels == 0 || count == 0)
        return;
    // All dry: the input stays as it is.
    if (m_fWet <= 0.0f)
        return;
    bool silent = true;
    for (size_t i = 0; i < size_t(count) * channels && silent; ++i)
        silent = frames[i] == 0.0f;
    if (silent) {
        m_iQuietFrames += count;
        // Past the delays with nothing left ringing: nothing to run.
        const uint64_t drained = m_Input.size() + m_Lines.size();
        if (m_bQuiet || (m_iQuietFrames > drained && m_fLastPeak < 1e-10f)) {
            if (!m_bQuiet)
                ClearState();
            m_bQuiet = true;
            return;
        }
    } else {
        m_iQuietFrames = 0;
        m_bQuiet = false;
    }
    const float inverseChannels = 1.0f / float(channels);
    const float mixIn = float(1.0 / std::sqrt(double(LINES)));
    float peak = 0.0f;
    for (uint32_t f = 0; f < count; ++f) {
        float* frame = frames + size_t(f) * channels;
        float x = 0.0f;
        for (uint32_t c = 0; c < channels; ++c)
            x += frame[c];
        x *= inverseChannels;
        m_iInputAt = (m_iInputAt + 1) & m_iInputMask;
        m_Input[m_iInputAt] = m_RoomFilter.Run(x * m_fRoomGain);

        // Early reflections, and their diffuse tail after the all-pass's
        // delay (the all-pass less its direct part), so that the first
        // reflection keeps its time.
        float early = 0.0f;
        for (uint32_t k = 0; k < EARLY_TAPS; ++k)
            early += m_TapGain[k] * ReadInput(m_TapDelay[k]);
        if (m_fEarlyDiffusion > 0.0f) {
            const float tail = RunAllPass(m_EarlyPass, early) + m_EarlyPass.gain * early;
            early = (early + m_fEarlyDiffusion * tail) / std::sqrt(1.0f + m_fEarlyDiffusion * m_fEarlyDiffusion);
        }
        early *= m_fEarlyGain;

        // The late reverberation.
        float in = ReadInput(m_iLateDelay);
        if (m_LatePass[0].gain > 0.0f) {
            in = RunAllPass(m_LatePass[0], in);
            in = RunAllPass(m_LatePass[1], in);
        }
        float out[LINES];
        float sum = 0.0f;
        float late = 0.0f;
        for (uint32_t i = 0; i < LINES; ++i) {
            const float s = m_Lines[m_LineStart[i] + m_LineAt[i]];
            late += (i & 1) ? -s : s;
            out[i] = m_MidGain[i] * m_LowShelf[i].Run(m_HighShelf[i].Run(s));
            sum += out[i];
        }
        const float householder = 2.0f / float(LINES) * sum;
        for (uint32_t i = 0; i < LINES; ++i) {
            const float feed = (i & 2) ? -mixIn * in : mixIn * in;
            m_Lines[m_LineStart[i] + m_LineAt[i]] = out[i] - householder + feed;
            if (++m_LineAt[i] == m_LineLength[i])
                m_LineAt[i] = 0;
        }
        late *= m_fLateGain;

        const float wet = early + late;
        peak = std::max(peak, std::fabs(wet));
        for (uint32_t c = 0; c < channels; ++c)
            frame[c] = m_fDry * frame[c] + m_fWet * wet;
    }
    m_fLastPeak = peak;
}

} // namespace plat
