#include "ZeveDed/Entities/Parts/Activator.h"

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Parts/ActivationUser.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializereadrun.h"
#include "datalib/generated/TemplateRecords.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

// The entity a saved reference names, when it is a live entity with an
// anchor; null otherwise.
ReferenceAnchor* SavedAnchorOf(void* saved)
{
    auto* instance = static_cast<qlr::Instance*>(saved);
    if (!instance || !qlr::ScriptContext::IsRegisteredInstance(instance))
        return nullptr;
    return dynamic_cast<ReferenceAnchor*>(instance);
}

int ActivatorStreamOffset(qlr::SerializeInputAdapter& in)
{
    return in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
}

bool IsOfScriptClass(GameEntity* entity, const char* name)
{
    const qlr::Class* cls = entity ? entity->GetClass() : nullptr;
    return cls && cls->IsInherited(name);
}

} // namespace

Activator::Activator(const qlr::Class* cls, const qlr::EntitySource* source) : CPart(cls, source)
{
    InitParentFromSource(source);
    SetOwner(this);
}

Activator::~Activator() = default;

void Activator::InitParentFromSource(const qlr::EntitySource* source)
{
    CPart::InitParentFromSource(source);
    if (!source)
        return;
    const char* model = source->GetStringDef(qlr::CStr("model"), qlr::CStr("")).cstr();
    m_modelName = model ? model : "";
    if (!m_modelName.empty())
        SetModel(m_modelName.c_str());
    m_useFlags = static_cast<std::uint32_t>(source->GetIntDef(qlr::CStr("replenisher"), 0));
    SetPerishFromSource(source);
    SetUpPhysicsFromSource(source);
    ReadActivation(source);
}

// ---------------------------------------------------------------------------
// The frame, the clean-up, the hurt

void Activator::EOnFrame(qlr::Entity*, int)
{
    static ScriptEvent onContact("OnContact");
    if (m_activationFlags & Activating) {
        const qlr::BaseWorld* world = GetWorld();
        AdvanceActivation(*this, world ? static_cast<float>(world->GetTimeSlice()) : 0.0f);
    }
    if (m_flags & EPART_CONTACTPENDING) {
        m_flags &= ~EPART_CONTACTPENDING;
        onContact.Raise(this);
    }
}

void Activator::CleanUp()
{
    CPart::CleanUp();
    m_linked.Reset();
}

void Activator::Hurt(const HitInfo& hit, float factor)
{
    if (GetLinked())
        return;
    if (!(m_flags & EPART_EXPIRES)) {
        CPart::Hurt(hit, factor);
        return;
    }
    m_flags &= ~EPART_EXPIRES;
    if (m_flags & EPART_EXPLODES) {
        ScheduleDestroy();
        return;
    }
    SchedulePerish(qlr::Vector3(0.0f, 0.0f, 1.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));
    if (m_flags & EPART_EXPIRE30)
        SetExpire(30.0f);
}

// ---------------------------------------------------------------------------
// Use

void Activator::BlockActivation()
{
    m_useDistance = 0.0f;
}

void Activator::UnblockActivation()
{
    m_useDistance = m_useDistanceBase;
}

bool Activator::CanBeActivated()
{
    return m_useAngle > 0.0f && m_useDistance > 0.0f && !IsCarried();
}

void Activator::SetUseTimeAndBegin(float seconds)
{
    m_useRate = seconds > 0.0f ? 1.0f / seconds : 0.0f;
    BeginActivation(0.0f);
}

void Activator::BeginActivation(float progress)
{
    SetEventMask(qlr::EV_FRAME);
    SetFlags(qlr::TFL_ACTIVE);
    m_activationFlags |= Activating;
    m_progress = progress;
}

void Activator::EndActivation(float progress)
{
    if (m_progress < 1.0f)
        m_progress = progress;
    ClearEventMask(qlr::EV_FRAME);
    ClearFlags(qlr::TFL_ACTIVE);
    m_activationFlags &= std::uint8_t(~Activating);
}

