#include "ZeveDed/Cutscene/CutscenePoint.h"

#include <cstring>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Cutscene/CutsceneActorPoint.h"
#include "ZeveDed/Cutscene/CutsceneDirector.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/WorldEntityByName.h"
#include "ZeveDed/Shell/DialogPlayer.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/VideoPlayer.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "files/qlr_filestream.h"
#include "math/qlr_matrix.h"
#include "models/qlr_animation.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_animslots.h"
#include "models/qlr_cutscene.h"
#include "models/qlr_meshanimatedinstance.h"
#include "resources/qlr_resourcemanager.h"
#include "sound/qlr_xsoundsource.h"
#include "sound/qlr_xsoundsystem.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

// The local transform of a bone channel of the animation at a frame.
bool SampleBone(const qlr::Animation* animation, const char* bone, float frame, qlr::Matrix43& out)
{
    if (!animation || !qlr::g_pAnimationSystem)
        return false;
    const qlr::uint extern_ = qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(bone));
    if (extern_ >= 128 || !animation->HasChannel(extern_))
        return false;
    const qlr::Animation::Channel* channel = animation->GetChannel(extern_);
    qlr::QKey key;
    const int a = static_cast<int>(frame);
    const int last = static_cast<int>(animation->GetNumFrames()) - 1;
    const int b = a < last ? a + 1 : a;
    channel->Keyframe(key, a, b, frame - static_cast<float>(a));
    const qlr::Matrix33 r = qlr::Matrix33::FromQuaternion(key.rotation);
    out.m[0] = r.m[0];
    out.m[1] = r.m[1];
    out.m[2] = r.m[2];
    out.m[3] = key.translation;
    return true;
}

} // namespace

CutscenePoint::CutscenePoint(const qlr::Class* cls, const qlr::EntitySource* source)
    : NullObject(cls, source), m_cutscene(this, CutsceneDirector::Get() ? CutsceneDirector::Get()->GetPostProcess()
                                                                         : nullptr)
{
    InitFromSource(source);
}

CutscenePoint::~CutscenePoint()
{
    if (CutsceneDirector* director = CutsceneDirector::Get())
        director->Drop(this);
    m_video.reset();
}

void CutscenePoint::InitFromSource(const qlr::EntitySource* source)
{
    if (!source)
        return;
    m_cutsceneFile = source->GetStringDef(qlr::CStr("cutscene"), qlr::CStr("")).cstr() ?: "";
    m_videoFile = source->GetStringDef(qlr::CStr("video"), qlr::CStr("")).cstr() ?: "";
    m_flags = static_cast<std::uint32_t>(source->GetIntDef(qlr::CStr("flags"), 1));
    m_cutscene.SetName(m_cutsceneFile.c_str());
}

void CutscenePoint::BeforeDelete()
{
    if (CutsceneDirector* director = CutsceneDirector::Get())
        director->Forget(this);
    NullObject::BeforeDelete();
}

void CutscenePoint::Serialize(qlr::SerializeOutputAdapter& out)
{
    GameEntity::Serialize(out);
    out.WriteString(qlr::CStr(m_cutsceneFile.c_str()));
    out.WriteString(qlr::CStr(m_videoFile.c_str()));
    out.WriteUInt32(m_flags);
}

void CutscenePoint::Serialize(qlr::SerializeInputAdapter& in)
{
    GameEntity::Serialize(in);
    if (in.HasReadError())
        return;
    const char* file = in.ReadString();
    std::string cutscene = file ? file : "";
    const char* video = in.ReadString();
    std::string videoFile = video ? video : "";
    const std::uint32_t flags = in.ReadUInt32();
    if (in.HasReadError())
        return;
    m_cutsceneFile = std::move(cutscene);
    m_videoFile = std::move(videoFile);
    m_flags = flags;
    m_cutscene.SetName(m_cutsceneFile.c_str());
}

// ---- script operations

