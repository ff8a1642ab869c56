#include "sound/qlr_xaudio2system.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "files/qlr_xml.h"
#include "plat_time.h"
#include "resources/qlr_resourcemanager.h"
#include "sound/qlr_loadsampleresource.h"
#include "sound/qlr_soundshaderclass.h"
#include "sound/qlr_xaudio2sample.h"
#include "sound/qlr_xaudio2shader.h"
#include "sound/qlr_xaudio2soundenv.h"
#include "sound/qlr_xaudio2streamthread.h"
#include "sound/qlr_datasourcestreaming.h"
#include "sound/qlr_xsoundshader.h"

namespace qlr {

namespace {

constexpr uint kMaxMasteringRate = 48000;

const char* AudioErrorName(uint32_t code)
{
    switch (code) {
    case plat::AUDIO_E_INVALID_CALL: return "XAUDIO2_E_INVALID_CALL";
    case plat::AUDIO_E_XMA_DECODER_ERROR: return "XAUDIO2_E_XMA_DECODER_ERROR";
    case plat::AUDIO_E_XAPO_CREATION_FAILED: return "XAUDIO2_E_XAPO_CREATION_FAILED";
    case plat::AUDIO_E_DEVICE_INVALIDATED: return "XAUDIO2_E_DEVICE_INVALIDATED";
    default: return nullptr;
    }
}

Vector3 SwapYZ(const Vector3& v) { return Vector3(v.x, v.z, v.y); }

bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool SameCone(const XSoundCone& a, const XSoundCone& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct SectionLock {
    explicit SectionLock(plat::CriticalSection& s) : section(s) { section.Enter(); }
    ~SectionLock() { section.Leave(); }
    plat::CriticalSection& section;
};

// The settings volume: an integer 0 to 100 (non-numeric text reads as 0).
float SettingsVolume(const TiXmlElement* audio, const char* key)
{
    const int value = std::atoi(audio->Attribute(key, "0").cstr());
    return static_cast<float>(std::clamp(value, 0, 100)) * 0.01f;
}

} // namespace

XAudio2System::XAudio2System()
{
    SetResidentBudget(DEFAULT_RESIDENT_BUDGET);
    const int64_t now = static_cast<int64_t>(plat::QueryPerformanceCounter());
    const ListenerParameters listener;
    m_pCallback = new XAudio2VoiceCallback(this);
    m_iClockFrequency = plat::QueryPerformanceFrequency();
    for (uint i = 0; i < MAX_SOUND_SCENES; ++i) {
        m_Scenes[i] = new SoundScene();
        m_Scenes[i]->lastUpdate = now;
        // The voices' callback adds to it without allocating.
        m_Scenes[i]->ended.reserve(MAX_SOUNDS);
        SetListener(i, listener);
    }
    InitSounds();
    AddShaderClass(new SoundShaderClass());
}

XAudio2System::~XAudio2System()
{
    // The device's thread mixes and reports to this module: it stops first.
    delete m_pOutput;
    m_pOutput = nullptr;
    delete m_pStreamThread;
    m_pStreamThread = nullptr;
    for (uint i = 0; i < MAX_SOUND_SCENES; ++i)
        EndSounds(i);
    DestroyPools();
    for (SoundScene*& scene : m_Scenes) {
        if (scene->submix)
            scene->submix->DestroyVoice();
        if (scene->effect && m_pEngine)
            m_pEngine->ReleaseReverbEffect(scene->effect);
        delete scene;
        scene = nullptr;
    }
    Cleanup();
    if (m_pMastering)
        m_pMastering->DestroyVoice();
    m_pMastering = nullptr;
    delete m_pEngine;
    m_pEngine = nullptr;
    delete m_pPositioner;
    delete m_pCallback;
}

void XAudio2System::OnInsert(SettingsElement* settings)
{
    OnChangeSettings(settings);
}

bool XAudio2System::OnChangeSettings(SettingsElement* settings)
{
    TiXmlElement* root = TiXmlElement::From(settings);
    if (!root)
        return true;
    TiXmlElement* audio = root->FirstChildElement("audio");
    if (!audio)
        audio = static_cast<TiXmlElement*>(root->LinkEndChild(new TiXmlElement("audio")));
    if (!audio)
        return true;
    static const char* const keys[][2] = {{"reverb", "1"},        {"occlusion", "1"},    {"outputrate", "44100"},
                                          {"quality", "1"},       {"musicvolume", "100"}, {"effectsvolume", "100"},
                                          {"output", "sdl"}};
    for (const auto& key : keys)
        if (!*audio->Attribute(key[0], "").cstr())
            audio->SetAttribute(key[0], key[1]);
    // The sink is chosen when output starts.
    m_bDeviceOutput = qlr_strcmpi(audio->Attribute("output", "").cstr(), "sdl") == 0;
    SetMasterMusicVolume(SettingsVolume(audio, "musicvolume"));
    SetMasterEffectsVolume(SettingsVolume(audio, "effectsvolume"));
    return true;
}

bool XAudio2System::Initialize(void*, uint, uint, uint, uint, bool)
{
    if (m_pEngine)
        return true;
    plat::AudioEngine* engine = nullptr;
    const uint32_t result = plat::CreateAudioEngine(&engine);
    if (result != plat::AUDIO_OK) {
        LogSeamF(4, "XAudio2Create returns %x", result);
        if (const char* name = AudioErrorName(result))
            LogSeamF(4, "%s", name);
        return false;
    }
    plat::AudioDeviceDetails details;
    if (engine->GetDeviceDetails(0, &details) != plat::AUDIO_OK || details.channels > plat::AUDIO_MAX_CHANNELS) {
        delete engine;
        return false;
    }
    m_pEngine = engine;
    m_iOutputChannels = details.channels;
    m_iOutputMask = details.channelMask;
    m_pPositioner = new SoundPositioner(details.channels, details.channelMask);
    if (m_pEngine->CreateMasteringVoice(&m_pMastering, 0, std::min<uint>(details.sampleRate, kMaxMasteringRate)) !=
        plat::AUDIO_OK)
        return false;
    const uint rate = m_pMastering->GetVoiceDetails().inputSampleRate;
    const plat::AudioReverbParameters generic = I3DL2Reverb::Generic().ToNative();
    uint reverbs = 0;
    for (SoundScene* scene : m_Scenes) {
        if (m_pEngine->CreateReverbEffect(&scene->effect) != plat::AUDIO_OK) {
            scene->effect = nullptr;
            continue;
        }
        if (m_pEngine->CreateSubmixVoice(&scene->submix, 1, rate, scene->effect) != plat::AUDIO_OK) {
            m_pEngine->ReleaseReverbEffect(scene->effect);
            scene->effect = nullptr;
            scene->submix = nullptr;
            continue;
        }
        scene->submix->SetEffectParameters(0, &generic, sizeof generic);
        ++reverbs;
    }
    // The reverb the scenes start with (a scene without one is not told).
    const I3DL2Reverb start = I3DL2Reverb::Generic();
    if (reverbs)
        LogSeamF(0,
                 "sound reverb: %u scene submixes at %u Hz, room %d mB (%d mB at %.0f Hz), decay %.2f s "
                 "(high-frequency ratio %.2f), reflections %d mB after %.3f s, reverb %d mB after %.3f s, "
                 "diffusion %.0f, density %.0f",
                 reverbs, rate, start.room, start.roomHF, double(start.hfReference), double(start.decayTime),
                 double(start.decayHFRatio), start.reflections, double(start.reflectionsDelay), start.reverb,
                 double(start.reverbDelay), double(start.diffusion), double(start.density));
    if (m_bDeviceOutput) {
        std::string error;
        m_pOutput = plat::AudioOutput::OpenDevice(m_pEngine, &error);
        if (!m_pOutput)
            LogSeamF(3, "Cannot open the audio device (%s): sound goes to the null output", error.c_str());
    }
    if (!m_pOutput)
        m_pOutput = plat::AudioOutput::OpenNull(m_pEngine);
    m_pStreamThread = new XAudio2StreamThread(this);
    if (!m_pStreamThread->Start()) {
        delete m_pStreamThread;
        m_pStreamThread = nullptr;
    }
    return true;
}

XSoundShader* XAudio2System::CreateShader(CStr name)
{
    auto* shader = new XAudio2Shader(this, name);
    if (shader)
        RegisterShader(shader);
    return shader;
}

XSoundSample* XAudio2System::CreateSample(CStr name)
{
    return new XAudio2Sample(this, name);
}

bool XAudio2System::Load(XSoundSample* sample, uint flags)
{
    if (!sample)
        return false;
    if (sample->IsLoaded())
        return true;
    if (sample->IsCannotLoad())
        return false;
    if (sample->IsLoading())
        return true;
    if (!m_pEngine) {
        sample->SetLoaded();
        return true;
    }
    auto* own = static_cast<XAudio2Sample*>(sample);
    if (flags & LOAD_AT_ONCE) {
        if (own->LoadNow()) {
            sample->SetLoaded();
            LRUInsert(sample);
            return true;
        }
        sample->CannotLoad();
        return false;
    }
    if (!m_pResources) {
        own->QueueLoad();
        return sample->IsLoaded();
    }
    // The sample knows the manager that reads it, so that the system's
    // clean-up can take back a request still queued when the system goes
    // (a request outliving the system would release its sample into it).
    own->SetManager(m_pResources);
    m_pResources->AddLoadResource(new LoadSampleResource(own, 0));
    return false;
}

void XAudio2System::SetSceneEffectsVolume(uint scene, float volume)
{
    SoundScene* s = GetScene(scene);
    if (!s)
        return;
    volume = std::min(volume, 1.0f);
    if (volume == s->effectsVolume)
        return;
    s->effectsVolume = volume;
    // The stored value keeps what was asked; what reaches the voices stays
    // within [0, 1].
    s->effectiveEffectsVolume = std::clamp(m_fMasterEffectsVolume * volume, 0.0f, 1.0f);
    s->changes |= SCENE_EFFECTS_VOLUME_CHANGED;
}

void XAudio2System::SetSceneMusicVolume(uint scene, float volume)
{
    SoundScene* s = GetScene(scene);
    if (!s)
        return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == s->musicVolume)
        return;
    s->musicVolume = volume;
    s->effectiveMusicVolume = m_fMasterMusicVolume * volume;
    s->changes |= SCENE_MUSIC_VOLUME_CHANGED;
}

void XAudio2System::SetMasterMusicVolume(float volume)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == m_fMasterMusicVolume)
        return;
    m_fMasterMusicVolume = volume;
    for (SoundScene* s : m_Scenes) {
        s->effectiveMusicVolume = s->musicVolume * volume;
        s->changes |= SCENE_MUSIC_VOLUME_CHANGED;
    }
}

