// The AI object of an interactive entity as far as the game is built: the
// entity it drives, the strategic-map marker it was made for (the session's
// form), its stance, its behaviour's class name, the owner it serves, and
// the handler made with it. What is done to AI objects is noted in their
// log ("create", "enable", "disable", "destroy"), which tests clear.
//
// Its state keeps what the entity's damage, orders and calls for help use:
// the relative health and the damage booked against it, the hit zones (a
// point in the entity's frame with a reach, the first one the default),
// the type code, the objects linked to it, its navigation mode and the
// calls for help it got. Its orders go to the AI library's single-object
// handler it owns (GetObjectHandler), whose plan runs them as unit actions
// on the library's object.
// Every AI object is listed in a process-wide index the calls for help
// search. It is the scripts' AI "Object" (AIObjectClass) once it is
// handed to them.
//
// The AI library's object that stands for it (GetAgentObject) mirrors its
// health and knows its entity; the object holds the first reference on it
// and lets the entity go when it goes (the AI's events may keep it a while
// longer). Once the game registers the unit, that object carries a motion
// and an aim channel and is filed with the world's AI manager, which steps
// and pauses it; the object's record in a save is the library object's. Through it the AI's listener hears of the damage an attacker's
// unit deals, and of a move whose target (or whose unit's own position)
// has no reachable point near it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIWeaponOwner.h"
#include "AILib/Object.h"
#include "AILib/FollowTarget.h"
#include "ZeveDed/Entities/TrackingLink.h"
#include "core/qlr_handleserial.h"
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"

namespace qlr {
class BaseWorld;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class AIAttribute;
class AIAttributeListener;
class AIPlan;
namespace tideai {
class SensorTable;
} // namespace tideai
class MoveTarget;
class SingleObjectHandler;
class UnitAction;
struct MotionState;

namespace game {

class ActionAgent;
class AIBehaviour;
class GameEntity;
class InteractiveEntity;
class ReferenceAnchor;
class AgentAction;
class UnitFirepower;

class EntityAI : public qlr::Instance, public AIWeaponOwner {
    // Declared first: the AI library's object is made before the members
    // that mirror into it.
    Object* m_agentObject;


public:
    // How a hit zone is made: the point in the entity's frame, its name,
    // the reach around the point that a hit must fall into, whether it
    // starts active and its damage factor. The zone itself is the AI
    // library's sphere zone of that reach, owned by the object's
    // targeting; its index there is the zone's number.
    struct HitZone {
        qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
        std::string name;
        float reach = 64.0f;
        bool enabled = true;
        float multiplier = 1.0f;
    };
    // The movement component (component 0).
    struct Movement {
        // Where the actions send the unit, the token that marks it reached,
        // the facing they ask for, their speed factor, whether the
        // component runs and how often it was restarted.
        qlr::Vector3 destination = qlr::Vector3(0.0f, 0.0f, 0.0f);
        std::uint32_t token = 0xFFFFFFFFu;
        bool hasDestination = false;
        qlr::Vector3 facing = qlr::Vector3(1.0f, 0.0f, 0.0f);
        bool facingSet = false;
        float speedFactor = 1.0f;
        bool enabled = false;
        unsigned restarts = 0;
        // What the unit reads back each frame: the wanted movement vector,
        // the heading in radians, the speed value, the movement flags, the
        // direction vector, the speed the animation gives it and the
        // component's speed and turn-rate settings.
        qlr::Vector3 vector = qlr::Vector3(0.0f, 0.0f, 0.0f);
        float heading = 0.0f;
        float speed = 0.0f;
        unsigned flags = 0;
        qlr::Vector3 direction = qlr::Vector3(0.0f, 0.0f, 0.0f);
        float moveSpeed = 0.0f;
        float speedSetting = 0.0f;
        float turnRate = 0.0f;
    };
    // The attack component (component 2): a target (part -1 the whole) or
    // a point, and the enable flag.
    struct Attack {
        TrackingRef<ReferenceAnchor> target;
        int part = -1;
        qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
        bool atPoint = false;
        bool enabled = false;
    };
    // A token's bits: registered, done.
    static constexpr std::uint8_t TokenRegistered = 1;
    static constexpr std::uint8_t TokenDone = 2;
    // The movement component counts a destination as reached within this
    // distance.
    static constexpr float ArrivalDistance = 64.0f;
    // What the AI aims at: the target entity, the index of its part the AI
    // chose and that part's position.
    struct TargetRecord {
        GameEntity* entity = nullptr;
        int part = -1;
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };

    EntityAI(InteractiveEntity* entity, GameEntity* marker);
    ~EntityAI() override;
    EntityAI(const EntityAI&) = delete;
    EntityAI& operator=(const EntityAI&) = delete;

    static std::vector<std::string>& Log();
    // Every AI object alive now, in order of creation.
    static const std::vector<EntityAI*>& All();

    InteractiveEntity* GetEntity() const { return m_entity; }
    // The same entity as a game entity, for code below the interactive
    // entities (a weapon's shot at its target).
    GameEntity* GetGameEntity() const;
    GameEntity* GetMarker() const { return m_marker; }
    // A number no other AI object of the run has (never 0): what services
    // that outlive AI objects know one by.
    unsigned GetSerial() const { return m_serial.Get(); }

    // The owner's enable and disable of the AI.
    void Enable(bool on);
    bool IsEnabled() const { return m_enabled; }

    // Health: the entity tells it; damage booked lowers it (not below 0).
    void SetHealth(float health)
    {
        m_health = health;
        m_agentObject->SetHealth(health);
    }
    float GetHealth() const { return m_health; }
    bool IsDead() const { return m_health <= 0.0f; }
    // Damage booked on the AI object's targeting: its health falls by the
    // amount (not below 0); with an attacker the AI's event sink hears of
    // the damage and the targeting records the attacker.
    void BookDamage(float amount, EntityAI* attacker);
    // The AI library's object standing for this one (never null).
    Object* GetAgentObject() const { return m_agentObject; }
    // The object's sensors (kept here, the object's for as long as this one
    // lives): the unit's AI set-up files them under its keys.
    tideai::SensorTable& GetSensorTable() const { return *m_sensors; }
    // The unit's presence (Roridu, Rizir, character): an attribute of the
    // unit kind, registered at once, whose range is the unit's noise as the
    // AI's tick finds it, and a listener of radius 640 for the attributes
    // of hostile units around it. Made once; they go with this object.
    static constexpr float kPresenceListenerRadius = 640.0f;
    void AddPresence();
    AIAttribute* GetPresence() const { return m_presence.get(); }
    AIAttributeListener* GetPresenceListener() const { return m_presenceListener.get(); }
    // The game registered the unit: its object gets a motion channel (kind
    // 0) and an aim channel (kind 2) when it lacks them, and is attached to
    // the entity with the AI type and filed with the world's AI manager
    // (once; nothing without an entity or a manager). Answers whether the
    // manager lists it. The motion channel's processor is the unit class's
    // motion controller when its class has one; the aim channel has none
    // yet (the aim controller is not built) and idles. Without a motion
    // controller the object stays inactive (flag bit 2 clear), and the
    // manager's updates idle its channels. An
    // object whose current obstacle set is empty gets the unit's body as an
    // entity shape of the dynamic kind there.
    bool JoinWorldAI();
    // The library's object takes the AI side of the side that owns the
    // entity (none without an owner record or side): the side whose threat
    // maps it stamps, against whose enemies' maps its paths are weighed.
    void RefreshSide();
    // The unit's class has the AI's motion controller as its motion
    // channel's processor (JoinWorldAI builds it with the class's steering
    // modifiers and gives the object the class's navigation profile): the
    // object is active while this AI object is enabled.
    bool HasMotionController() const;
    // The motion that controller planned in the last AI update (its motion
    // channel's answer); null without a controller.
    const MotionState* GetMotionState() const;
    // How the unit is to move now, as its drive and its movement read it:
    // the planned velocity with a motion controller, else the movement
    // component's vector.
    qlr::Vector3 GetMoveVector() const;
    // The motion request the next AI update processes; null without a
    // motion channel.
    MoveTarget* GetMotionRequest() const;
    // The ticket of the move action at the front of the plan, which the
    // motion controller carries out; -1 for none or without a controller.
    int GetMoveTicket() const;
    // Whether the navigation serves a path between the points: the world's
    // AI has a path finder whose registry for the object's movement class
    // has a graph holding both (x and y). Elsewhere the unit steers
    // straight at its point.
    bool CanPathBetween(const qlr::Vector3& from, const qlr::Vector3& to) const;
    // The pause of the object: the AI world's time until which it is
    // paused, -1 when it is not.
    float GetPauseEnd() const;
    void SetPauseEnd(float end);
    // Its entity took damage (the hit points dealt) that was applied: with
    // the attacker's AI object the AI's damage entry tells the listener and
    // records the attacker at the world's time in the object's targeting
    // (without a listener it only records it).
    void ReportDamage(float hitPoints, EntityAI* attacker);
    // The nearest active zone whose reach holds the point (in the entity's
    // frame); the default zone when none does, -1 without zones.
    int FindZone(const qlr::Vector3& localPoint) const;
    // Every zone goes from the targeting, with the damage booked on them.
    void ClearZones();
    // A sphere zone of the setup's reach joins the targeting; the first
    // becomes the default zone. Its number is returned.
    int AddZone(const HitZone& zone);
    int GetZoneCount() const;
    int GetDefaultZone() const;
    // False for a number outside the zones.
    bool IsZoneActive(int zone) const;
    // A zone taken in or out of the targeting's choice (nothing for a
    // number outside the zones).
    void SetZoneActive(int zone, bool on);
    // Damage a part zone keeps itself when no repair system takes it (the
    // library's zones pass damage on to the targeting and keep none); 0
    // for a number outside the zones.
    float GetZoneBooked(int zone) const;
    void BookZoneDamage(int zone, float damage);

