#include "ZeveDed/Entities/Parts/Animated.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Parts/AnimatedPartCallback.h"
#include "ZeveDed/Entities/Parts/DataPathCheck.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "models/qlr_animation.h"
#include "models/qlr_meshanimatedinstance.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptclass.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kHalfPi = 1.57079632679489661923f;
// The frames an animation shows a second.
constexpr float kAnimationFps = 30.0f;

const qlr::Vector3 kZero(0.0f, 0.0f, 0.0f);

// Each non-zero component turned into its inverse (a period into a rate).
qlr::Vector3 RatesOf(const qlr::Vector3& periods)
{
    auto rate = [](float p) { return p != 0.0f ? 1.0f / p : 0.0f; };
    return qlr::Vector3(rate(periods.x), rate(periods.y), rate(periods.z));
}

bool IsZero(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The value taken modulo the period into [0, period).
float Wrap(float value, float period)
{
    float w = std::fmod(value, period);
    if (w < 0.0f)
        w += period;
    return w;
}

// The signed shortest turn from one heading to another, in (-180, 180].
float ShortestTurn(float from, float to)
{
    float d = Wrap(to - from, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    return d;
}

bool Finite(float v)
{
    return std::isfinite(v);
}

const char* NameOf(const qlr::Animation* animation)
{
    const char* name = animation ? animation->GetName().cstr() : nullptr;
    return name ? name : "";
}

} // namespace

Animated::Animated(const qlr::Class* cls, const qlr::EntitySource* source) : CPart(cls, source)
{
    InitParentFromSource(source);
}

Animated::~Animated()
{
    ReleaseAnimation();
}

void Animated::ZeroMotion()
{
    m_angles = kZero;
    m_phase = kZero;
    m_rotationRate = kZero;
    m_movementRate = kZero;
    m_track = kZero;
}

float Animated::TimeSlice() const
{
    const qlr::BaseWorld* world = GetWorld();
    return world ? static_cast<float>(world->GetTimeSlice()) : 0.0f;
}

// ---------------------------------------------------------------------------
// Set-up

void Animated::InitParentFromSource(const qlr::EntitySource* source)
{
    CPart::InitParentFromSource(source);
    ZeroMotion();
    ClearFlags(qlr::TFL_SOLID);
    if (!source)
        return;
    // A looping part starts playing.
    if (m_flags & ANIM_LOOP)
        m_flags |= ANIM_PLAYING;
    m_rotationRate = RatesOf(source->GetVectorDef(qlr::CStr("rotation"), kZero));
    m_movementRate = RatesOf(source->GetVectorDef(qlr::CStr("movement"), kZero));
    m_track = source->GetVectorDef(qlr::CStr("track"), kZero);
    const char* model = source->GetStringDef(qlr::CStr("model"), qlr::CStr("")).cstr();
    if (!GetInstance() && model && *model)
        NonInteractiveEntity::SetModel(model);
    const float speed = source->GetFloatDef(qlr::CStr("animationspeed"), 0.0f);
    m_animSpeed = speed > 0.0f ? 1.0f / speed : 1.0f;
    const char* animation = source->GetStringDef(qlr::CStr("animation"), qlr::CStr("")).cstr();
    if (animation && *animation)
        SetAnimation(animation);
    if (source->GetIntDef(qlr::CStr("physics"), 0) != 0)
        CreatePhysicsBody(0.0f, false, 4u);
    if (m_flags & ANIM_PLAYING) {
        SetEventMask(qlr::EV_VISIBLE | qlr::EV_FRAME);
        SetFlags(qlr::TFL_ACTIVE | qlr::TFL_SOLID);
    }
    SetUpPhysicsFromSource(source);
    if (qlr::MeshObjectAnimatedInstance* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance()))
        instance->SetFlags(ANIMATED_INSTANCE);
    m_basePosition = GetOrigin();
}

void Animated::PreloadResources(const qlr::EntitySource* source)
{
    if (source && qlr::g_pResources) {
        for (const char* key : {"model", "animation"}) {
            const char* name = source->GetStringDef(qlr::CStr(key), qlr::CStr("")).cstr();
            if (!name || !*name)
                continue;
            if (qlr::VObjectResource* loaded = qlr::g_pResources->GetVObject(qlr::CStr(name), 0))
                loaded->Release();
        }
    }
    CPart::PreloadResources(source);
}

// ---------------------------------------------------------------------------
// The animation

qlr::Animation* Animated::TakeAnimation(qlr::Animation* animation)
{
    if (animation)
        animation->AddRef();
    ReleaseAnimation();
    m_animation = animation;
    if (m_animation) {
        const float seconds = static_cast<float>(m_animation->GetNumFrames()) / kAnimationFps;
        m_animSpeed = seconds > 0.0f ? 1.0f / seconds : 0.0f;
    }
    return m_animation;
}

