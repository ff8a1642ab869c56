#include "ZeveDed/Control/ActionCamera.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/CameraEffect.h"
#include "ZeveDed/Entities/CameraSpriteRefract.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Shell/Framework.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matsmartgamma.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"

namespace game {

namespace {

constexpr float FlyPitchLimit = 80.0f;
constexpr float LookYawLimit = 110.0f;
constexpr float LookPitchLimit = 40.0f;
constexpr float FlyTurnRate = 40.0f;
constexpr float LookTurnRate = 0.25f;
constexpr float SprintBoost = 4.0f;
constexpr float ZoomRate = 5.0f;
constexpr float LookReturnRate = 5.0f;
constexpr float BaseFieldOfView = 60.0f;

float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

float Axis(float pad, float analogue, float keys)
{
    return Clamp(pad != 0.0f ? pad : analogue + keys, -1.0f, 1.0f);
}

qlr::Vector3 Normalised(const qlr::Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? v * (1.0f / length) : v;
}

qlr::ScriptModule* GameModule()
{
    Framework* framework = GetFramework();
    return framework && framework->m_gameModule ? framework->m_gameModule
                                                : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
}

template <class T> T* MakeInstance(const char* className)
{
    qlr::ScriptModule* module = GameModule();
    if (!module || !module->FindClass(className))
        return nullptr;
    qlr::Instance* made = module->New(className, false, nullptr);
    auto* typed = dynamic_cast<T*>(made);
    if (!typed && made)
        made->Delete();
    return typed;
}

} // namespace

float ActionCamera::Signed(const AngleValue& angle)
{
    const float wrapped = AngleValue::Normalised(angle.Get());
    return wrapped > 180.0f ? wrapped - 360.0f : wrapped;
}

float ActionCamera::TimeCompensation(float timeScale)
{
    float k = timeScale > 0.0f ? 1.0f / timeScale : 1.0f;
    if (k > 1.0f)
        k *= 1.066f - 0.01f * k;
    return k;
}

ActionCamera::ActionCamera(const qlr::Class* cls, const qlr::EntitySource* source) : CameraController(cls, source)
{
    m_cameraMatrix.SetIdentity();
    m_cameraMatrix.m[3] = GetStoredOrigin();
    m_flySpeed = s_host ? s_host->GetConstant(FlySpeedRecord, DefaultFlySpeed) : DefaultFlySpeed;
    Update();
    // The live smart-gamma material and its colouring at start.
    if (qlr::MaterialSystem* materials = qlr::GetMaterialSystem()) {
        m_smartGamma = materials->FindMaterial(qlr::CStr(SmartGammaMaterial));
        if (m_smartGamma) {
            m_defaultColour = m_smartGamma->GetColorDef(qlr::MatSmartGamma::MV_COLORIZE, m_defaultColour);
            m_defaultChroma = m_smartGamma->GetScalarDef(qlr::MatSmartGamma::MV_CHROMA_POWER, 0.0f);
        }
    }
    if (s_host)
        s_host->SetCurrentCamera(this);
    m_cameraEffect = MakeInstance<CameraEffect>("CameraEffect");
    if (m_cameraEffect)
        m_cameraEffect->AttachToCamera(GetCameraIndex());
    m_shieldSprite = MakeInstance<CameraSpriteRefract>("CameraSpriteRefract");
    if (m_shieldSprite) {
        m_shieldSprite->LoadSprite(ShieldSprite);
        m_shieldSprite->AttachToCamera(GetCameraIndex());
    }
    m_anchorPoint = MakeInstance<qlr::Instance>("DummyPoint");
    s_current = this;
}

ActionCamera::~ActionCamera()
{
    CleanUp();
}

bool ActionCamera::DeathViewOf(GameEntity* entity, qlr::Matrix43& view) const
{
    if (!entity || !s_host)
        return false;
    qlr::Matrix43 start = entity->IGetMatrix();
    const qlr::AAB box = entity->GetBBox();
    start.m[3] = (box.min + box.max) * 0.5f;
    if (!s_host->GetDeathView(entity, start) || !IsFinite(start))
        return false;
    view = start;
    return true;
}

bool ActionCamera::ShowDeathView(GameEntity* entity)
{
    qlr::BaseWorld* world = GetWorld();
    qlr::Matrix43 view;
    if (!world || !DeathViewOf(entity, view))
        return false;
    m_cameraMatrix = view;
    SetMatrix(m_cameraMatrix);
    world->SetCamera(0, m_cameraMatrix);
    return true;
}

float ActionCamera::TimeSlice() const
{
    qlr::BaseWorld* world = GetWorld();
    const float dt = world ? world->GetTimeSlice() : 0.0f;
    return std::isfinite(dt) ? dt : 0.0f;
}

// ---- the update

void ActionCamera::EOnFrame(qlr::Entity* other, int extra)
{
    CameraController::EOnFrame(other, extra);
    if (s_host && s_host->InCutscene())
        return;
    m_freeCamera = !(s_host && s_host->GetCurrentUnit());
}

void ActionCamera::EOnPostFrame(qlr::Entity* other, int extra)
{
    CameraController::EOnPostFrame(other, extra);
    m_freeCamera = !(s_host && s_host->GetCurrentUnit());
    if (m_freeCamera)
        UpdateFor(this);
}

void ActionCamera::UpdateFor(GameEntity* entity)
{
    if (entity && entity != this)
        m_freeCamera = false;
    if (qlr::Entity* parent = GetParent(); parent && parent != entity)
        parent->RemoveChild(this, false);
    qlr::BaseWorld* world = GetWorld();
    if (!world || (s_host && s_host->GetCurrentWorld() != world))
        return;
    const float dt = TimeSlice();
    if (m_holdTime > 0.0f) {
        m_holdTime -= dt;
        return;
    }
    if (m_freeCamera) {
        const qlr::Matrix43 flown = FreeFlyUpdate();
        if (IsFinite(flown))
            m_cameraMatrix = flown;
        SetMatrix(m_cameraMatrix);
    } else if (entity) {
        qlr::Matrix43 view = entity->IGetMatrix();
        auto* interactive = dynamic_cast<InteractiveEntity*>(entity);
        // A view that is not finite is refused: the previous one stays.
        if (s_host && s_host->IsGameOver() && interactive && (interactive->GetTraits() & 2u) != 0) {
            if (DeathViewOf(entity, view))
                m_cameraMatrix = view;
        } else if (s_host && s_host->GetSubjectView(entity, view) && IsFinite(view)) {
            m_cameraMatrix = view;
        }
        SetMatrix(m_cameraMatrix);
        if (m_zoomAmount != m_zoomTarget)
            SmoothZoom(dt);
    }
    m_yaw = m_cameraMatrix.GetAngles().x;
    // The shakes of the controlled player's current unit.
    qlr::Matrix43 shown = m_cameraMatrix;
    auto* unit = s_host ? dynamic_cast<Unit*>(s_host->GetCurrentUnit()) : nullptr;
    if (unit && !unit->GetShakes().empty()) {
        qlr::Vector3 sum(0.0f, 0.0f, 0.0f);
        for (const auto& [key, shake] : unit->GetShakes())
            if (shake)
                sum = sum + shake->offset;
        qlr::Matrix43 rotation(true);
        rotation.SetMatrix33(qlr::Matrix33::FromAngles(sum.z, sum.x, sum.y, 1.0f));
        shown = m_cameraMatrix * rotation;
    }
    world->SetCamera(0, shown);
    if (m_cameraEffect)
        m_cameraEffect->Step(dt);
    if (m_shieldSprite)
        m_shieldSprite->Step(dt);
    if (s_host)
        s_host->UpdateTargetLock(entity, entity == this);
}

qlr::Matrix43 ActionCamera::FreeFlyUpdate()
{
    const float scale = s_host && (s_host->InCutscene() || s_host->IsInputHeld()) ? 0.0f : 1.0f;
    const float dt = TimeSlice();
    const float k = TimeCompensation(s_host ? s_host->GetTimeScale() : 1.0f);
    CameraMotionInput motion;
    CameraLookInput look;
    if (s_host) {
        motion = s_host->GetMotionInput();
        look = s_host->TakeLookInput();
    }
    const float forwardAxis = Axis(motion.padForward, motion.analogForward, motion.keyForward) * scale;
    const float sideAxis = Axis(motion.padSide, motion.analogSide, motion.keySide) * scale;
    const float upAxis = Clamp(motion.analogUp + motion.keyUp, -1.0f, 1.0f) * scale;
    const float boost = motion.sprint || motion.sprintAlt ? SprintBoost : 1.0f;
    if (std::isfinite(look.yaw) && std::isfinite(look.pitch)) {
        m_flyYaw.Add(look.yaw * FlyTurnRate * dt * scale * k);
        m_flyPitch.Add(-look.pitch * FlyTurnRate * dt * scale * k);
    }
    m_flyPitch = AngleValue(Clamp(Signed(m_flyPitch), -FlyPitchLimit, FlyPitchLimit));

    qlr::Vector3 position = IGetTranslation();
    if (position.x == 0.0f && position.y == 0.0f && position.z == 0.0f) {
        position = m_cameraMatrix.m[3];
        SetMatrix(m_cameraMatrix);
    }
    qlr::Matrix43 r(true);
    r.SetMatrix33(qlr::Matrix33::FromAngles(0.0f, m_flyPitch.Get(), m_flyYaw.Get(), 1.0f));
    const float step = m_flySpeed * dt * (boost + 1.0f) * k;
    const qlr::Vector3 forward(r.m[0].x, r.m[0].y, -r.m[0].z);
    const qlr::Vector3 side = r.m[1] * -1.0f;
    const qlr::Vector3 up(0.0f, 0.0f, 1.0f);
    position = position + Normalised(up) * (step * upAxis) + Normalised(side) * (step * sideAxis) +
               Normalised(forward) * (step * forwardAxis);
    SetOrigin(position);
    r.m[3] = position;
    if (s_host)
        s_host->SetHUDMotion(this, qlr::Vector3(0.0f, m_flyPitch.Get(), m_flyYaw.Get()), position.z);
    if (m_zoomAmount != m_zoomTarget)
        SmoothZoom(dt);
    return r;
}

void ActionCamera::SmoothZoom(float dt)
{
    const float t = Clamp(ZoomRate * dt, 0.0f, 1.0f);
    m_zoomAmount = m_zoomAmount + (m_zoomTarget - m_zoomAmount) * t;
    m_zoomRatio = m_zoomLimit != 0.0f ? m_zoomAmount / m_zoomLimit : 0.0f;
    SetZoomFactor(1.0f - 0.9f * m_zoomAmount);
}

void ActionCamera::SetZoomFactor(float factor)
{
    if (!std::isfinite(factor))
        return;
    m_fovFactor = factor;
    if (qlr::BaseWorld* world = GetWorld())
        world->SetCameraVerticalFOV(0, factor * BaseFieldOfView);
}

void ActionCamera::FlyFaster()
{
    const float low = s_host ? s_host->GetConstant(FlyMinRecord, DefaultFlyMin) : DefaultFlyMin;
    const float high = s_host ? s_host->GetConstant(FlyMaxRecord, DefaultFlyMax) : DefaultFlyMax;
    const float factor = s_host ? s_host->GetConstant(FlyFasterRecord, DefaultFlyFaster) : DefaultFlyFaster;
    m_flySpeed = Clamp(m_flySpeed * factor, low, high);
}

void ActionCamera::FlySlower()
{
    const float low = s_host ? s_host->GetConstant(FlyMinRecord, DefaultFlyMin) : DefaultFlyMin;
    const float high = s_host ? s_host->GetConstant(FlyMaxRecord, DefaultFlyMax) : DefaultFlyMax;
    const float factor = s_host ? s_host->GetConstant(FlySlowerRecord, DefaultFlySlower) : DefaultFlySlower;
    m_flySpeed = Clamp(m_flySpeed * factor, low, high);
}

void ActionCamera::SetSubject(GameEntity* subject, InteractiveEntity* skillSource, bool refreshEffect)
{
    m_subjectSkill = skillSource ? skillSource->GetSkill() : 0.0f;
    if (refreshEffect)
        RefreshEffect(subject);
}

void ActionCamera::ResetSubject(bool refreshEffect)
{
    if (s_host)
        s_host->SelectHUDPanel(-1);
    m_subjectSkill = 0.0f;
    if (refreshEffect)
        RefreshEffect(this);
}

void ActionCamera::RefreshEffect(GameEntity* subject)
{
    if (m_cameraEffect)
        m_cameraEffect->SetSubject(subject ? subject->GetID() : 0);
}

void ActionCamera::UpdateFreeLook()
{
    const float dt = TimeSlice();
    if (!s_host || !s_host->IsFreeLookOn()) {
        if (m_lookYaw.Get() != 0.0f)
            m_lookYaw.Approach(0.0f, dt, LookReturnRate);
        if (m_lookPitch.Get() != 0.0f)
            m_lookPitch.Approach(0.0f, dt, LookReturnRate);
        return;
    }
    const CameraLookInput look = s_host->TakeLookInput();
    if (!std::isfinite(look.yaw) || !std::isfinite(look.pitch))
        return;
    m_lookYaw = AngleValue(Clamp(Signed(m_lookYaw) + look.yaw * LookTurnRate, -LookYawLimit, LookYawLimit));
    m_lookPitch = AngleValue(Clamp(Signed(m_lookPitch) - look.pitch * LookTurnRate, -LookPitchLimit, LookPitchLimit));
}

void ActionCamera::ApplyShakes(const std::vector<ShakeEntry*>& shakes, bool apply)
{
    const float dt = TimeSlice();
    for (ShakeEntry* shake : shakes) {
        if (!shake)
            continue;
        shake->elapsed += dt;
        if (shake->elapsed >= shake->time) {
            shake->elapsed = shake->time;
            shake->active = false;
        }
        const float progress = shake->time > 0.0f ? Clamp(shake->elapsed / shake->time, 0.0f, 1.0f) : 1.0f;
        shake->phase += dt * shake->speed;
        const float fade = (1.0f - progress) * shake->power;
        shake->offset = qlr::Vector3(std::sin(shake->phase) * fade, std::cos(shake->phase) * fade, 0.0f);
    }
    if (!apply)
        return;
    const float map = s_host && s_host->IsMapShown() ? 0.0f : 1.0f;
    qlr::FColor colour{0.0f, 0.0f, 0.0f, m_defaultColour.a};
    float chromaSum = 0.0f;
    int coloured = 0;
    int chromas = 0;
    for (const ShakeEntry* shake : shakes) {
        if (!shake)
            continue;
        const float remaining = shake->time > 0.0f ? 1.0f - shake->elapsed / shake->time : 0.0f;
        if (shake->blood > 0.0f) {
            const float w = map * shake->blood * remaining;
            const float r = m_defaultColour.r + (1.0f - m_defaultColour.r) * w;
            const float g = m_defaultColour.g * (1.0f - w);
            const float b = m_defaultColour.b * (1.0f - w);
            colour.r += r;
            if (coloured == 0) {
                colour.g = g;
                colour.b = b;
            } else {
                colour.g -= g;
                colour.b -= b;
            }
            ++coloured;
        }
        if (shake->chroma > 0.0f) {
            chromaSum += m_defaultChroma + (1.0f - m_defaultChroma) * map * shake->chroma * remaining;
            ++chromas;
        }
    }
    if (!m_smartGamma)
        return;
    if (coloured > 0) {
        colour.r = Clamp(colour.r, 0.0f, 1.0f);
        colour.g = Clamp(colour.g, 0.0f, 1.0f);
        colour.b = Clamp(colour.b, 0.0f, 1.0f);
        m_smartGamma->SetColor(qlr::MatSmartGamma::MV_COLORIZE, colour);
    } else {
        m_smartGamma->SetColor(qlr::MatSmartGamma::MV_COLORIZE, m_defaultColour);
    }
    m_smartGamma->SetScalar(qlr::MatSmartGamma::MV_CHROMA_POWER,
                            chromas > 0 ? Clamp(chromaSum / static_cast<float>(chromas), 0.0f, 1.0f)
                                        : m_defaultChroma);
}

void ActionCamera::AddCameraShake(float amplitude, float duration, float frequency, float colour, float chroma,
                                  int key)
{
    GameEntity* current = s_host ? s_host->GetCurrentUnit() : nullptr;
    if (!current || !current->IsUnit())
        return;
    if (auto* unit = dynamic_cast<Unit*>(current))
        unit->AddShake(amplitude, duration, frequency, colour, chroma, key);
}

qlr::Vector3 ActionCamera::TracePointFromCamera(GameEntity* ignored, float distance) const
{
    const qlr::Vector3 from = m_cameraMatrix.m[3];
    const qlr::Vector3 to = from + m_cameraMatrix.m[0] * distance;
    return s_host ? s_host->TraceWorld(from, to, ignored) : to;
}

// ---- matrices

bool ActionCamera::SetCameraMatrix(const qlr::Matrix43& matrix)
{
    if (!IsFinite(matrix))
        return false;
    m_freeCamera = !(s_host && s_host->GetCurrentUnit());
    SetOrigin(matrix.m[3]);
    SetAngles(matrix.GetAngles());
    m_cameraMatrix = matrix;
    return true;
}

bool ActionCamera::SetCameraPosition(const qlr::Vector3& position)
{
    const bool set = CameraController::SetCameraPosition(position);
    if (set)
        m_cameraMatrix = IGetMatrix();
    return set;
}

float ActionCamera::GetPitch() const
{
    return m_cameraMatrix.GetAngles().y;
}

void ActionCamera::ApplyCamera()
{
    if (m_cameraEffect)
        m_cameraEffect->Stop();
}

// ---- the camera message

void ActionCamera::WriteCameraMessage(qlr::PacketSerializeOutputAdapter& out, const qlr::Matrix43& matrix)
{
    out.WriteMatrix43(matrix);
}

bool ActionCamera::ReceiveCameraMessage(qlr::PacketSerializeInputAdapter& in, bool senderMayMove)
{
    const qlr::Matrix43 matrix = in.ReadMatrix43();
    if (in.HasError())
        return false;
    if (!senderMayMove)
        return true;
    if (!IsFinite(matrix)) {
        if (!m_nonFiniteWarned)
            qlr::LogSeamF(3, "!!! ActionCamera: a camera message with a matrix that is not finite was dropped");
        m_nonFiniteWarned = true;
        return true;
    }
    if (m_freeCamera) {
        SetMatrix(matrix);
        m_cameraMatrix = matrix;
        if (qlr::BaseWorld* world = GetWorld())
            world->SetCamera(0, matrix);
    }
    m_holdTime = MessageHold;
    return true;
}

// ---- control

void ActionCamera::TakeControl()
{
    if (PlayerController* controller = GetPlayerController())
        controller->SetViewTarget(ViewTypeAction);
    ResetSubject(true);
    SetEventMask(qlr::EV_FRAME | qlr::EV_POSTFRAME);
    SetFlags(0x200);
    qlr::Matrix43 copy = m_cameraMatrix;
    copy.m[2].z = -copy.m[2].z;
    const qlr::Vector3 angles = copy.GetAngles();
    m_flyYaw = AngleValue(angles.x);
    m_flyPitch = AngleValue(angles.y);
    m_freeCamera = true;
    if (qlr::Entity* parent = GetParent())
        parent->RemoveChild(this, false);
    ApplyShakes({}, true);
    m_freeFly = true;
}

void ActionCamera::ReleaseControl()
{
    ClearEventMask(qlr::EV_FRAME | qlr::EV_POSTFRAME);
    ClearFlags(0x200);
    if (s_host)
        s_host->SelectHUDPanel(-1);
    m_freeFly = false;
}

// ---- colour grading

void ActionCamera::ReleaseMaterial(qlr::Material*& material)
{
    if (material)
        material->Release();
    material = nullptr;
}

void ActionCamera::SetSmartGammaMaterial(const char* name)
{
    if (name && *name) {
        qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
        qlr::Material* found = materials ? materials->FindMaterial(qlr::CStr(name)) : nullptr;
        if (!found) {
            qlr::LogSeamF(4, "SmartGamma Material \"%s\" is invalid !", name);
            return;
        }
        if (!m_chosenSmartGamma && m_smartGamma && !m_smartGammaBackup) {
            auto* backup = new qlr::Material(m_smartGamma->GetMaterialSystem(), qlr::CStr(SmartGammaBackup));
            if (backup->SetMaterialClass(m_smartGamma->GetMaterialClass())) {
                backup->Finalize();
                m_smartGamma->CopyVariables(backup);
                m_smartGammaBackup = backup;
            } else {
                backup->Release();
            }
        }
        ReleaseMaterial(m_chosenSmartGamma);
        m_chosenSmartGamma = found;
        return;
    }
    if (m_smartGammaBackup) {
        if (m_smartGamma)
            m_smartGammaBackup->CopyVariables(m_smartGamma);
        ReleaseMaterial(m_smartGammaBackup);
    }
    ReleaseMaterial(m_chosenSmartGamma);
}

void ActionCamera::SetSmartGammaLerp(float t)
{
    if (!m_smartGammaBackup || !std::isfinite(t))
        return;
    m_smartGammaBlend = t;
    if (m_smartGamma && m_chosenSmartGamma)
        m_smartGammaBackup->LerpVariables(m_smartGamma, m_chosenSmartGamma, t);
}

void ActionCamera::RestoreSmartGammaDefaults()
{
    if (!m_smartGamma)
        return;
    m_smartGamma->SetColor(qlr::MatSmartGamma::MV_COLORIZE, m_defaultColour);
    m_smartGamma->SetScalar(qlr::MatSmartGamma::MV_CHROMA_POWER, m_defaultChroma);
}

void ActionCamera::ShowCameraShield(bool on)
{
    if (!m_cameraEffect)
        return;
    if (on)
        m_cameraEffect->Start(1);
    else
        m_cameraEffect->Stop();
}

void ActionCamera::CameraEffectPulse(float intensity, bool immediate)
{
    if (m_cameraEffect)
        m_cameraEffect->Pulse(0, intensity, immediate);
}

void ActionCamera::CameraEffectPulseAlt(float intensity, bool immediate)
{
    if (m_cameraEffect)
        m_cameraEffect->Pulse(1, intensity, immediate);
}

void ActionCamera::CleanUp()
{
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    SetSmartGammaMaterial("");
    SetSmartGammaLerp(0.0f);
    if (m_smartGamma) {
        RestoreSmartGammaDefaults();
        ReleaseMaterial(m_smartGamma);
    }
    ReleaseMaterial(m_chosenSmartGamma);
    ReleaseMaterial(m_smartGammaBackup);
    if (s_host)
        s_host->SetCurrentCamera(nullptr);
    // A camera cleaned up is no longer the game's.
    if (s_current == this)
        s_current = nullptr;
    for (qlr::Instance** instance : {reinterpret_cast<qlr::Instance**>(&m_cameraEffect),
                                     reinterpret_cast<qlr::Instance**>(&m_shieldSprite), &m_anchorPoint}) {
        if (*instance)
            (*instance)->Delete();
        *instance = nullptr;
    }
}

// ---- entity actions

bool ActionCamera::IsDeveloperActionAllowed() const
{
    return s_host && s_host->AllowsDeveloperActions() && !s_host->IsNetworkSession() && !s_host->IsClient();
}

void ActionCamera::NextWeapon()
{
    if (!s_host)
        return;
    s_host->PlayGameSound("click");
    s_host->AddMessage("Bullet");
}

void ActionCamera::TeleportAction()
{
    if (!IsDeveloperActionAllowed())
        return;
    const qlr::Vector3 at = m_cameraMatrix.m[3];
    s_host->TeleportCurrentObject(at, m_cameraMatrix.GetAngles().x);
    qlr::LogSeamF(0, "Teleport at %0.2f, %0.2f, %0.2f", at.x, at.y, at.z);
}

bool ActionCamera::IsInsideCaptureZone()
{
    return s_host && s_host->IsInCaptureZone(m_cameraMatrix.m[3]);
}

void ActionCamera::CaptureHere()
{
    if (IsDeveloperActionAllowed())
        s_host->CaptureAt(m_cameraMatrix.m[3], true);
}

void ActionCamera::UseOn(qlr::Instance* instance)
{
    if (s_host)
        s_host->UseOn(instance, m_cameraMatrix.m[3]);
}

// ---- the save record

void ActionCamera::WriteCameraTail(qlr::SerializeOutputAdapter& out) const
{
    out.WriteBool(m_freeCamera);
    out.WriteBool(m_freeFly);
    out.WriteInt32(m_reserved);
    for (float value : {m_zoomTarget, m_zoomLimit, m_zoomAmount, m_zoomRatio, m_subjectSkill, m_flySpeed, m_fovFactor,
                        m_reservedFloat, m_yaw, m_smartGammaBlend, m_defaultChroma})
        out.WriteFloat(value);
    out.WriteVector3(m_spareA);
    out.WriteVector3(m_spareB);
    for (const AngleValue* angle : {&m_flyYaw, &m_flyPitch, &m_lookYaw, &m_lookPitch})
        out.WriteFloat(AngleValue::Normalised(angle->Get()));
    out.WriteMatrix43(m_cameraMatrix);
}

bool ActionCamera::ReadCameraTail(qlr::SerializeInputAdapter& in)
{
    SavedState s;
    s.freeCamera = in.ReadBool();
    s.freeFly = in.ReadBool();
    s.reserved = in.ReadInt32();
    for (float* value : {&s.zoomTarget, &s.zoomLimit, &s.zoomAmount, &s.zoomRatio, &s.subjectSkill, &s.flySpeed,
                         &s.fovFactor, &s.reservedFloat, &s.yaw, &s.smartGammaBlend, &s.defaultChroma})
        *value = in.ReadFloat();
    in.ReadVector3(s.spareA);
    in.ReadVector3(s.spareB);
    for (float* value : {&s.flyYaw, &s.flyPitch, &s.lookYaw, &s.lookPitch})
        *value = in.ReadFloat();
    in.ReadMatrix43(s.cameraMatrix);
    if (in.HasReadError())
        return false;
    for (float value : {s.zoomTarget, s.zoomLimit, s.zoomAmount, s.zoomRatio, s.subjectSkill, s.flySpeed, s.fovFactor,
                        s.reservedFloat, s.yaw, s.smartGammaBlend, s.defaultChroma, s.flyYaw, s.flyPitch, s.lookYaw,
                        s.lookPitch})
        if (!std::isfinite(value))
            return false;
    if (!IsFinite(s.spareA) || !IsFinite(s.spareB) || !IsFinite(s.cameraMatrix))
        return false;
    m_saved = s;
    return true;
}

void ActionCamera::TakeCameraTail()
{
    const SavedState& s = m_saved;
    m_freeCamera = s.freeCamera;
    m_freeFly = s.freeFly;
    m_reserved = s.reserved;
    m_zoomTarget = s.zoomTarget;
    m_zoomLimit = s.zoomLimit;
    m_zoomAmount = s.zoomAmount;
    m_zoomRatio = s.zoomRatio;
    m_subjectSkill = s.subjectSkill;
    m_flySpeed = s.flySpeed;
    m_fovFactor = s.fovFactor;
    m_reservedFloat = s.reservedFloat;
    m_yaw = s.yaw;
    m_smartGammaBlend = s.smartGammaBlend;
    m_defaultChroma = s.defaultChroma;
    m_spareA = s.spareA;
    m_spareB = s.spareB;
    m_flyYaw = AngleValue(s.flyYaw);
    m_flyPitch = AngleValue(s.flyPitch);
    m_lookYaw = AngleValue(s.lookYaw);
    m_lookPitch = AngleValue(s.lookPitch);
    m_cameraMatrix = s.cameraMatrix;
    m_holdTime = 0.0f;
}

} // namespace game