    // ---- the object's handler and its plan
    // The AI library's single-object handler of the object (null once a
    // parent that took it went). While it has no parent it is kept here
    // and listed with the world's AI manager, whose update runs its combat
    // step (the unit's combat solver) after the fight groups; its plan is
    // run by the game's AI tick (RunPlans) before the world's frame, so the
    // handler is marked as one whose plan steps outside the manager. A
    // multi-object handler or squad that takes it owns and steps it from
    // then on. Its plan owns the object's unit actions.
    SingleObjectHandler* GetObjectHandler() const;
    AIPlan* GetPlan() const;
    // An order for the handler's plan (null: nothing): append and replace
    // as the handler takes them (mode 0 replaces the plan, 1 queues, 2 runs
    // at once and resumes what ran). A game action gets this object's
    // agent.
    void PlanAction(std::unique_ptr<UnitAction> action, bool append, bool replace);
    void PlanAction(std::unique_ptr<UnitAction> action, int mode);
    void ClearAllActions();
    // The front action is stopped and taken off the plan.
    void StopCurrentAction();
    bool HasActions() const;
    // The game action that carries out a unit's order of that kind (the
    // actions stand above the units, which order through this): attack the
    // target's part (-1 the whole), help, assist, land on the carrier, turn
    // to the direction, undock, hack or build, replenish at the target.
    enum class Order { Attack, Help, Assist, CarrierLand, Turn, Undock, HackBuild, Replenish };
    static std::unique_ptr<UnitAction> MakeOrderAction(Order order, ReferenceAnchor* target = nullptr,
                                                       int part = -1,
                                                       const qlr::Vector3& direction = qlr::Vector3(0.0f, 0.0f, 0.0f));
    // The target of the attack at the front of the plan; null for none.
    ReferenceAnchor* GetFrontAttackTarget() const;
    // The queued actions in order; the front one (null for none).
    std::vector<UnitAction*> GetActions() const;
    UnitAction* GetFrontAction() const;
    // A handler read back from a save takes the place of the one there is:
    // a top-level one is kept here (and listed with the world's AI
    // manager), one with a parent is its parent's. Its plan's game actions
    // get this object's agent.
    void AdoptHandler(std::unique_ptr<SingleObjectHandler> handler);
    void JoinHandler(SingleObjectHandler* handler);
    // A handler record read for the object named it as the object's: until
    // the save is read whole the object keeps the one it has.
    void KeepOwnHandler();
    // After a save was read whole: the plan's actions hear PostLoad, and a
    // running game action starts again (the movement it asked for is not
    // part of the save).
    void PostLoadPlan();
    // The plan's tick: the movement component marks its token done once the
    // entity is within ArrivalDistance of the destination, then the plan
    // selects and updates its current action (not while suspended, nor
    // while the handler has a parent, which steps it).
    void RunPlan();
    // The AI tick of every enabled AI object alive now: its plan and its
    // sensing (at the handler's retarget period), then its target record,
    // behaviours and motion.
    static void RunPlans();
    // While the attack component attacks an entity, the target record
    // follows it: the entity, the part of its part list aimed at (the
    // attack's own part when the list holds it, else the part nearest to
    // this object's entity, -1 without parts) and that part's position (the
    // entity's without parts). An attacked entity that is gone or dead
    // clears the record. Attacks on a point, or no attack, leave it.
    void RefreshTarget();
    // Where the unit's weapons aim at its target: the point the AI's unit
    // controller solved for the target's AI object when it aims at it, else
    // the target record's position.
    qlr::Vector3 GetAimPoint() const;
    // The agent the actions of this object's plan work through; null until
    // one is given (InteractiveEntity gives its own when it makes the AI).
    void SetAgent(std::unique_ptr<ActionAgent> agent);
    ActionAgent* GetAgent() const { return m_agent.get(); }
    // The movement component's request tokens, which the game's actions
    // ask it for: registered, done (on arrival), removed. They live only
    // while the actions run.
    void RegisterToken(std::uint32_t token) { m_tokens[token] |= TokenRegistered; }
    void MarkTokenDone(std::uint32_t token);
    bool IsTokenDone(std::uint32_t token) const;
    void RemoveToken(std::uint32_t token) { m_tokens.erase(token); }
    const std::map<std::uint32_t, std::uint8_t>& GetTokens() const { return m_tokens; }