int CutscenePoint::Play()
{
    CutsceneDirector* director = CutsceneDirector::Get();
    return director ? director->StartCutscene(this, true, false, 0, 0.0f, 0.0f, true, false, true, "") : 0;
}

int CutscenePoint::PlayIngame()
{
    CutsceneDirector* director = CutsceneDirector::Get();
    return director ? director->StartCutscene(this, false, true, 0, 0.0f, 0.0f, false, false, true, "") : 0;
}

void CutscenePoint::Stop()
{
    if (CutsceneDirector* director = CutsceneDirector::Get())
        director->StopCutscenePoint(this);
}

bool CutscenePoint::IsPlaying()
{
    return m_cutscene.IsPlaying();
}

bool CutscenePoint::SetCameraTargetKey(int index, const char* target)
{
    return m_cutscene.SetCameraTargetKey(index, target);
}

void CutscenePoint::SetDOFFocus(float focus, float time) { m_cutscene.SetDOFFocus(focus, time); }
float CutscenePoint::GetDOFFocus() { return m_cutscene.GetDOFFocus(); }
void CutscenePoint::SetDOFPower(float value) { m_cutscene.SetDOFPower(value); }
void CutscenePoint::SetDOFNearPower(float value) { m_cutscene.SetDOFNearPower(value); }
void CutscenePoint::SetDOFMaterial(const char* name) { m_cutscene.SetDOFMaterial(name); }
void CutscenePoint::SetDefaultDOFMaterial() { m_cutscene.SetDefaultDOFMaterial(); }
void CutscenePoint::SetFilmGrainMaterial(const char* name) { m_cutscene.SetFilmGrainMaterial(name); }
void CutscenePoint::SetDefaultFilmGrainMaterial() { m_cutscene.SetDefaultFilmGrainMaterial(); }
void CutscenePoint::SetSSAOMaterial(const char* name) { m_cutscene.SetSSAOMaterial(name); }
void CutscenePoint::SetDefaultSSAOMaterial() { m_cutscene.SetDefaultSSAOMaterial(); }
void CutscenePoint::SetSmartGammaMaterial(const char* name) { m_cutscene.SetSmartGammaMaterial(name); }
void CutscenePoint::SetSmartGammaLerp(float value) { m_cutscene.SetSmartGammaLerp(value); }
void CutscenePoint::SetCameraNearPlane(float value) { m_cutscene.SetCameraNearPlane(value); }
void CutscenePoint::SetCameraFarPlane(float value) { m_cutscene.SetCameraFarPlane(value); }

// ---- playing

bool CutscenePoint::LoadCutscene()
{
    const char* file = m_cutsceneFile.c_str();
    qlr::LogSeamF(1, "CutscenePoint::LoadCutscene '%s'", file);
    qlr::CFileInputStream stream(file);
    if (m_cutsceneFile.empty() || !stream.IsOpen()) {
        qlr::LogSeamF(0, "Cutscene file \"%s\" is probably Missing!", file);
        return false;
    }
    qlr::BaseWorld* previous = qlr::BaseWorld::Current();
    if (GetWorld())
        GetWorld()->SetCurrent();
    const bool loaded = m_cutscene.Load(&stream);
    if (previous)
        previous->SetCurrent();
    if (!loaded) {
        qlr::LogSeamF(0, "Cutscene file \"%s\" Load Failed!", file);
        return false;
    }
    return true;
}

void CutscenePoint::UnloadCutscene()
{
    if (m_cutscene.IsLoaded() || m_cutscene.HasData())
        m_cutscene.Unload();
}

void CutscenePoint::StopPlayback()
{
    if (m_cutscene.IsPlaying())
        m_cutscene.Finish();
    if (m_video) {
        m_video->Stop();
        m_video.reset();
    }
    m_videoState = VIDEO_NONE;
}