void Activator::SetUseTime(float seconds)
{
    m_useRate = seconds > 0.0f ? 1.0f / seconds : 1.0f;
}

bool Activator::PassesClassFilter(GameEntity* user) const
{
    const std::uint32_t classes = m_useFlags & CLASS_FILTER;
    if (!classes)
        return true;
    if (IsOfScriptClass(user, "ActionCamera"))
        return true;
    return ((classes & BY_CHARACTER) && IsOfScriptClass(user, "Character")) ||
           ((classes & BY_GROUND_VEHICLE) && IsOfScriptClass(user, "GroundVehicle")) ||
           ((classes & BY_AIRCRAFT) && IsOfScriptClass(user, "Aircraft"));
}

bool Activator::IsActivationPossible(GameEntity* user, bool ignoreFacing)
{
    static ScriptEvent isActivationPossible("IsActivationPossible");
    if (!PassesClassFilter(user))
        return false;
    if (m_useFlags & IGNORE_FACING)
        ignoreFacing = true;
    if (!IsInReach(*this, user, ignoreFacing))
        return false;
    // A script class without the method leaves the answer to the reach.
    const qlr::Variable* result = isActivationPossible.Raise(this, static_cast<qlr::Instance*>(user));
    if (!result)
        return true;
    return result->GetVType() == qlr::VT_FLOAT ? result->value.f != 0.0f : result->value.i != 0;
}

void Activator::Use(GameEntity* user)
{
    static ScriptEvent onActivationFail("OnActivationFail");
    static ScriptEvent onUse("OnUse");
    if (user) {
        InteractiveSession* session = InteractiveSession::Get();
        qlr::Instance* player = user->GetPlayer();
        m_player = session && player ? session->FindPlayerByObject(player) : nullptr;
    }
    if (!PassesClassFilter(user))
        return;
    GameEntity* linked = GetLinked();
    if ((m_useFlags & HAND_ON_TO_LINKED) && linked) {
        linked->Use(user, true);
        return;
    }
    if (m_useFlags & REPLENISHES) {
        ActivationUser* face = ActivationUser::Of(user);
        bool failed = face && face->IsActivating();
        float progress = 0.0f;
        if (!failed) {
            progress = face ? face->GetActivationProgress(this) : 0.0f;
            failed = progress >= 1.0f || GetActivationUser() != nullptr;
        }
        if (failed) {
            CallOnGameEvent("usefail");
            onActivationFail.Raise(this, static_cast<qlr::Instance*>(this));
            return;
        }
        StartUse(user, progress);
        if (GameEntity* entity = GetLinked())
            entity->Use(user, false);
        return;
    }
    CurrentWorldScope scope(GetWorld());
    onUse.Raise(this, user ? user->GetPlayer() : nullptr);
    CallOnGameEvent("used");
}

void Activator::StartActivation(GameEntity* user)
{
    if (user) {
        Use(user);
        return;
    }
    SetUseTimeAndBegin(m_useRate > 0.0f ? 1.0f / m_useRate : 0.0f);
}

void Activator::CancelUse(GameEntity* user)
{
    GameEntity* current = GetActivationUser();
    if ((m_activationFlags & Activating) && (!current || current == user))
        OnActivationBreak();
    if (user && user->IsInteractive())
        user->CancelActivation();
}

// ---------------------------------------------------------------------------
// The activation's handlers

void Activator::RaiseActivationEvent(int which)
{
    static ScriptEvent onStart("OnActivationStart");
    static ScriptEvent onFinished("OnActivationFinished");
    static ScriptEvent onBreak("OnActivationBreak");
    ScriptEvent* const events[3] = {&onStart, &onFinished, &onBreak};
    static const char* const gameEvents[3] = {"usestart", "usefinished", "usebreak"};
    events[which]->Raise(this, static_cast<qlr::Instance*>(this));
    CallOnGameEvent(gameEvents[which]);
}

