// The controlled unit's target lock (candidate, locking for three seconds,
// locked; released when the target leaves the lock cone while locking, or
// stays out of it for a second once locked), its beeps, the announced
// target and god mode.
#include "ZeveDed/Strategy/VHPlayer.h"

#include <algorithm>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Strategy/LockQuery.h"
#include "ZeveDed/Strategy/PlayerSelectionSession.h"
#include "common/qlr_strings.h"
#include "core/qlr_logseam.h"
#include "math/qlr_matrix.h"
#include "script/qlr_scriptclass.h"
#include "sound/qlr_xsoundsystem.h"
#include "world/qlr_entity.h"

namespace {

constexpr float kLockTime = 3.0f;
constexpr float kLockGrace = 1.0f;
constexpr float kBestStart = 9600.0f;
constexpr float kBeepPeriod = 0.8f;
constexpr unsigned kBeepScene = 3;
constexpr unsigned kLockingFlags = 0x50000;
constexpr unsigned kLockedFlags = 0x40000;

PlayerSelectionSession& LockSession()
{
    static PlayerSelectionSession none;
    PlayerSelectionSession* session = PlayerSelectionSession::Get();
    return session ? *session : none;
}

bool IsWreckTarget(const qlr::Entity* entity)
{
    const auto* interactive = dynamic_cast<const game::InteractiveEntity*>(entity);
    return interactive && (interactive->GetTraits() & game::InteractiveEntity::Wreck) != 0;
}

bool ValidHandle(unsigned handle)
{
    return handle != 0 && handle != qlr::SOUND_NO_SHADER;
}

unsigned PlayBeep(const char* name, unsigned flags)
{
    // A data set without the beeps plays nothing, without a warning a frame.
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (!sounds || !sounds->ExistsShader(qlr::CStr(name)))
        return 0;
    // From the sound's start.
    return sounds->Play(kBeepScene, qlr::CStr(name), flags, nullptr, 0.0f);
}

} // namespace

void VHPlayer::UpdateTargetLock(const std::vector<qlr::Entity*>& targets, game::InteractiveEntity* unit,
                                bool allTargets, float timeSlice)
{
    if (!unit)
        return;
    const qlr::Matrix43 aim = unit->GetAimMatrix();
    // The unit can lock while it works; it has a driver while it is the
    // object this side controls.
    const bool canLock = unit->IsFunctional();
    const bool driven = unit == m_current.Get();
    if (!unit->IsDocked()) {
        LockQuery& query = LockQuery::Get();
        const float autoAim = LockSession().GetAutoAimStrength();
        float lockBest = kBestStart, nearBest = kBestStart;
        qlr::Entity* lockChoice = nullptr;
        qlr::Entity* nearChoice = nullptr;
        for (qlr::Entity* target : targets) {
            auto* interactive = dynamic_cast<game::InteractiveEntity*>(target);
            if (!target || target == unit || (!allTargets && !(interactive && interactive->VisibleOnHUD())))
                continue;
            query.Measure(aim, 0, target->GetOrigin(), autoAim);
            const float lock = query.GetLockDistance();
            const float nearest = query.GetNearDistance();
            const bool wreck = IsWreckTarget(target);
            if (lock > 0.0f && lock < lockBest && !wreck && driven)
                lockBest = lock, lockChoice = target;
            if (nearest > 0.0f && nearest < nearBest && !wreck)
                nearBest = nearest, nearChoice = target;
        }
        m_nearest = nearChoice;
        if (lockChoice != m_lockCandidate) {
            if (lockChoice)
                SetLockCandidate(lockChoice);
            else
                DropLockCandidate();
        }
    }
    if (m_locked) {
        if (!canLock || IsWreckTarget(m_locked))
            CancelLock();
    } else if (m_lockCandidate && canLock) {
        StartLock();
    }
    if (m_locked)
        AdvanceLock(aim, timeSlice);
    if (m_lockPhase != 0 || m_lockBeepTimer > 0.0f || ValidHandle(m_lockBeepHandle))
        UpdateLockBeeps(timeSlice);
}