void XAudio2System::SetMasterEffectsVolume(float volume)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == m_fMasterEffectsVolume)
        return;
    m_fMasterEffectsVolume = volume;
    for (SoundScene* s : m_Scenes) {
        s->effectiveEffectsVolume = std::clamp(s->effectsVolume * volume, 0.0f, 1.0f);
        s->changes |= SCENE_EFFECTS_VOLUME_CHANGED;
    }
}

void XAudio2System::SetListener(uint scene, const ListenerParameters& listener)
{
    SoundScene* s = GetScene(scene);
    if (!s)
        return;
    const Vector3 position = SwapYZ(listener.position);
    const Vector3 front = SwapYZ(listener.front);
    const Vector3 top = SwapYZ(listener.top);
    const Vector3 velocity = SwapYZ(listener.velocity);
    if (!SameVector(position, s->position) || !SameVector(front, s->front) || !SameVector(top, s->top) ||
        !SameVector(velocity, s->velocity)) {
        s->position = position;
        s->front = front;
        s->top = top;
        s->velocity = velocity;
    }
    if (!SameCone(listener.cone, s->cone))
        s->cone = listener.cone;
}

bool XAudio2System::LoadEnvironments(CStr path)
{
    EParser parser;
    if (parser.Parse(path, true) != PE_OK)
        return false;
    if (parser.GetNumLines() == 0)
        return true;
    XAudio2SoundEnv* current = nullptr;
    for (int line = 0; line < parser.GetNumLines(); ++line) {
        parser.BeginLine(line);
        const TToken* token = parser.GetCurrentTokenPtr();
        if (!token)
            continue;
        if (qlr_strcmpi(token->text, "env") == 0) {
            if (!parser.NextToken(false)) {
                parser.LError("%s", CParser::UnexpEolError);
                return false;
            }
            if (current) {
                parser.LError("%s", CParser::SequenceError);
                return false;
            }
            if (parser.GetCurrentTokenPtr()->type != TT_QSTRING)
                return false;
            const TToken* name = parser.GetCurrentTokenPtr();
            char text[256];
            Unquote(text, name->text, static_cast<int>(std::strlen(name->text)));
            current = new XAudio2SoundEnv(CStr(text));
            AddEnvironment(current);
            continue;
        }
        if (!current) {
            parser.LError("%s", CParser::SequenceError);
            return false;
        }
        if (std::strcmp(token->text, "{") == 0)
            continue;
        if (std::strcmp(token->text, "}") == 0) {
            current = nullptr;
            continue;
        }
        uint index = 0;
        while (index < I3DL2Reverb::NUM_PARAMETERS && std::strcmp(token->text, I3DL2Reverb::PARAMETER_NAMES[index]))
            ++index;
        if (index == I3DL2Reverb::NUM_PARAMETERS || !parser.NextToken(false))
            return false;
        const TToken* value = parser.GetCurrentTokenPtr();
        double sign = 1.0;
        if (std::strcmp(value->text, "-") == 0) {
            if (!parser.NextToken(false))
                return false;
            value = parser.GetCurrentTokenPtr();
            sign = -1.0;
        }
        if (value->type != TT_NUMBER)
            return false;
        double number = std::strtod(value->text, nullptr);
        if (I3DL2Reverb::IsIntegerParameter(index))
            number = static_cast<double>(std::strtol(value->text, nullptr, 10));
        number *= sign;
        current->m_Reverb.SetParameter(index, number);
    }
    return true;
}

