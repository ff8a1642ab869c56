// The AI object of an interactive entity as far as the game is built: the
// entity it drives, the strategic-map marker it was made for (the session's
// form), its stance, its behaviour's class name, the owner it serves, and
// the handler made with it. What is done to AI objects is noted in their
// log ("create", "enable", "disable", "destroy"), which tests clear.
//
// Its state keeps what the entity's damage, orders and calls for help use:
// the relative health and the damage booked against it, the hit zones (a
// point in the entity's frame with a reach, the first one the default),
// the type code, the handler's plan (the tasks orders made, in order), the
// objects linked to it, its navigation mode and the calls for help it got.
// Every AI object is listed in a process-wide index the calls for help
// search.
#pragma once

#include <string>
#include <vector>

#include "math/qlr_vector.h"

namespace qlr {
class Instance;
}

namespace game {

class GameEntity;
class InteractiveEntity;

class EntityAI {
public:
    struct HitZone {
        qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
        std::string name;
        float reach = 64.0f;
        bool enabled = true;
        float multiplier = 1.0f;
        // Damage booked on the zone itself.
        float booked = 0.0f;
    };
    // A task an order made: its kind and variant (see the orders' table),
    // its point, target entity and the target's AI object, its index
    // fields, its size in the plan and how it was planned.
    struct Task {
        int kind = 0;
        int variant = 0;
        qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
        GameEntity* target = nullptr;
        EntityAI* targetAI = nullptr;
        int index1 = 0;
        int index2 = 0;
        int size = 1;
        bool queued = false;
        bool immediate = false;
    };

    EntityAI(InteractiveEntity* entity, GameEntity* marker);
    ~EntityAI();
    EntityAI(const EntityAI&) = delete;
    EntityAI& operator=(const EntityAI&) = delete;

    static std::vector<std::string>& Log();
    // Every AI object alive now, in order of creation.
    static const std::vector<EntityAI*>& All();

    InteractiveEntity* GetEntity() const { return m_entity; }
    GameEntity* GetMarker() const { return m_marker; }

    // The owner's enable and disable of the AI.
    void Enable(bool on);
    bool IsEnabled() const { return m_enabled; }

    // Health: the entity tells it; damage booked lowers it (not below 0).
    void SetHealth(float health) { m_health = health; }
    float GetHealth() const { return m_health; }
    bool IsDead() const { return m_health <= 0.0f; }
    void BookDamage(float amount, EntityAI* attacker);
    // The nearest enabled zone whose reach holds the point (in the entity's
    // frame); the default zone when none does, -1 without zones.
    int FindZone(const qlr::Vector3& localPoint) const;
    void ClearZones()
    {
        m_zones.clear();
        m_defaultZone = -1;
    }
    void AddZone(const HitZone& zone)
    {
        m_zones.push_back(zone);
        if (m_defaultZone < 0)
            m_defaultZone = 0;
    }

    // The help another unit asked for (its AI object and the reason).
    void AskForHelp(EntityAI* caller, int reason) { m_helpCalls.push_back({caller, reason}); }

    int m_stance = 1;
    std::string m_behaviour;
    qlr::Instance* m_owner = nullptr;
    bool m_attackable = true;
    bool m_attacking = true;
    bool m_hasHandler = false;
    int m_typeCode = 0;
    float m_size = 0.0f;
    std::vector<HitZone> m_zones;
    int m_defaultZone = -1;
    // The damage booked, each with the attacker's AI object (or none).
    std::vector<std::pair<float, EntityAI*>> m_booked;
    std::vector<Task> m_plan;
    std::vector<EntityAI*> m_links;
    int m_navigationMode = 1;
    // The state block's activity (0 idle) and reaction values, which a
    // building's construction and AI set-up set.
    float m_activity = 1.0f;
    float m_reaction = 0.0f;
    std::vector<std::pair<EntityAI*, int>> m_helpCalls;

private:
    InteractiveEntity* m_entity;
    GameEntity* m_marker;
    bool m_enabled = false;
    float m_health = 1.0f;
};

} // namespace game
