// The soldier AI a character assembles on its AI object: a combat solver
// and a target selector of the AI scripts, movement tuning, the movement
// and sensing components (not on a network client), hit zones, and the
// switchable droid behaviour.
#include <cmath>

#include "AILib/ArcSensor.h"
#include "AILib/CharacterAnimationPilot.h"
#include "AILib/RangeSensor.h"
#include "AILib/SensorTable.h"
#include "AILib/Object.h"
#include "AILib/PilotChain.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/CollisionRecord.h"
#include "AILib/UnitAI/MotionController.h"
#include "AILib/UnitAI/MotionPlanner.h"

#include "ZeveDed/Entities/Interactive/AIObjectOf.h"
#include "ZeveDed/Entities/Interactive/UnitCombatSolvers.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterPilotBody.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterPilotMaker.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSensorFilter.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSightSensor.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Entities/StandIns/MovementBehaviourMaker.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

namespace {

// The game constant that scales the soldier's reaction by its skill.
constexpr int ReactionConstant = 11398;
// The movement component's speed and turn rate.
constexpr float SoldierMoveSpeed = 64.0f;
constexpr float SoldierTurnRate = 3.1415927f;
// The long-range sensor's range and the view sensor's angles (degrees).
constexpr float LongRange = 640.0f;
constexpr float ViewAngles[3] = {60.0f, 80.0f, 90.0f};

} // namespace

std::unique_ptr<MotionController> Character::MakeMotionController(Object& object)
{
    // The character moves by its animations: its chain ends in the facing
    // and animation pilots, which play the locomotion slot.
    if (!m_pilotBody)
        m_pilotBody = std::make_unique<CharacterPilotBody>(*this);
    auto controller = std::make_unique<MotionController>();
    CharacterPilotMaker pilots(*m_pilotBody);
    if (!PilotChain::Build(PilotedUnit::Character, object, pilots, controller->GetPlanner()))
        return nullptr;
    // A character placed switched off starts so.
    const int at = PilotChain::IndexOf(PilotedUnit::Character, PilotKind::CharacterAnimation);
    if ((m_flagsA & DroidOff) && at >= 0)
        if (auto* pilot = dynamic_cast<CharacterAnimationPilot*>(
                controller->GetPlanner().GetModifier(static_cast<std::size_t>(at))))
            pilot->Deactivate();
    return controller;
}

CharacterAnimationPilot* Character::GetAnimationPilot() const
{
    const Object* object = AIObjectOf(this);
    const ControlChannel* motion = object ? object->GetChannel(ControlChannel::kMotion) : nullptr;
    auto* controller = motion ? dynamic_cast<MotionController*>(motion->GetProcessor()) : nullptr;
    if (!controller)
        return nullptr;
    const int at = PilotChain::IndexOf(PilotedUnit::Character, PilotKind::CharacterAnimation);
    return at < 0 ? nullptr
                  : dynamic_cast<CharacterAnimationPilot*>(
                        controller->GetPlanner().GetModifier(static_cast<std::size_t>(at)));
}

std::unique_ptr<tideai::CollisionRecord> Character::MakeCollisionRecord() const
{
    // Around standing units of type 2 and moving ones of type 3; the
    // monitor probes nothing ahead of a soldier.
    auto record = std::make_unique<tideai::CollisionRecord>();
    record->defaultSteering = CollisionSteeringEntry::Timed(0, 1.0f, false, true);
    record->AddSteering(CollisionSteeringEntry::Timed(2, 1.0f, false, true));
    record->AddSteering(CollisionSteeringEntry::Timed(3, 1.5f, true, false));
    return record;
}