bool XAudio2System::SetEnvironment(uint scene, uint environmentA, uint environmentB, float t)
{
    SoundScene* s = GetScene(scene);
    if (!s)
        return false;
    auto lookUp = [this](uint index) -> const XAudio2SoundEnv* {
        if (index == NO_ENVIRONMENT)
            return nullptr;
        return XAudio2SoundEnv::SafeCast(GetEnvironmentObject(index));
    };
    const XAudio2SoundEnv* a = lookUp(environmentA);
    const XAudio2SoundEnv* b = lookUp(environmentB);
    if (!a && !b)
        return false;
    I3DL2Reverb r;
    if (t <= 0.0f)
        r = a ? a->m_Reverb : b->m_Reverb;
    else if (!b)
        r = a->m_Reverb;
    else if (t >= 1.0f || !a)
        r = b->m_Reverb;
    else
        r = I3DL2Reverb::Blend(a->m_Reverb, b->m_Reverb, t);
    r = r.Clamped();
    if (!(r == s->reverb)) {
        s->reverb = r;
        s->changes |= SCENE_REVERB_CHANGED;
    }
    return false;
}

void XAudio2System::GetStats(XSoundSystemStats& stats)
{
    stats = XSoundSystemStats();
    stats.samples = GetNumSamples();
    stats.residentSamples = GetNumResident();
    stats.shaders = GetNumShaders();
    stats.residentBytes = GetResidentTotal();
    stats.voices = m_iVoicesInUse.load();
    m_StreamingLock.Enter();
    stats.streamingSounds = m_iStreamingSounds;
    m_StreamingLock.Leave();
    for (const SoundScene* s : m_Scenes) {
        stats.ambientSounds += s->ambient.count;
        stats.spatialSounds += s->spatial.count;
        stats.waitingSounds += s->waiting.count;
    }
}