void Activator::StartUse(GameEntity* user, float progress)
{
    if (ActivationUser* face = ActivationUser::Of(user))
        face->OnActivationStarted(this);
    BeginActivation(progress);
    RaiseActivationEvent(0);
}

void Activator::OnActivationFinished()
{
    if (ActivationUser* face = ActivationUser::Of(GetActivationUser()))
        face->OnActivationEnded(this);
    m_progress = 0.0f;
    m_activationFlags &= std::uint8_t(~Activating);
    RaiseActivationEvent(1);
}

void Activator::OnActivationBreak()
{
    if (ActivationUser* face = ActivationUser::Of(GetActivationUser()))
        face->OnActivationEnded(this);
    m_activationFlags &= std::uint8_t(~Activating);
    RaiseActivationEvent(2);
}

// ---------------------------------------------------------------------------
// Links

void Activator::SetLinked(GameEntity* entity)
{
    m_linked.Set(dynamic_cast<ReferenceAnchor*>(entity));
}

GameEntity* Activator::GetLinked() const
{
    return dynamic_cast<GameEntity*>(m_linked.Get());
}

qlr::Instance* Activator::GetPlayer()
{
    return m_player ? m_player->GetOwnerObject() : nullptr;
}

// ---------------------------------------------------------------------------
// The save record

void Activator::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteString(qlr::CStr(m_modelName.c_str()));
    out.WriteUInt32(m_useFlags);
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(GetLinked()));
    out.WriteUInt8(m_player ? static_cast<std::uint8_t>(m_player->GetOwnerId() & 0xFFu) : NO_PLAYER);
    CPart::Serialize(out);
    WriteActivation(out, static_cast<qlr::Entity*>(GetActivationUser()));
}

void Activator::Serialize(qlr::SerializeInputAdapter& in)
{
    const int start = ActivatorStreamOffset(in);
    auto saved = std::make_unique<Saved>();
    const char* model = in.ReadString();
    saved->modelName = model ? model : "";
    saved->useFlags = in.ReadUInt32();
    saved->linked = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    saved->player = in.ReadUInt8();
    if (in.HasReadError()) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Activator record of %s at offset %d cannot be read; the activator keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return;
    }
    m_saved = std::move(saved);
    // The part record and the activation record follow; the activator's
    // fields are taken with them (TakePartTail), or not at all.
    CPart::Serialize(in);
    m_saved.reset();
}

bool Activator::ReadPartTail(qlr::SerializeInputAdapter& in)
{
    if (!m_saved)
        return false;
    const int start = ActivatorStreamOffset(in);
    bool ok;
    {
        qlr::SerializeReadRun run(in);
        ok = m_saved->activation.ReadActivation(run, m_saved->user);
    }
    if (!ok || in.HasReadError()) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Activation record of %s at offset %d cannot be read; the activator keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return false;
    }
    return true;
}

void Activator::TakePartTail()
{
    if (!m_saved)
        return;
    Saved& saved = *m_saved;
    m_modelName = saved.modelName;
    m_useFlags = saved.useFlags;
    m_linked.Set(SavedAnchorOf(saved.linked));
    m_player = nullptr;
    if (saved.player != NO_PLAYER) {
        InteractiveSession* session = InteractiveSession::Get();
        m_player = session ? session->FindPlayerById(saved.player) : nullptr;
    }
    const ActivationState& activation = saved.activation;
    m_activationFlags = activation.m_activationFlags;
    m_useAngle = activation.m_useAngle;
    m_useDistance = activation.m_useDistance;
    m_useDistanceBase = activation.m_useDistanceBase;
    m_useRate = activation.m_useRate;
    m_progress = activation.m_progress;
    m_activator.Reset();
    m_activator.Point(SavedAnchorOf(saved.user));
    // A use that was running goes on stepping.
    if (m_activationFlags & Activating) {
        SetEventMask(qlr::EV_FRAME);
        SetFlags(qlr::TFL_ACTIVE);
    }
}

} // namespace game