bool Character::PrepareAI(bool clientMode)
{
    EntityAI* ai = GetAI();
    if (!ai)
        return true;
    GameSession* game = GetGame();
    const CCharactersTemplate* row = GetCharacterRow();
    if (!clientMode) {
        UnitCombatSolvers::Give(*ai, "DefaultSoldierCombatSolver");
        ai->NotePart("script DefaultSoldierCombatSolver", 0);
    }
    ai->NotePart("tuning", 56, {row ? row->CapsuleRadius : 0.0f, 32.0f});
    const float reaction = (1.0f - GetSkill() + 0.5f) * GetGameConstants().Get(ReactionConstant);
    ai->m_reaction = reaction;
    ai->NotePart("settings", 0, {1.0f, 2.0f, 0.8f, reaction});
    if (!clientMode) {
        m_heading = GetViewHeading() * (qlr::PI / 180.0f);
        ai->NotePart("edgebuffer", 0, {0.0f, 104.0f, 96.0f, m_heading});
        ai->NotePart("partlist", 0, {256.0f, 48.0f, 36.0f, 56.0f});
        ai->m_droidEnabled = !(m_flagsA & DroidOff);
        ai->NotePart("edgebuffer", 0, {2.0f, 36.0f, 36.0f});
        ai->NotePart("unitcontroller", 0, {0.0f});
        ai->m_hasMovement = true;
        MovementBehaviourMaker::Attach(ai, true, true);
        ai->m_movement.heading = m_heading;
        ai->m_movement.speedSetting = SoldierMoveSpeed;
        ai->m_movement.turnRate = SoldierTurnRate;
        ai->NotePart("movement", 0, {SoldierMoveSpeed, SoldierTurnRate});
        ai->NotePart("table", 60, {2.0f, 1.0f, 0.0f, 1.0f, 0.0f, 3.0f, 1.5f, 1.0f, 0.0f, 0.0f});
        if (!(game && game->IsLoadingGame())) {
            ++ai->m_orderHandlers;
            ai->NotePart("orderhandler", 32);
        }
        for (int index = 0; index < 3; ++index)
            ai->NotePart("small", 0, {float(index), index == 2 ? 1.0f : 0.0f});
        ai->NotePart("noise", 0, {1.0f});
        ai->AddPresence();
        m_sensorLink = true;
        const EntityStyleInfo* style = GetStyleInfo();
        const float telemetry = style && style->row ? style->row->Telemetry * 32.0f : 0.0f;
        ai->NotePart("sensor short", 0, {telemetry});
        ai->NotePart("sensor long", 0, {LongRange});
        AddAISightSensor(false);
        const qlr::Vector3 eye = GetTargetPosition() - GetOrigin();
        const float toRadians = qlr::PI / 180.0f;
        ai->NotePart("sensor view", 0,
                     {eye.x, eye.y, eye.z, 1.0f, 0.0f, 0.0f, ViewAngles[0] * toRadians, ViewAngles[1] * toRadians,
                      ViewAngles[2] * toRadians});
        AddLongAndViewSensors(eye);
        ai->NotePart("part", 32);
        ai->NotePart("part", 36, {40.0f, LongRange});
    }
    ai->NotePart("shared", 0);
    ai->m_targetSelector = "SoldierTargetSelector";
    ai->NotePart("script SoldierTargetSelector", 0);
    SetUpAISight(GameLineOfSightWorld::UnitClass::Character);
    InitHitZones();
    qlr::AAB box;
    if (GetMeshBox(box)) {
        ai->NotePart("reset", 0);
        ai->NotePart("part", 52, {0.0f, 0.0f, 32.0f});
    }
    return true;
}

void Character::AddLongAndViewSensors(const qlr::Vector3& eye)
{
    // The long search beside the short one, and the view's arc filtering
    // what the short one finds; keys already taken keep their sensors.
    EntityAI* ai = GetAI();
    if (!ai)
        return;
    tideai::SensorTable& table = ai->GetSensorTable();
    Object* object = ai->GetAgentObject();
    if (!table.Find(LongSensorKey))
        table.Add(LongSensorKey, std::make_unique<tideai::RangeSensor>(
                                     object, LongRange, std::make_unique<UnitSensorFilter>(), false));
    if (!table.Find(ViewSensorKey)) {
        const float toRadians = qlr::PI / 180.0f;
        auto view = std::make_unique<tideai::ArcSensor>(object, eye, qlr::Vector3(1.0f, 0.0f, 0.0f),
                                                        ViewAngles[0] * toRadians, ViewAngles[1] * toRadians,
                                                        ViewAngles[2] * toRadians);
        view->SetSource(table.Find(UnitSightSensor::kKey));
        table.Add(ViewSensorKey, std::move(view));
    }
}

void Character::TurnViewSensor(const qlr::Vector3& worldDirection)
{
    EntityAI* ai = GetAI();
    auto* view = ai ? dynamic_cast<tideai::ArcSensor*>(ai->GetSensorTable().Find(ViewSensorKey)) : nullptr;
    if (!view)
        return;
    // The arc turns its axis by the AI object's matrix, the character's
    // own: the direction goes back through that matrix's rotation.
    const qlr::Matrix43& frame = IGetMatrix();
    view->SetAxis(qlr::Vector3(qlr::Vector3::Dot(worldDirection, frame.m[0]),
                               qlr::Vector3::Dot(worldDirection, frame.m[1]),
                               qlr::Vector3::Dot(worldDirection, frame.m[2])));
}

void Character::DestroyAI()
{
    if (!GetAI())
        return;
    m_sensorLink = false;
    InteractiveEntity::DestroyAI();
}

} // namespace game