float XAudio2System::GetSampleTimeLength(CStr name)
{
    if (XSoundSample* sample = FindSample(name)) {
        if (!sample->IsLoaded())
            Load(sample, LOAD_AT_ONCE);
        return sample->IsLoaded() ? sample->GetTimeLength() : 0.0f;
    }
    auto* temporary = new XAudio2Sample(this, name);
    const float length = temporary->LoadNow() ? temporary->GetTimeLength() : 0.0f;
    temporary->Release();
    return length;
}

XAudio2System::SoundScene* XAudio2System::GetScene(uint index)
{
    return index < MAX_SOUND_SCENES ? m_Scenes[index] : nullptr;
}

const XAudio2System::SoundScene* XAudio2System::GetScene(uint index) const
{
    return index < MAX_SOUND_SCENES ? m_Scenes[index] : nullptr;
}

const CommonFormat* XAudio2System::InternFormat(const CommonFormat& format)
{
    SectionLock lock(m_VoiceLock);
    for (const auto& known : m_Formats)
        if (known->SameAs(format))
            return known.get();
    m_Formats.push_back(std::make_unique<CommonFormat>(format));
    return m_Formats.back().get();
}

XSoundStreaming* XAudio2System::CreateStreamingCustomData(XAudioDataSource* source)
{
    auto* streaming = new DataSourceStreaming(this, source);
    if (!streaming->IsValid()) {
        delete streaming;
        return nullptr;
    }
    return streaming;
}

