// The Rizir's cargo hook: the unit it carries on a six-axis spring joint
// (the cargo takes the mass of its Cargo row and slows the Rizir down), the
// cargo candidate near the Rizir, the grab and release, the search for a
// candidate and the watch of the cargo area that tells the Rizir's script
// when a cargo can be grabbed or released.
//
// Both the cargo and the candidate are tracking references: a cargo that
// is deleted while it hangs is released first (joint gone, told it is
// unhooked), and a candidate that is deleted is forgotten.
#pragma once

#include "ZeveDed/Entities/TrackingLink.h"
#include "physics/qlr_bulletjoint.h"

struct CCargoTemplate;

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class GameEntity;
class InteractiveEntity;
class Rizir;

class CargoHook {
public:
    // The angular springs' stiffness is the row's Stiffness times this.
    static constexpr float StiffnessScale = 39.478f;
    // The candidate search's reach and its most entities.
    static constexpr float SearchRadius = 1600.0f;
    static constexpr int SearchLimit = 8;
    // Seconds between the cargo area's repeated calls.
    static constexpr float AreaPeriod = 5.0f;

    explicit CargoHook(Rizir* rizir);
    ~CargoHook();
    CargoHook(const CargoHook&) = delete;
    CargoHook& operator=(const CargoHook&) = delete;

    // The cargo given (Algorithm of the grab): refused without a Cargo row
    // (logged), when the cargo will not be hooked, or when it hangs
    // elsewhere (unless a save loads).
    void GrabCargoInstant(GameEntity* cargo);
    // The cargo let go: mass back, joint gone, told it is unhooked.
    void ReleaseCargo();
    // Releases the held cargo, or grabs the candidate with a ready hook.
    void ToggleCargoHook();
    // The nearest cargo the owner may hook within its row's GrabCheck.
    InteractiveEntity* FindCargoCandidate();
    // The frame's watch of the cargo area (see the source file).
    void WatchCargoArea(float dt);

    InteractiveEntity* GetCargo() const { return m_cargo.Get(); }
    InteractiveEntity* GetGrabTarget() const { return m_grabTarget.Get(); }
    void SetGrabTarget(InteractiveEntity* target) { m_grabTarget.Set(target); }
    const CCargoTemplate* GetCargoTemplate() const;
    float GetSavedMass() const { return m_savedMass; }
    const qlr::Physics6DofSpringJoint& GetJoint() const { return m_joint; }
    // The held cargo's SlowDown; 1 without cargo or row.
    float GetSlowDown() const;

    // f32 savedMass, "INST" references to the cargo and the candidate.
    void Write(qlr::SerializeOutputAdapter& out) const;
    // What a record holds: read whole (false for one that does not read),
    // then taken; the candidate is not kept.
    struct Saved {
        float mass = 0.0f;
        void* cargo = nullptr;
    };
    static bool Read(qlr::SerializeInputAdapter& in, Saved& saved);
    void Take(const Saved& saved);

private:
    // The link of the held cargo: its entity's deletion releases it.
    class CargoLink : public TrackingRef<InteractiveEntity> {
    public:
        explicit CargoLink(CargoHook* hook) : m_hook(hook) {}

    protected:
        void OnAnchorReset(ReferenceAnchor* anchor) override;

    private:
        CargoHook* m_hook;
    };

    void MakeJoint(InteractiveEntity* cargo, const CCargoTemplate& row);
    void DestroyJoint();
    void Detach(InteractiveEntity* cargo);

    Rizir* m_rizir;
    float m_savedMass = 0.0f;
    CargoLink m_cargo;
    TrackingRef<InteractiveEntity> m_grabTarget;
    qlr::Physics6DofSpringJoint m_joint;
};

} // namespace game