void VHPlayer::AdvanceLock(const qlr::Matrix43& aim, float timeSlice)
{
    if (!m_locked)
        return;
    LockQuery& query = LockQuery::Get();
    query.Measure(aim, 0, m_locked->GetOrigin(), LockSession().GetAutoAimStrength());
    const float distance = query.GetLockDistance();
    const bool inRange = distance != 0.0f && distance <= kBestStart;
    switch (m_lockPhase) {
    case 0:
        // The first frame only starts the locking; it measures nothing yet.
        m_lockPhase = 1;
        break;
    case 1:
        if (!inRange) {
            CancelLock();
            return;
        }
        m_lockTimer = std::min(m_lockTimer + timeSlice, kLockTime);
        if (m_lockTimer < kLockTime)
            return;
        CompleteLock();
        m_lockPhase = 2;
        break;
    default:
        if (!inRange) {
            m_lockTimer = std::min(m_lockTimer + timeSlice, kLockGrace);
            if (m_lockTimer >= kLockGrace)
                CancelLock();
            return;
        }
        break;
    }
    m_lockTimer = 0.0f;
}

void VHPlayer::SetLockCandidate(qlr::Entity* candidate)
{
    DropLockCandidate();
    m_lockCandidate = candidate;
}

void VHPlayer::DropLockCandidate()
{
    m_lockCandidate = nullptr;
}

void VHPlayer::StartLock()
{
    if (!m_lockCandidate) {
        CancelLock();
        return;
    }
    const qlr::Class* cls = m_lockCandidate->GetClass();
    LockSession().SetTargetMarker(cls && cls->GetName() ? cls->GetName() : "", m_lockCandidate);
    if (IsControlled())
        LockSession().RaiseGameEvent("target_lock");
    m_locked = m_lockCandidate;
}

void VHPlayer::CompleteLock()
{
    if (IsControlled() && m_locked)
        qlr::LogSeamF(0, "Player \"%s\": target lock on %s complete", m_name.c_str(),
                      m_locked->GetName() ? m_locked->GetName() : "an unnamed target");
}

void VHPlayer::CancelLock()
{
    m_lockTimer = 0.0f;
    m_lockPhase = 0;
    m_locked = nullptr;
    LockSession().SetTargetMarker(nullptr, nullptr);
}

void VHPlayer::ToggleAnnouncedTarget()
{
    if (m_lockCandidate) {
        LockSession().RaiseGameEvent("targetlock");
    } else {
        DropAnnouncedTarget();
        LockSession().RaiseGameEvent("targetunlock");
    }
    m_announced = m_lockCandidate;
}

void VHPlayer::DropAnnouncedTarget()
{
    m_announced = nullptr;
}

void VHPlayer::UpdateLockBeeps(float timeSlice)
{
    switch (m_lockPhase) {
    case 0:
        StopLockBeep();
        break;
    case 1:
        m_lockBeepTimer += timeSlice;
        if (m_lockBeepTimer >= kBeepPeriod) {
            PlayBeep("fx/beep_locking", kLockingFlags);
            m_lockBeepTimer -= kBeepPeriod;
        }
        break;
    default:
        if (!ValidHandle(m_lockBeepHandle))
            m_lockBeepHandle = PlayBeep("fx/beep_locked_loop", kLockedFlags);
        break;
    }
}

void VHPlayer::StopLockBeep()
{
    if (ValidHandle(m_lockBeepHandle))
        if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent())
            sounds->StopSound(m_lockBeepHandle, 0);
    m_lockBeepHandle = 0;
    m_lockBeepTimer = 0.0f;
}

void VHPlayer::SetGodMode(bool on)
{
    m_switches[SwitchGodMode] = on ? 1 : 0;
    if (IsControlled())
        LockSession().RaiseGameEvent(on ? "godmodeon" : "godmodeoff");
}