    // The help another unit asked for (its AI object and the reason).
    void AskForHelp(EntityAI* caller, int reason) { m_helpCalls.push_back({caller, reason}); }

    // The player the object serves (its script object), or none.
    qlr::Instance* GetPlayer() const { return m_owner; }

    // ---- the weapon records it carries (AIWeapon): listed while their
    // weapons keep them, each holding a reference on the object; an object
    // that goes first tells the records still listed.
    void AddWeapon(AIWeapon* weapon) override;
    void RemoveWeapon(AIWeapon* weapon) override;
    void AddWeaponReference() override { ++m_weaponReferences; }
    void ReleaseWeaponReference() override
    {
        if (m_weaponReferences > 0)
            --m_weaponReferences;
    }
    float GetReactionDelay() const override { return m_reaction; }
    qlr::Instance* GetScriptObject() override;
    const std::vector<AIWeapon*>& GetWeapons() const { return m_weapons; }
    unsigned GetWeaponReferences() const { return m_weaponReferences; }

    // ---- the scripts' accessors of the object
    // The agent type (m_typeCode).
    int GetType() const { return m_typeCode; }
    // Alive while the health is above 0.
    bool IsAlive() const { return m_health > 0.0f; }

    int m_stance = 1;
    std::string m_behaviour;
    qlr::Instance* m_owner = nullptr;
    bool m_attackable = true;
    bool m_attacking = true;
    bool m_hasHandler = false;
    int m_typeCode = 0;
    float m_size = 0.0f;
    // The item list as far as explosions ask it: each item's position and
    // whether it is usable. The usable item the list rates lowest for a
    // point is the nearest one (the first of equals); -1 for none.
    struct ListedItem {
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
        bool usable = true;
    };
    std::vector<ListedItem> m_items;
    int FindBestUsableItem(const qlr::Vector3& point) const
    {
        int best = -1;
        float bestDistance = 0.0f;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (!m_items[i].usable)
                continue;
            const float d = qlr::Vector3::DistanceSq(m_items[i].position, point);
            if (best < 0 || d < bestDistance) {
                best = int(i);
                bestDistance = d;
            }
        }
        return best;
    }
    // Indexed like the targeting's zones.
    std::vector<float> m_zoneBooked;
    // The entity's points and firepower for the object (set while it is
    // attached; the object forgets it when it lets the entity go).
    std::unique_ptr<UnitFirepower> m_firepower;
    std::vector<EntityAI*> m_links;
    int m_navigationMode = 1;
    // The state block's activity (0 idle) and reaction values, which a
    // building's construction and AI set-up set.
    float m_activity = 1.0f;
    float m_reaction = 0.0f;
    std::vector<std::pair<EntityAI*, int>> m_helpCalls;
    // The unit's flags of the AI: the plan suspended, motion allowed, the
    // block flag, and the movement goal's path dropped (counted).
    bool m_planSuspended = false;
    bool m_motionAllowed = true;
    bool m_blocked = false;
    unsigned m_pathDrops = 0;
    TargetRecord m_target;
    // Whether a unit's AI assembly added the movement component.
    bool m_hasMovement = false;
    // The aim point of the aim component (zero: none).
    qlr::Vector3 m_aimPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // The direction the view sensor looks, in world space (as made: ahead).
    qlr::Vector3 m_viewDirection = qlr::Vector3(1.0f, 0.0f, 0.0f);
    // The unit's noise attribute.
    float m_noise = 0.0f;
    // The careful flag, and the switchable behaviour of a soldier.
    bool m_careful = false;
    bool m_droidEnabled = true;
    // What a unit's AI assembly builds, in order, as the framework's parts
    // will be made: one line a part, its kind, its size in bytes and its
    // values ("kind size v1 v2 ..."), and the script objects by class.
    void NotePart(const std::string& kind, unsigned size, const std::vector<float>& values = {});
    std::vector<std::string> m_assembly;
    std::string m_combatSolver;
    std::string m_targetSelector;
    unsigned m_orderHandlers = 0;
    // The AI's target list that its weapon controllers choose from.
    std::vector<TargetRecord> m_targets;