int CutscenePoint::PlayCutscene(bool main, bool ingame, bool otherWorld, int loopMode, float startOverride,
                                float minimumStart, bool option, bool raiseStart, const char* commandLine)
{
    CutsceneData& data = m_cutscene.EnsureData();
    m_cutscene.SetFlag(CCutscene::MAIN, main);
    m_cutscene.SetFlag(CCutscene::INGAME, ingame);
    m_cutscene.SetFlag(CCutscene::OPTION, option);
    data.otherWorld = otherWorld;
    data.loopMode = loopMode;
    m_cutscene.SetCommandLine(commandLine);
    CutsceneDirector* director = CutsceneDirector::Get();
    data.uniqueId = director ? director->NextUniqueId() : 1;
    data.startOverride = startOverride;
    data.minimumStart = minimumStart;
    if (main)
        m_cutscene.CreateLetterbox();
    if (raiseStart)
        RaiseEvent("OnStart");
    if (!m_cutscene.Play(HasVideo() ? 3 : 0, otherWorld, ingame, loopMode, option))
        return 0;
    if (m_video) {
        m_video->Stop();
        m_video.reset();
        m_videoState = VIDEO_NONE;
    }
    if (HasVideo()) {
        const GameParts& parts = GetGameParts();
        m_video.reset(parts.createVideoPlayer ? parts.createVideoPlayer() : nullptr);
        if (!m_video)
            return 0;
        m_videoState = VIDEO_REQUESTED;
    }
    return m_cutscene.GetUniqueId();
}

void CutscenePoint::Step(float seconds)
{
    if (m_cutscene.IsPlaying() && m_cutscene.IsLoaded())
        m_cutscene.Process(seconds);
    StepVideo(seconds);
}

void CutscenePoint::StepVideo(float seconds)
{
    if (!m_video)
        return;
    if (m_videoState == VIDEO_REQUESTED) {
        if (!m_video->IsOpen() && !m_video->Open(m_videoFile.c_str())) {
            qlr::LogSeamF(4, "Cannot load video %s", m_videoFile.c_str());
            m_video.reset();
            m_videoState = VIDEO_NONE;
            return;
        }
        m_video->Start();
        m_videoState = VIDEO_PLAYING;
    } else if (m_videoState == VIDEO_PLAYING) {
        m_video->Advance(seconds);
        if (m_video->HasEnded()) {
            m_video->Stop();
            m_video.reset();
            m_videoState = VIDEO_NONE;
        }
    }
}

void CutscenePoint::PauseVideo()
{
    if (!m_video || m_videoState != VIDEO_PLAYING)
        return;
    m_video->Pause();
    m_videoState = VIDEO_PAUSED;
}

void CutscenePoint::ResumeVideo()
{
    if (!m_video || m_videoState != VIDEO_PAUSED)
        return;
    m_video->Resume();
    m_videoState = VIDEO_PLAYING;
}

void CutscenePoint::SetCutsceneFile(const char* file)
{
    m_cutsceneFile = file ? file : "";
    m_cutscene.SetName(m_cutsceneFile.c_str());
}

void CutscenePoint::RaiseEvent(const char* event)
{
    // One event object per name, its method index kept for the run.
    static ScriptEvent s_start("OnStart"), s_stop("OnStop"), s_end("OnEnd"), s_finish("OnFinish"), s_skip("OnSkip");
    ScriptEvent* which = nullptr;
    for (ScriptEvent* e : {&s_start, &s_stop, &s_end, &s_finish, &s_skip})
        if (std::strcmp(e->GetMethod(), event) == 0)
            which = e;
    if (which)
        which->Raise(static_cast<qlr::Instance*>(this));
}

void CutscenePoint::RaiseStopEvents(bool finished)
{
    static ScriptEvent s_stop("OnStop"), s_end("OnEnd");
    s_stop.Raise(static_cast<qlr::Instance*>(this), finished ? 1 : 0);
    s_end.Raise(static_cast<qlr::Instance*>(this), finished ? 1 : 0);
    RaiseEvent(finished ? "OnFinish" : "OnSkip");
}

