// A part an entity carries as equipment: a gun, a launcher, a shield
// generator, a hook or a capsule. The item knows its Item row (what it is)
// and MountPoint row (where and how it is mounted), the side and the entity
// that hold it, an optional mount entity turned with it, and the noise the
// AI hears where its shots strike. It declares the operations through which
// its holder drives any item (simulate, trigger, aim, ammunition, rearm)
// without knowing its class, and answers them with neutral defaults; the
// equipment classes answer them for real.
#pragma once

#include <cstdint>
#include <memory>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Entities/Impacts/ImpactNoiseListener.h"
#include "ZeveDed/Entities/Parts/CPart.h"
#include "math/qlr_vector.h"
#include "world/qlr_entityref.h"

struct CCameraTemplate;
struct CEquipmentTemplate;
struct CItemDataTemplate;
struct CItemTemplate;
struct CMountPointTemplate;
struct CProjectileTemplate;

class AIAttribute;

namespace qlr {
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
} // namespace qlr

namespace game {

class ItemHolder;
class UnitOwner;

class Item : public CPart, public ImpactNoiseListener {
public:
    // The save record's player number for none.
    static constexpr std::uint8_t NO_PLAYER = 0xFF;

    // Entity flag 0x200 cleared, then set up from the source.
    Item(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Item() override;

    // An item that belongs to no world (no world lists it or deletes it:
    // its holder's rack does): what make answers, made with no world
    // current; null, with what was made deleted, when that is no item.
    template <class Make> static Item* MakeOutOfWorld(Make&& make)
    {
        CurrentWorldScope scope(nullptr);
        qlr::BaseWorld::MakeCurrent(nullptr);
        qlr::Instance* made = make();
        auto* item = dynamic_cast<Item*>(made);
        if (!item && made)
            made->Delete();
        return item;
    }

    // ---- what Item overrides
    using CPart::Serialize;
    // The mount entity and holder as references, the MountPoint and Item
    // rows as ids (-1 none), the player's number (0xFF none), then the part
    // record.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // Reads the record whole, the part's and a subclass's tail included,
    // before it takes any of it: a record that cannot be read is logged
    // once and leaves the item as it was.
    void Serialize(qlr::SerializeInputAdapter& in) override;
    // The part's clean-up; then the mount entity is deleted and the noise
    // released.
    void CleanUp() override;
    void InitParentFromSource(const qlr::EntitySource* source) override;
    // The holder, and its side as the item's player.
    void SetOwner(GameEntity* owner) override;
    GameEntity* GetOwnerEntity() override;
    // The player as the scripts know it (its script object) and from it.
    qlr::Instance* GetPlayer() override;
    void SetPlayer(qlr::Instance* player) override;
    // The Item row's sound set, by name, when the part has none yet.
    void LoadSoundSet() override;
    // Nothing for an item (the weapon keeps its own state).
    void SetActive(bool active) override;

    // ---- the operations Item adds, with its neutral answers
    // A new noise for the AI object (none without an AI object, an Item
    // row or a projectile type).
    virtual void CreateAIData(qlr::Instance* aiObject);
    virtual void WriteNetState(qlr::PacketSerializeOutputAdapter& packet);
    virtual void ReadNetState(qlr::PacketSerializeInputAdapter& packet);
    // The argument: the holder is driven by its player.
    virtual void Simulate(bool /*byPlayer*/) {}
    virtual void AnimateBarrels() {}
    virtual void UpdateStreams() {}
    virtual bool IsOperating() { return false; }
    // The Item row of the identifier (null for -1), flag 0x2 cleared, the
    // entity updated. The equipment classes run this first.
    virtual void SetItem(int id, bool fill);
    virtual const CEquipmentTemplate* GetEquipmentTemplate() { return nullptr; }
    virtual void SetTrigger(bool /*fire*/, bool /*byAI*/, bool /*forced*/) {}
    // SetTrigger(false, false, true); the argument is not used.
    virtual void ReleaseTrigger(bool spent);
    virtual int GetAmmo() { return 0; }
    virtual int GetAmmoCapacity() { return 0; }
    virtual int GetLowAmmo() { return 0; }
    virtual float GetAmmoFraction() { return 0.0f; }
    virtual bool IsFireEnabled() { return false; }
    virtual bool IsAutoFireEnabled() { return false; }
    // The target's AI object (null: none) and its position.
    virtual void SetTarget(qlr::Instance* /*target*/, const qlr::Vector3& /*position*/) {}
    virtual void AimAt(const qlr::Vector3& /*position*/, float /*heading*/, float /*dt*/, bool /*relative*/) {}
    virtual void SetAmmo(int /*count*/) {}
    virtual void AddAmmo(int /*count*/) {}
    virtual bool IsGearActive() { return true; }
    virtual void SetAimPoint(const qlr::Vector3& /*position*/, int /*tag*/) {}
    virtual void StopSounds() {}
    virtual GameEntity* GetGearTarget() { return nullptr; }
    virtual void SetDoor(GameEntity* /*door*/) {}
    virtual bool IsAutomatic() { return false; }
    virtual void OnShieldDown() {}
    virtual void OnShieldUp() {}
    virtual void SetAmmoMode(bool /*withBackup*/, bool /*fill*/) {}
    // The Item row's CameraExterior link when exterior, else its Camera
    // link; null without a row.
    virtual const CCameraTemplate* GetCameraTemplate(bool exterior);
    virtual float GetHeat() { return 0.0f; }
    virtual qlr::Vector3 GetAimPoint() { return qlr::Vector3(0.0f, 0.0f, 0.0f); }
    virtual void Reset() {}
    virtual bool IsUsedUp() { return false; }
    virtual bool CanUse() { return true; }
    virtual bool IsDeployed() { return false; }
    virtual bool RequiresCargo() { return false; }
    virtual void PrepareGear() {}
    virtual void SetGearTarget(GameEntity* /*target*/) {}
    // The Item row's Projectile link; null without a row.
    virtual const CProjectileTemplate* GetProjectileTemplate();
    // The id of the Projectile row's Type link; -1 without a projectile.
    virtual int GetProjectileType();
    virtual void Rearm(float /*dt*/) {}
    virtual bool IsAmmoFull() { return true; }
    virtual void ResetRearm() {}
    // The data rows looked up again (the template refresh).
    virtual void RelinkTemplates() {}

    // ---- the item's own operations
    // The mount entity (flag 0x2000 set on it) and the MountPoint row; the
    // holder's equipment code calls it.
    void SetMount(GameEntity* mountEntity, const CMountPointTemplate* mountPoint);
    // The noise gets the position and is published (at most once a
    // second).
    void NotifyImpactNoise(const qlr::Vector3& position) override;
    // The entity's Delete on the game's deferred calls.
    void DeleteLater();
    void SetOwnerPlayer(UnitOwner* player) { m_player = player; }
    UnitOwner* GetOwnerPlayer() const { return m_player; }

    // ---- the Item row
    const CItemTemplate* GetItemTemplate() const { return m_itemTemplate; }
    const CMountPointTemplate* GetMountPoint() const { return m_mountPoint; }
    // Null once the entity is gone.
    GameEntity* GetMountEntity() const;
    GameEntity* GetHolder() const;
    // The holder as the face items ask; null when it is no such entity.
    ItemHolder* GetItemHolder() const;
    AIAttribute* GetNoise() const { return m_noise.get(); }
    // The row's id, 0 without a row.
    int GetTemplateId() const;
    // The row's Order, -1 without a row.
    int GetTemplateIndex() const;
    bool GetTemplateFlag() const;
    bool GetTemplateFlag2() const;
    // The Data link unless it is the dummy row.
    const CItemDataTemplate* GetItemData() const;
    // The seconds of this frame: the world's time slice (the item's, its
    // holder's or the current one); 0 without a world.
    float FrameSeconds() const;
    bool IsTemplateKind1() const;
    bool IsTemplateKind2() const;
    bool IsSort5917() const;
    bool IsSort5918() const;
    // The row's Title; null without a row.
    const char* GetTemplateName() const;
    bool IsTemplate7028() const { return IsTemplate(7028); }
    bool IsTemplate10344() const { return IsTemplate(10344); }
    bool IsTemplateGroupA() const { return IsTemplate(13198) || IsTemplate(10352) || IsTemplate(6427); }
    bool IsTemplateGroupB() const { return IsTemplate(3218) || IsTemplate(3520) || IsTemplate(3521); }
    bool IsTemplateCargoKind() const { return IsTemplate7028() || IsTemplateGroupB(); }
    bool IsTemplate(int id) const { return GetTemplateId() == id; }

protected:
    // The item's fields, read before the part record, are taken with it.
    void TakePartTail() override;

    const CMountPointTemplate* m_mountPoint = nullptr;
    const CItemTemplate* m_itemTemplate = nullptr;
    UnitOwner* m_player = nullptr;
    qlr::EntityRef m_holder;
    qlr::EntityRef m_mountEntity;
    std::unique_ptr<AIAttribute> m_noise;

private:
    // The item's own fields as read, before they are taken.
    struct SavedItem {
        void* mountEntity = nullptr;
        void* holder = nullptr;
        int mountPoint = -1;
        int item = -1;
        std::uint8_t player = NO_PLAYER;
    };
    SavedItem m_saved;
};

} // namespace game