bool XAudio2System::AddStreamingSound(const StreamingSound& sound)
{
    m_StreamingLock.Enter();
    auto at = std::lower_bound(m_Streaming.begin(), m_Streaming.end(), sound.slot,
                               [](const StreamingSound& s, uint slot) { return s.slot < slot; });
    const bool added = at == m_Streaming.end() || at->slot != sound.slot;
    if (added) {
        m_Streaming.insert(at, sound);
        m_iStreamingSounds = uint(m_Streaming.size());
    }
    m_StreamingLock.Leave();
    return added;
}

void XAudio2System::RemoveStreamingSound(uint slot)
{
    m_StreamingLock.Enter();
    std::erase_if(m_Streaming, [slot](const StreamingSound& s) { return s.slot == slot; });
    m_iStreamingSounds = uint(m_Streaming.size());
    m_StreamingLock.Leave();
}

bool XAudio2System::IsStreamingSound(uint slot)
{
    return GetStreamingVoice(slot) != nullptr;
}

void XAudio2System::SetStreamingPaused(uint slot, bool paused)
{
    m_StreamingLock.Enter();
    for (StreamingSound& s : m_Streaming)
        if (s.slot == slot)
            s.paused = paused;
    m_StreamingLock.Leave();
}

plat::AudioSourceVoice* XAudio2System::GetStreamingVoice(uint slot)
{
    m_StreamingLock.Enter();
    plat::AudioSourceVoice* voice = nullptr;
    for (const StreamingSound& s : m_Streaming)
        if (s.slot == slot)
            voice = s.voice;
    m_StreamingLock.Leave();
    return voice;
}

uint XAudio2System::StreamPass()
{
    uint queued = 0;
    uint operationSet = 0;
    m_StreamingLock.Enter();
    for (size_t i = 0; i < m_Streaming.size();) {
        const StreamingSound& sound = m_Streaming[i];
        if (sound.paused || !sound.voice || !sound.streaming || sound.voice->GetState().buffersQueued >= 2) {
            ++i;
            continue;
        }
        if (!operationSet)
            operationSet = GetOperationSet();
        const int result = sound.streaming->StreamNext(this, sound.slot, !sound.once, operationSet, sound.endContext);
        if (result != XSoundStreaming::READ_NOT_READY)
            ++queued;
        if (result == XSoundStreaming::READ_END)
            m_Streaming.erase(m_Streaming.begin() + ptrdiff_t(i));
        else
            ++i;
    }
    m_iStreamingSounds = uint(m_Streaming.size());
    m_StreamingLock.Leave();
    if (operationSet)
        Commit(operationSet);
    return queued;
}

void XAudio2System::Commit(uint operationSet)
{
    if (m_pEngine)
        m_pEngine->CommitChanges(operationSet);
}

} // namespace qlr