void CutscenePoint::RaiseTimelineEvent(int event)
{
    static ScriptEvent s_timeline("OnTimelineEvent");
    s_timeline.Raise(static_cast<qlr::Instance*>(this), event);
}

// ---- the cutscene's place

qlr::Entity* CutscenePoint::FindActor(const char* name)
{
    if (name && std::strcmp(name, "cutscene") == 0)
        return this;
    return FindWorldEntityByName(GetWorld(), name);
}

bool CutscenePoint::IsGameEntity(qlr::Entity* actor)
{
    return dynamic_cast<GameEntity*>(actor) != nullptr;
}

LipsyncPlayer* CutscenePoint::GetLipsyncPlayer(qlr::Entity* actor)
{
    auto* character = dynamic_cast<Character*>(actor);
    if (!character)
        return nullptr;
    LipsyncPlayer& speech = character->GetSpeech();
    return speech.IsBound() || speech.Bind(character) ? &speech : nullptr;
}

qlr::ScriptModule* CutscenePoint::GetWorldScriptModule()
{
    return GetWorld() ? GetWorld()->GetScriptModule() : nullptr;
}

qlr::Animation* CutscenePoint::LoadAnimation(const char* path, bool fromXml)
{
    if (!path || !*path)
        return nullptr;
    if (fromXml)
        return qlr::CreateAnimationFromXML(qlr::CStr(path));
    if (!qlr::g_pResources)
        return nullptr;
    qlr::VObjectResource* object = qlr::g_pResources->GetVObject(qlr::CStr(path), 0);
    qlr::Animation* animation = qlr::Animation::SafeCast(object);
    if (!animation && object)
        object->Release();
    return animation;
}

void CutscenePoint::ReleaseAnimation(qlr::Animation* animation)
{
    if (animation)
        animation->Release();
}

GameEntity::PlacementTrack CutscenePoint::GetPlacementTrack() const
{
    GameEntity::PlacementTrack track;
    track.reference = IGetMatrix();
    track.wantsVelocity = true;
    track.speedScale = 1.0f;
    return track;
}

void CutscenePoint::StartActorAnimation(qlr::Entity* actor, qlr::Animation* animation, int blendIn,
                                        unsigned blendOut, int fps, int blendMode)
{
    // Blend times in the file are tenths of a second.
    const float in = static_cast<float>(blendIn) * 0.1f;
    const float out = static_cast<float>(blendOut) * 0.1f;
    const float rate = static_cast<float>(fps > 0 ? fps : 30);
    if (auto* entity = dynamic_cast<GameEntity*>(actor)) {
        entity->PlayAnimation(GetPlacementTrack(), animation, rate, in, out);
        return;
    }
    qlr::MeshObjectAnimatedInstance* instance =
        actor ? qlr::MeshObjectAnimatedInstance::SafeCast(actor->GetInstance()) : nullptr;
    if (!instance)
        return;
    instance->SetAnimSlot(actor, 0, animation, nullptr, in, out, nullptr, rate, static_cast<qlr::uint>(blendMode));
}

void CutscenePoint::ShowActorFrame(qlr::Entity* actor, qlr::Animation* animation, float frame, float progress,
                                   bool byTime, float timeSlice)
{
    if (auto* entity = dynamic_cast<GameEntity*>(actor)) {
        if (byTime)
            entity->AdvanceAnimation(GetPlacementTrack(), animation, progress, timeSlice);
        else
            entity->SetAnimationTime(GetPlacementTrack(), animation, frame);
        return;
    }
    qlr::MeshObjectAnimatedInstance* instance =
        actor ? qlr::MeshObjectAnimatedInstance::SafeCast(actor->GetInstance()) : nullptr;
    if (!instance)
        return;
    instance->SetFrame(actor, 0, frame);
    instance->Update(actor);
}

void CutscenePoint::BeginActor(qlr::Entity* actor)
{
    if (auto* entity = dynamic_cast<GameEntity*>(actor))
        entity->BeginAnimatedMotion();
}