    // A line of the assembly log as a turret or ship set-up writes it (the
    // solver and selector objects, plan records, navigation edge buffers
    // with their controllers, sensors, obstacle boxes, target filters), and
    // the values it set: the agent kind the movement tuning gave and the
    // obstacle mode.
    void NoteAssembly(const char* line) { m_assembly.emplace_back(line); }
    int m_agentKind = -1;
    int m_obstacleMode = 0;
    // The target filters registered by index: their record size, radius
    // and the record they refer to (owned by the object).
    struct TargetFilter {
        int index = 0;
        int size = 0;
        float radius = 0.0f;
        const void* link = nullptr;
    };
    std::vector<std::unique_ptr<TargetFilter>> m_filters;
    TargetFilter* AddFilter(int index, int size, float radius, const void* link)
    {
        m_filters.push_back(std::make_unique<TargetFilter>(TargetFilter{index, size, radius, link}));
        return m_filters.back().get();
    }
    Movement m_movement;
    Attack m_attack;
    // The follow component the movement behaviours steer (their component
    // 0), whether the object has one; it runs while the actions move the
    // unit (EntityActionAgent::EnableMovement), and a move action of the
    // plan on a unit without a motion controller sends it to the move's
    // point.
    FollowTarget m_follow;
    bool m_hasFollow = false;
    // The movement request component (component 2 of the movement
    // behaviours): whether the object has one, the AI object it takes the
    // unit to (by serial; 0 none) and the world it moves in, or the point
    // of the move action the plan runs. It is active from the taking on
    // while that object lives, or while the move action runs, until it
    // resets.
    struct MoveRequestComponent {
        bool present = false;
        unsigned target = 0;
        const qlr::BaseWorld* world = nullptr;
        bool toPoint = false;
        qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };
    MoveRequestComponent m_request;
    EntityAI* GetRequestTarget() const { return FindBySerial(m_request.target); }
    bool IsRequestActive() const
    {
        return m_request.present && (m_request.toPoint || GetRequestTarget() != nullptr);
    }
    void TakeRequest(const EntityAI& target, const qlr::BaseWorld* world)
    {
        m_request.target = target.GetSerial();
        m_request.world = world;
        m_request.toPoint = false;
    }
    void ResetRequest() { m_request = MoveRequestComponent{m_request.present, 0, nullptr, false, {0.0f, 0.0f, 0.0f}}; }
    // The world the object's entity lives in; null without one.
    const qlr::BaseWorld* GetWorld() const;
    // Whether the state lets the unit move: motion allowed and not
    // suppressed by an action.
    bool AllowsMovement() const { return m_motionAllowed && !m_motionSuppressed[0]; }
    // What the object's last area query found (by serial; 0 none) and the
    // objects it listed, nearest first, and the places the object knows
    // of.
    unsigned m_queryResult = 0;
    std::vector<unsigned> m_known;
    std::vector<qlr::Vector3> m_knownPlaces;
    // The AI object alive now with that serial; null for 0 and for one
    // that went.
    static EntityAI* FindBySerial(unsigned serial);
    // The behaviours run once an AI update, in the order they were
    // attached; they go with the object.
    void AttachBehaviour(std::unique_ptr<AIBehaviour> behaviour);
    void RunBehaviours();
    std::size_t GetBehaviourCount() const { return m_behaviours.size(); }
    // The unit's two motion suppressions as the actions set them.
    bool m_motionSuppressed[2] = {false, false};
    // The cargo the unit's hook holds (a lifting unit's).
    TrackingRef<ReferenceAnchor> m_hookedCargo;