void Animated::ReleaseAnimation()
{
    if (m_animation)
        m_animation->Release();
    m_animation = nullptr;
}

qlr::Animation* Animated::SetAnimation(const char* name)
{
    return TakeAnimation(GameEntity::SetAnimation(name));
}

qlr::Animation* Animated::SetAnimationById(int row)
{
    return TakeAnimation(GameEntity::SetAnimationFromPreload(row));
}

void Animated::StepAnimation(float dt)
{
    static ScriptEvent onAnimEnd("OnAnimEnd");
    bool ended = false;
    if (m_flags & ANIM_BACKWARD) {
        m_animPosition -= dt * m_animSpeed;
        if (m_animPosition <= 0.0f) {
            m_animPosition = 0.0f;
            m_flags &= ~ANIM_BACKWARD;
            if (!(m_flags & ANIM_PINGPONG)) {
                ClearEventMask(qlr::EV_FRAME);
                ended = true;
            }
        }
    } else {
        m_animPosition += dt * m_animSpeed;
        if (m_animPosition >= 1.0f) {
            if (m_flags & ANIM_PINGPONG) {
                m_flags |= ANIM_BACKWARD;
                m_animPosition = 1.0f;
            } else if (m_flags & ANIM_LOOP) {
                m_animPosition = 0.0f;
            }
            if (!(m_flags & ANIM_LOOP)) {
                ClearEventMask(qlr::EV_FRAME);
                const GameSession* game = GetGame();
                ended = !(game && game->IsLoadingGame());
            }
        }
    }
    SetAnimPhase(m_animation, m_animPosition);
    AnimatedPartCallback::Apply(GetPhysics(), GetInstance());
    if (ended)
        onAnimEnd.Raise(this, static_cast<qlr::Instance*>(this), static_cast<double>(m_animPosition));
}

// ---------------------------------------------------------------------------
// The frame

void Animated::PrepareInstanceInfo(qlr::ModelContext& context)
{
    GameEntity* owner = GetOwnerEntity();
    if (owner && owner != this)
        owner->PrepareInstanceInfo(context);
}

void Animated::EOnVisible(qlr::Entity*, int)
{
    const float dt = TimeSlice();
    if (!IsZero(m_rotationRate)) {
        m_angles += m_rotationRate * (dt * 360.0f);
        m_angles = qlr::Vector3(Wrap(m_angles.x, 360.0f), Wrap(m_angles.y, 360.0f), Wrap(m_angles.z, 360.0f));
        SetAngles(m_angles);
    }
    if (!IsZero(m_movementRate)) {
        m_phase += m_movementRate * dt;
        m_phase = qlr::Vector3(Wrap(m_phase.x, 1.0f), Wrap(m_phase.y, 1.0f), Wrap(m_phase.z, 1.0f));
        SetOrigin(m_basePosition + qlr::Vector3(std::sin(kTwoPi * m_phase.x) * m_track.x,
                                                std::sin(kTwoPi * m_phase.y) * m_track.y,
                                                std::sin(kTwoPi * m_phase.z) * m_track.z));
    }
}

void Animated::EOnFrame(qlr::Entity* other, int extra)
{
    const float dt = TimeSlice();
    if (m_turnRate > 0.0f) {
        m_turnProgress = std::min(m_turnProgress + dt * m_turnRate, 1.0f);
        // The engine reads angles as (heading, pitch, roll) and sets them as
        // (pitch, heading, roll).
        const qlr::Vector3 angles = GetAngles();
        SetAngles(angles.y, m_turnStart + m_turnDelta * std::sin(m_turnProgress * kHalfPi), angles.z);
        if (m_turnProgress >= 1.0f) {
            ClearEventMask(qlr::EV_FRAME);
            m_turnRate = 0.0f;
        }
    }
    if (m_animation && (m_flags & ANIM_PLAYING))
        StepAnimation(dt);
    qlr::PhysicsController* body = GetPhysics();
    if (body && body->IsDynamic())
        CPart::EOnFrame(other, extra);
}

// ---------------------------------------------------------------------------
// The natives

void Animated::StartAnimForward()
{
    SetFlags(qlr::TFL_ACTIVE);
    SetEventMask(qlr::EV_FRAME);
    ClearEventMask(qlr::EV_VISIBLE);
    m_flags |= ANIM_PLAYING;
    m_flags &= ~ANIM_BACKWARD;
}

void Animated::StartAnimBackward()
{
    SetFlags(qlr::TFL_ACTIVE);
    SetEventMask(qlr::EV_FRAME);
    ClearEventMask(qlr::EV_VISIBLE);
    m_flags |= ANIM_PLAYING | ANIM_BACKWARD;
}

void Animated::StopAnim()
{
    ClearEventMask(qlr::EV_FRAME | qlr::EV_VISIBLE);
    ClearFlags(qlr::TFL_ACTIVE);
}