void CutscenePoint::UpdateActor(qlr::Entity* actor)
{
    if (auto* entity = dynamic_cast<GameEntity*>(actor))
        entity->UpdateAnimatedMotion();
}

void CutscenePoint::EndActor(qlr::Entity* actor)
{
    if (auto* entity = dynamic_cast<GameEntity*>(actor))
        entity->EndAnimatedMotion();
}

void CutscenePoint::ResetActor(qlr::Entity* actor)
{
    CutsceneDirector* director = CutsceneDirector::Get();
    if (!actor || (director && director->IsDestroyingWorld()))
        return;
    if (auto* entity = dynamic_cast<GameEntity*>(actor)) {
        entity->PlayAnimation(GetPlacementTrack(), nullptr, 30.0f, 0.0f, 0.0f);
        entity->Update();
        return;
    }
    qlr::MeshObjectAnimatedInstance* instance = qlr::MeshObjectAnimatedInstance::SafeCast(actor->GetInstance());
    if (!instance)
        return;
    instance->SetAnimSlot(actor, 0, nullptr, nullptr, 0.0f, 0.0f, nullptr, 30.0f, 0);
    instance->Update(actor);
}

ActionCamera* CutscenePoint::GetGameCamera() const
{
    CutsceneDirector* director = CutsceneDirector::Get();
    CutsceneHost* host = director ? director->GetHost() : nullptr;
    return host ? dynamic_cast<ActionCamera*>(host->GetCutsceneCamera()) : nullptr;
}

void CutscenePoint::StopCameraEffect()
{
    if (ActionCamera* camera = GetGameCamera())
        camera->ApplyCamera();
}

void CutscenePoint::SetCameraSmartGamma(const char* material)
{
    if (ActionCamera* camera = GetGameCamera())
        camera->SetSmartGammaMaterial(material);
}

void CutscenePoint::SetCameraSmartGammaLerp(float value)
{
    if (ActionCamera* camera = GetGameCamera())
        camera->SetSmartGammaLerp(value);
}

void CutscenePoint::PlaceActors()
{
    qlr::BaseWorld* world = GetWorld();
    if (!world)
        return;
    const char* own = m_cutsceneFile.c_str();
    for (qlr::Entity* entity = world->GetNextEntity(nullptr, nullptr); entity;
         entity = world->GetNextEntity(entity, nullptr)) {
        auto* point = dynamic_cast<CutsceneActorPoint*>(entity);
        if (!point || point->GetCutsceneName() != own)
            continue;
        auto* actor = dynamic_cast<GameEntity*>(FindWorldEntityByName(world, point->GetActorName().c_str()));
        if (!actor)
            continue;
        actor->SetPosition(point->GetOrigin());
        // The point's heading; the actor keeps its elevation and roll.
        qlr::Vector3 angles = actor->GetAngles();
        angles.y = point->GetAngles().y;
        actor->SetAngles(angles);
        actor->Update();
        const qlr::Vector3& at = actor->GetOrigin();
        qlr::LogSeamF(0, "Cutscene %s placed %s at %.0f %.0f %.0f", GetName(), point->GetActorName().c_str(), at.x, at.y,
                      at.z);
    }
}