    // ---- the object in a save
    // The AI object's record ("AIOB", class "Object") and its single-object
    // handler's ("AIHN", "SingleObjectHandler", which embeds the plan and
    // its actions), filed under the library object and the handler.
    const void* ObjectKey() const { return m_agentObject; }
    const void* HandlerKey() const;
    // The object's record is the library object's (Object::Write): its
    // references (UInt32), its handler (a reference, none without one), the
    // stance, the behaviour's name, flag bits 0 to 4 (bit 2 the enable),
    // the precise-arrival flag, the pause end, the obstacle-ignore mask,
    // then the targeting record: relative health, reaction time,
    // attackable, attacking, the combat behaviour and the target's AI
    // object (a reference, named only when it is one of the saved ones the
    // world's AI manager lists).
    void WriteRecord(qlr::SerializeOutputAdapter& out, const std::vector<const EntityAI*>& saved) const;
    // Reads that record; a record that does not read whole, names this
    // object as its own target, or holds a value no object can have,
    // changes nothing and answers false. The enable is left to the
    // entity's AI set-up; the target is taken once every object is read:
    // the save's reader finds the object the record named (by the key its
    // reference was read as, which is only compared) and hands it over.
    bool ReadRecord(qlr::SerializeInputAdapter& in);
    const void* GetSavedTargetKey() const { return m_savedTarget; }
    void ResolveSavedTarget(EntityAI* target);
    // The handler's record (SingleObjectHandler::Write).
    void WriteHandlerRecord(qlr::SerializeOutputAdapter& out) const;
    // An object read from a save joins the entity whose record names it:
    // false when it already drives one.
    bool AttachEntity(InteractiveEntity* entity);
    // The AI object alive now whose library object is that one (by the
    // object's serial); null for none.
    static EntityAI* FindByObject(const Object* object);

    // The record's values the rest of the stand-in does not use yet; they
    // are kept so that a save writes back what it read (the object's record
    // takes them as it is written, and gives them back as it is read).
    std::uint8_t m_objectFlags = 0x19; // idle, bit 3, refresh targeting
    bool m_preciseArrival = false;
    std::uint32_t m_obstacleIgnoreMask = 0;
    std::uint32_t m_combatBehaviour = 0;

private:
    // The move action the plan runs now (null for none) and where it leads.
    UnitAction* GetRunningMove() const;
    // With a motion controller, once a frame after the plan and the
    // behaviours: while the follow component runs towards a point (a
    // running move's, or where a behaviour sent it) its point becomes the
    // motion request's under the move's ticket, with path finding where the
    // navigation serves it, and the movement component reads the planned
    // velocity back. A move found reached is told in the log as it
    // finishes.
    void RequestFollowMotion();
    // A running move's point is the follow component's; it stops with the
    // move.
    void FollowRunningMove();
    void NoteArrival(const qlr::Vector3& point);
    // The object is active while the AI object is enabled and its unit has
    // a motion controller.
    void RefreshActivity() const;
    // A move's request to the navigation: the nearest reachable point to
    // the target within the search radius of the object's profile (the
    // default profile's without one), then to the entity's own position
    // within half of it; the listener hears when either is missing.
    void RequestMove(const qlr::Vector3& target);
    std::vector<std::unique_ptr<AIBehaviour>> m_behaviours;
    // The plan's game actions act through this object's agent.
    void GiveActionsAgent();

    qlr::HandleSerial m_serial;
    std::unique_ptr<tideai::SensorTable> m_sensors;
    std::unique_ptr<AIAttribute> m_presence;
    std::unique_ptr<AIAttributeListener> m_presenceListener;
    std::vector<AIWeapon*> m_weapons;
    unsigned m_weaponReferences = 0;
    std::unique_ptr<ActionAgent> m_agent;
    std::map<std::uint32_t, std::uint8_t> m_tokens;
    InteractiveEntity* m_entity;
    GameEntity* m_marker;
    // The object's single-object handler while it is top-level (owned);
    // let go once a parent took it or it is no longer the object's.
    void SettleHandler();
    void ReleaseLostHandler();
    std::unique_ptr<SingleObjectHandler> m_ownedHandler;
    // Whether the follow component runs for a move action of the plan, and
    // the move's point it was sent to.
    bool m_followsMove = false;
    // The follow component wrote the motion request that the controller
    // took last: its velocity is the follow's, which stops with it.
    bool m_followWroteRequest = false;
    qlr::Vector3 m_followedPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // The key of the target's object a read record named, until the
    // entities are read (never followed).
    const void* m_savedTarget = nullptr;
    bool m_enabled = false;
    float m_health = 1.0f;
};

} // namespace game