void Animated::SetAnimSpeed(float seconds)
{
    // A time that is not positive (or not a number) plays in one second
    // rather than at an endless or negative speed.
    m_animSpeed = seconds > 0.0f && Finite(seconds) ? 1.0f / seconds : 1.0f;
}

void Animated::EnableAnimLoop(bool on)
{
    if (on)
        m_flags |= ANIM_LOOP;
    else
        m_flags &= ~ANIM_LOOP;
}

void Animated::RotateToHAngle(float heading, float seconds)
{
    m_turnProgress = 0.0f;
    // A time that is not positive turns in one second: no endless rate and
    // no turn that never ends.
    m_turnRate = seconds > 0.0f && Finite(seconds) ? 1.0f / seconds : 1.0f;
    m_turnStart = GetAngles().x;
    m_turnDelta = Finite(heading) ? ShortestTurn(m_turnStart, heading) : 0.0f;
    SetEventMask(qlr::EV_FRAME);
}

// ---------------------------------------------------------------------------
// Knock-off and removal

void Animated::KnockOff(const qlr::Vector3& direction)
{
    CPart::KnockOff(direction);
    if (qlr::PhysicsController* body = GetPhysics()) {
        qlr::Vector3 along = direction;
        const float length = std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z);
        if (length > 0.0f)
            along = along * (1.0f / length);
        body->ApplyImpulse(along * (body->GetMass() * 600.0f));
        ApplyRandomTorque();
    }
    StopAnim();
}

void Animated::CleanUp()
{
    ReleaseAnimation();
    ZeroMotion();
    CPart::CleanUp();
}

// ---------------------------------------------------------------------------
// The save record

void Animated::Serialize(qlr::SerializeOutputAdapter& out)
{
    CPart::Serialize(out);
    for (const qlr::Vector3* v : {&m_angles, &m_phase, &m_rotationRate, &m_movementRate, &m_track, &m_basePosition})
        out.WriteVector3(*v + kZero);
    for (float v : {m_animPosition, m_animSpeed, m_turnRate, m_turnProgress, m_turnDelta, m_turnStart})
        out.WriteFloat(v + 0.0f);
    out.WriteBool(m_animation != nullptr);
    if (m_animation)
        out.WriteString(qlr::CStr(NameOf(m_animation)));
}

bool Animated::ReadPartTail(qlr::SerializeInputAdapter& in)
{
    const int start = in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
    SavedMotion saved;
    bool finite = true;
    for (qlr::Vector3& v : saved.vectors) {
        in.ReadVector3(v);
        finite = finite && Finite(v.x) && Finite(v.y) && Finite(v.z);
    }
    for (float& v : saved.values) {
        v = in.ReadFloat();
        finite = finite && Finite(v);
    }
    saved.hasAnimation = in.ReadBool();
    if (saved.hasAnimation) {
        const char* text = in.ReadString();
        saved.animation = text ? text : "";
    }
    if (in.HasReadError() || !finite) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Animated record of %s at offset %d cannot be read; the part keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return false;
    }
    m_saved = std::move(saved);
    return true;
}

void Animated::TakePartTail()
{
    m_angles = m_saved.vectors[0];
    m_phase = m_saved.vectors[1];
    m_rotationRate = m_saved.vectors[2];
    m_movementRate = m_saved.vectors[3];
    m_track = m_saved.vectors[4];
    m_basePosition = m_saved.vectors[5];
    m_animPosition = m_saved.values[0];
    m_animSpeed = m_saved.values[1];
    m_turnRate = m_saved.values[2];
    m_turnProgress = m_saved.values[3];
    m_turnDelta = m_saved.values[4];
    m_turnStart = m_saved.values[5];
    if (m_saved.hasAnimation) {
        // A name from the save is looked up only inside the data roots;
        // any other keeps the animation the part was set up with.
        if (IsInsideDataRoots(m_saved.animation)) {
            SetAnimation(m_saved.animation.c_str());
        } else {
            qlr::LogSeamF(3,
                          "!!! Animated %s: the saved animation \"%s\" lies outside the data roots; the part keeps "
                          "its own animation",
                          GetSourceName().cstr() ? GetSourceName().cstr() : "", m_saved.animation.c_str());
        }
        // The pose is shown at once.
        if (m_animation)
            StepAnimation(0.0f);
    }
    m_saved = SavedMotion();
    GameEntity* owner = GetOwnerEntity();
    const qlr::Class* ownerClass = owner && owner != this ? owner->GetClass() : nullptr;
    if (ownerClass && ownerClass->IsInherited("Roridu") && GetInstance())
        GetInstance()->SetFlags(RORIDU_INSTANCE);
    if (qlr::MeshObjectAnimatedInstance* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance()))
        instance->SetFlags(ANIMATED_INSTANCE);
}

} // namespace game