bool CutscenePoint::ShowCameraFrame(qlr::Animation* animation, float frame, qlr::Matrix43& fov,
                                    qlr::Matrix43& camera)
{
    qlr::Matrix43 local;
    if (!SampleBone(animation, "camera", frame, local))
        return false;
    if (!SampleBone(animation, "fov", frame, fov))
        fov = qlr::Matrix43(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
    camera = local * IGetMatrix();
    return true;
}

void CutscenePoint::ApplyCamera(int camera, float fov, float nearPlane, float farPlane, const qlr::Matrix43& matrix)
{
    if (CutsceneDirector* director = CutsceneDirector::Get())
        director->ApplyCamera(GetWorld(), camera, fov, nearPlane, farPlane, matrix);
}

bool CutscenePoint::FindTargetPosition(const std::string& name, float out[3])
{
    qlr::Entity* target = name == "$this" ? this : FindWorldEntityByName(GetWorld(), name.c_str());
    if (!target)
        return false;
    const qlr::Vector3& p = target->GetOrigin();
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}

int CutscenePoint::PlayDialog(const std::string& subtitle, qlr::Entity* speaker, int mode, int group, float overtime,
                              bool notPositional)
{
    CutsceneDirector* director = CutsceneDirector::Get();
    DialogPlayer* dialogs = director ? director->GetDialogPlayer() : nullptr;
    return dialogs ? dialogs->Play(subtitle, speaker, mode, group, overtime, notPositional) : 0;
}

void CutscenePoint::ClearDialogs(int mode)
{
    CutsceneDirector* director = CutsceneDirector::Get();
    if (DialogPlayer* dialogs = director ? director->GetDialogPlayer() : nullptr)
        dialogs->Clear(mode);
}

bool CutscenePoint::IsDialogPlaying(int sound) const
{
    CutsceneDirector* director = CutsceneDirector::Get();
    DialogPlayer* dialogs = director ? director->GetDialogPlayer() : nullptr;
    return dialogs && dialogs->IsPlaying(sound);
}

bool CutscenePoint::HasDialogDisplay() const
{
    CutsceneDirector* director = CutsceneDirector::Get();
    return director && director->GetDialogPlayer();
}

// The cutscene's sounds are the engine sound system's: the group is the
// sound scene, the id the playing sound's handle (0: none).
int CutscenePoint::PlaySound(const char* name, unsigned flags, qlr::Entity* source, int group)
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (!sounds || !name || !*name || group < 0)
        return 0;
    auto* emitter = dynamic_cast<qlr::XSoundSource*>(source);
    const qlr::uint handle =
        sounds->Play(static_cast<qlr::uint>(group), qlr::CStr(name), flags, emitter, 0.0f);
    return handle == qlr::SOUND_NO_SHADER ? 0 : static_cast<int>(handle);
}

void CutscenePoint::PauseSound(int id)
{
    if (qlr::XSoundSystem* sounds = id ? qlr::XSoundSystem::GetCurrent() : nullptr)
        sounds->StopSound(static_cast<qlr::uint>(id), 0);
}

void CutscenePoint::ResumeSound(int id)
{
    if (qlr::XSoundSystem* sounds = id ? qlr::XSoundSystem::GetCurrent() : nullptr)
        sounds->StartSound(static_cast<qlr::uint>(id));
}

void CutscenePoint::StopSound(int id)
{
    if (qlr::XSoundSystem* sounds = id ? qlr::XSoundSystem::GetCurrent() : nullptr)
        sounds->EndSound(static_cast<qlr::uint>(id));
}

float CutscenePoint::GetFade() const
{
    CutsceneDirector* director = CutsceneDirector::Get();
    return director ? director->GetFade() : 0.0f;
}

void CutscenePoint::SetFade(float fade)
{
    if (CutsceneDirector* director = CutsceneDirector::Get())
        director->SetFade(fade);
}

void CutscenePoint::GetScreenSize(int& width, int& height) const
{
    CutsceneDirector* director = CutsceneDirector::Get();
    if (director)
        director->GetScreenSize(width, height);
    else
        width = height = 0;
}

void CutscenePoint::ShowLetterbox(int width, int height, int bar)
{
    if (CutsceneDirector* director = CutsceneDirector::Get())
        director->ShowLetterbox(width, height, bar);
}

void CutscenePoint::RemoveLetterbox()
{
    if (CutsceneDirector* director = CutsceneDirector::Get())
        director->RemoveLetterbox();
}

bool CutscenePoint::IsListedByGame() const
{
    CutsceneDirector* director = CutsceneDirector::Get();
    return director && director->IsListed(this);
}

} // namespace game
