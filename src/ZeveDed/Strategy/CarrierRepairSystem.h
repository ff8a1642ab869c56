// The repair system of a carrier record, over the record's carrier entity:
// the entity is its script instance and keeps the health the zones share,
// its player's side and carrier storage decide the zones' columns and pay
// the repairs in fuel, its zones by index are the zones of the carrier's
// zone kinds (index 9 the repair system's own), its announcements go to
// the radio, and a destroyed zone sends out the docked defence drones.
// While the record has no entity (on the strategic map alone) it keeps its
// zones and answers a full carrier.
//
// The zones are those of the carrier template's RepairZone rows, with the
// hit zones of its HitZone rows (each with the carrier's damage particle of
// that hit zone, when the carrier is there), made when it is made for a
// record; a save brings its own.
#pragma once

#include "ZeveDed/Strategy/RepairOwner.h"
#include "ZeveDed/Strategy/RepairSystem.h"

namespace game {
class Carrier;
class CarrierBasic;
} // namespace game

class CarrierRepairSystem : public RepairOwner, public RepairSystem {
public:
    CarrierRepairSystem();
    ~CarrierRepairSystem() override;

    // The zones and hit zones of the template's rows (those it lacks).
    void BuildZones(int templateId);

    void TakeRecord(game::CarrierBasic* record) override { m_record = record; }
    game::CarrierBasic* GetRecord() const { return m_record; }

    // ---- RepairOwner
    qlr::Instance* GetRepairInstance() override;
    bool IsLocalSide() const override;
    float GetCarrierHealth() const override;
    void SetCarrierHealth(float health) override;
    bool PayFuel(float amount) override;
    InteractiveRepairZone* GetLocalRepairZone(int index) override;
    void Announce(int code, const InteractiveRepairZone& zone) override;
    void OnZoneDestroyed(const InteractiveRepairZone& zone) override;
    bool IsClient() const override;
    bool IsLoadingGame() const override;
    // A "Component" entity of the Component row, the carrier's child.
    qlr::Entity* CreateComponent(int componentId) override;
    void DeleteComponent(qlr::Entity* component) override;
    void SetComponentHealth(qlr::Entity* component, float health) override;
    void DropComponent(qlr::Entity* component, const qlr::Vector3& at) override;
    void RestoreComponent(qlr::Entity* component) override;
    // The box of the component's model moved to the component's place in
    // the carrier's frame, its centre moved by the HitZone row's offset; a
    // component without a model (or an empty box) is not measured.
    bool MeasureHitVolume(const RepairHitZone& hitZone, qlr::Vector3& origin, float& radius) override;
    void SetComponentVisible(qlr::Entity* component, bool visible) override;
    // A sphere zone of the carrier's AI object.
    int RegisterHitVolume(const char* name, const qlr::Vector3& origin, float radius) override;
    void ArmHitVolume(int number, bool on) override;
    // The carrier's damage particle of the effect.
    void ShowDamageEffect(game::DamageParticleAnchor& effect, bool fire, bool smoke) override;
    bool GetEffectPosition(const game::DamageParticleAnchor& effect, qlr::Vector3& local) const override;
    qlr::Vector3 ToWorld(const qlr::Vector3& local) const override;
    qlr::Vector3 TurnToCarrier(const qlr::Vector3& offset) const override;
    // A node of the carrier's skeleton of that name.
    bool FindBone(const char* name, qlr::Vector3& world) const override;

private:
    game::Carrier* GetCarrier() const;
    // The point of the entity's frame in the carrier's frame (through its
    // parents up to the carrier, else through the world).
    qlr::Vector3 ToCarrierFrame(const qlr::Entity& entity, const qlr::Vector3& point) const;

    game::CarrierBasic* m_record = nullptr;
};
