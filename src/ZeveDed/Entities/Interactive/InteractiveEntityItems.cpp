// The interactive entity's items, crew, stance and behaviour, and the parts
// of its entity world.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "ZeveDed/Entities/Interactive/AttachedParts.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/Gear.h"
#include "ZeveDed/Entities/Items/Shield.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/Items/RizirHook.h"
#include "ZeveDed/Entities/Items/RoriduCapsule.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateLists.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_meshobject.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_worldvisual.h"

namespace game {

namespace {

const CItemTemplate* ItemTemplate(int id)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CItemTemplateList* items = store ? store->GetItemList() : nullptr;
    const CItemTemplate* item = items ? items->GetById(id) : nullptr;
    return item && item->ID == id && id >= 0 ? item : nullptr;
}

const char* ItemClassOf(const CItemTemplate& item)
{
    if (item.Weapon > 0 && item.WeaponRef)
        return "Weapon";
    if (item.Equip == EquipmentRack::HookRecord)
        return "RizirHook";
    if (item.Equip == EquipmentRack::CapsuleRecord)
        return "RoriduCapsule";
    if (item.EquipmentRef && item.EquipmentRef->Shield)
        return "Shield";
    return "Gear";
}

// An item of the class made by the scripts' class of that name, out of
// every world (no world lists it or deletes it: its holder's rack does);
// null when the scripts do not know that class. Without scripts (a
// headless run) the item is made in code: a weapon, a shield, a gear, a
// hook or a capsule.
Item* MakeItemOfClass(const char* className)
{
    qlr::ScriptModule* module = qlr::g_pScript;
    return Item::MakeOutOfWorld([&]() -> qlr::Instance* {
        if (module)
            return module->New(className, true, nullptr);
        if (!std::strcmp(className, "Weapon"))
            return new Weapon(nullptr, nullptr);
        if (!std::strcmp(className, "Shield"))
            return new Shield(nullptr, nullptr);
        if (!std::strcmp(className, "Gear"))
            return new Gear(nullptr, nullptr);
        if (!std::strcmp(className, "RizirHook"))
            return new RizirHook(nullptr, nullptr);
        if (!std::strcmp(className, "RoriduCapsule"))
            return new RoriduCapsule(nullptr, nullptr);
        return nullptr;
    });
}

// A weapon or a shield stands on its holder at its mount, a child of the
// holder so that it follows it: at the mount's bone when the holder's model
// has that bone, else at the mount point's offset (metres, 32 units each) in
// the holder's frame.
void PlaceOnMount(InteractiveEntity& holder, Item& item, const CMountPointTemplate* mount)
{
    if (!mount || (!dynamic_cast<Weapon*>(&item) && !dynamic_cast<Shield*>(&item)))
        return;
    constexpr float UnitsPerMetre = 32.0f;
    const qlr::uint pivot = mount->Bone >= 0 ? qlr::uint(mount->Bone) : qlr::uint(-1);
    qlr::Matrix43 bone;
    const qlr::VObject* model = holder.GetInstance() ? holder.GetVObject() : nullptr;
    const bool atBone =
        mount->Bone >= 0 && model && qlr::WorldVisual::Of(model)->MultiplyPivot(&holder, pivot, bone);
    if (!holder.AddChild(&item, pivot))
        return;
    qlr::Matrix43 local(true);
    if (!atBone)
        local.m[3] = qlr::Vector3(mount->X, mount->Y, mount->Z) * UnitsPerMetre;
    item.SetMatrix(local);
    // The hierarchy is brought up to date from the holder at its next update
    // (Equip runs one), whether or not the holder moved.
    item.DirtyFlags(0);
}

bool SameNoCase(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A call posted on the game's deferred-call queue: equipment changes from
// scripts run outside the script call.
class EquipmentCall : public qlr::ActionBase {
public:
    EquipmentCall(InteractiveEntity* entity, int templateId, bool add)
        : m_entity(entity), m_templateId(templateId), m_add(add)
    {
    }
    void Call() override
    {
        if (m_add)
            m_entity->AddEquipmentByTemplate(m_templateId, false);
        else
            m_entity->Unequip(m_templateId, false);
    }

private:
    InteractiveEntity* m_entity;
    int m_templateId;
    bool m_add;
};

// Accepts the definitions that inherit from SoundAncestor or from
// NonInteractiveEntity.
class PartFilter : public qlr::EntityDataFilter {
public:
    explicit PartFilter(const qlr::EntityManager* manager)
        : m_sound(manager->GetEntityDef(qlr::CStr("SoundAncestor"))),
          m_plain(manager->GetEntityDef(qlr::CStr("NonInteractiveEntity")))
    {
    }
    bool Accept(const qlr::EntityDef* def) const override
    {
        return def && ((m_sound && def->IsInheritedFrom(m_sound)) || (m_plain && def->IsInheritedFrom(m_plain)));
    }

private:
    const qlr::EntityDef* m_sound;
    const qlr::EntityDef* m_plain;
};

} // namespace

// ---------------------------------------------------------------------------
// Equip and unequip

bool InteractiveEntity::RemappedSkinOf(const qlr::Entity* entity, qlr::VObjectSkinDef& skin) const
{
    if (!entity || m_matRemap.empty())
        return false;
    const auto* mesh = dynamic_cast<const qlr::MeshObject*>(entity->GetVObject());
    const qlr::VObjectSkinDef* original = mesh ? mesh->GetDefaultSkin() : nullptr;
    if (!original)
        return false;
    skin = *original;
    return mesh->ApplyRemaps(qlr::CStr(m_matRemap.c_str()), skin) != 0;
}

bool InteractiveEntity::ApplyMaterialRemapTo(qlr::Entity* entity) const
{
    qlr::VObjectInstance* instance = entity ? entity->GetInstance() : nullptr;
    qlr::VObjectSkinDef skin;
    if (!instance || !RemappedSkinOf(entity, skin))
        return false;
    return instance->SetSkin(skin) >= 0;
}

bool InteractiveEntity::ApplyMaterialRemap(int from, int to)
{
    m_traits &= ~RemapPending;
    if (from == to || ((m_traits & Wreck) && !IsCharacter()))
        return false;
    return ApplyMaterialRemapTo(this);
}

Item* InteractiveEntity::Equip(int slot, int templateId, bool quiet)
{
    const CItemTemplate* item = ItemTemplate(templateId);
    if (!item)
        return nullptr;
    if (item->Category == EquipmentRack::ArmourType) {
        SetArmour(templateId);
        return nullptr;
    }
    if (!m_descriptor)
        ResolveDescriptor();
    const std::size_t slots = m_descriptor ? m_descriptor->GetSlots().size() : 0;
    if (!m_rack)
        m_rack = std::make_unique<EquipmentRack>(this, slots);
    if (slot < 0 || std::size_t(slot) >= slots || m_rack->GetSlot(std::size_t(slot))) {
        if (m_rack->GetItems().empty())
            m_rack.reset();
        return nullptr;
    }
    const EntityTemplateDescriptor::Slot& mount = m_descriptor->GetSlots()[std::size_t(slot)];
    Item* made = MakeItemOfClass(ItemClassOf(*item));
    if (!made) {
        qlr::LogSeamF(3, "!!! %s cannot equip item %d: the scripts make no %s", GetSourceName().cstr(), templateId,
                      ItemClassOf(*item));
        if (m_rack->GetItems().empty())
            m_rack.reset();
        return nullptr;
    }
    // The mount first: the weapon's range is the mount's share of its own.
    made->SetMount(nullptr, mount.mount);
    made->SetItem(templateId, true);
    made->SetOwner(this);
    PlaceOnMount(*this, *made, mount.mount);
    if (m_ai)
        made->CreateAIData(m_ai.get());
    m_rack->RackAdd(slot, made, PermitsSelection(), quiet);
    Update();
    if (item->Equip == EquipmentRack::SwitchRecord && !IsSaveLoading())
        EnableRackItems(true, quiet);
    if (EquipmentRack::IsActive(made) && EquipmentRack::IsHealer(made))
        EnableBehavior("Healer");
    return made;
}

Item* InteractiveEntity::Unequip(int templateId, bool notify)
{
    if (templateId != -1) {
        const CItemTemplate* item = ItemTemplate(templateId);
        if (item && item->Category == EquipmentRack::ArmourType) {
            const CItemTemplate* armour = m_descriptor ? m_descriptor->GetDefaultArmour() : nullptr;
            SetArmour(armour ? armour->ID : 0);
            return nullptr;
        }
        if (item && item->Equip == EquipmentRack::SwitchRecord) {
            EnableRackItems(false, notify);
        }
    }
    if (!m_rack)
        return nullptr;
    Item* held = m_rack->Find(templateId);
    const bool healer = held && EquipmentRack::IsActive(held) && EquipmentRack::IsHealer(held);
    Item* removed = m_rack->RackRemove(templateId);
    if (removed && healer && m_ai && SameNoCase(m_ai->m_behaviour, "Healer"))
        ClearBehavior();
    if (m_rack->GetItems().empty())
        m_rack.reset();
    return removed;
}

void InteractiveEntity::AddEquipmentByTemplate(int templateId, bool quiet)
{
    if (!m_descriptor)
        ResolveDescriptor();
    const CItemTemplate* item = ItemTemplate(templateId);
    if (!m_descriptor || !item)
        return;
    bool equipped = false;
    const auto& slots = m_descriptor->GetSlots();
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const EntityTemplateDescriptor::Slot& slot = slots[s];
        if (std::find(slot.allowedItems.begin(), slot.allowedItems.end(), templateId) == slot.allowedItems.end())
            continue;
        if (slot.side != 0 && slot.side != GetSide())
            continue;
        if (Item* occupant = m_rack ? m_rack->GetSlot(s) : nullptr) {
            if (EquipmentRack::TypeOf(occupant) == EquipmentRack::GenericType || IsCarrier())
                Unequip(occupant->GetTemplateId(), false);
            else
                continue;
        }
        if (item->Category == EquipmentRack::GenericType && m_rack) {
            std::vector<int> generic;
            for (const Item* held : m_rack->GetItems())
                if (EquipmentRack::TypeOf(held) == EquipmentRack::GenericType)
                    generic.push_back(held->GetTemplateId());
            for (int id : generic)
                Unequip(id, false);
        }
        Item* made = Equip(int(s), templateId, quiet);
        if (!made)
            continue;
        // An item taken from its template comes with a full magazine.
        made->SetAmmoMode(false, true);
        equipped = true;
        if (!IsAlive())
            EquipmentRack::SetActive(made, true);
        else if (!IsComplexlyDisabled() && !(m_traits & Disabled))
            EnableItems();
    }
    if (equipped)
        MoveInRegistry(0);
}

bool InteractiveEntity::CanMountItem(int templateId)
{
    if (!m_descriptor)
        ResolveDescriptor();
    if (!m_descriptor || !ItemTemplate(templateId))
        return false;
    for (const EntityTemplateDescriptor::Slot& slot : m_descriptor->GetSlots())
        if ((slot.side == 0 || slot.side == GetSide()) &&
            std::find(slot.allowedItems.begin(), slot.allowedItems.end(), templateId) != slot.allowedItems.end())
            return true;
    return false;
}

Item* InteractiveEntity::MountItemAt(int mountPointId, int templateId, bool quiet)
{
    if (!m_descriptor)
        ResolveDescriptor();
    const auto* slots = m_descriptor ? &m_descriptor->GetSlots() : nullptr;
    for (std::size_t s = 0; slots && s < slots->size(); ++s)
        if ((*slots)[s].mount && (*slots)[s].mount->ID == mountPointId)
            return Equip(int(s), templateId, quiet);
    return nullptr;
}

void InteractiveEntity::DropEquipment(bool rearm)
{
    if (rearm && m_descriptor && m_descriptor->GetDefaultArmour())
        SetArmour(m_descriptor->GetDefaultArmour()->ID);
    m_rack.reset();
}

void InteractiveEntity::EnableRackItems(bool on, bool quiet)
{
    if (m_rack)
        m_rack->EnableAll(on, quiet);
}

void InteractiveEntity::EnableItems()
{
    const GameSession* game = GetGame();
    if ((game && game->IsClient()) || !m_rack)
        return;
    for (Item* item : m_rack->GetItems()) {
        EquipmentRack::SetActive(item, true);
        if (m_ai)
            item->CreateAIData(m_ai.get());
    }
}

void InteractiveEntity::RemoveSpentItems()
{
    if (!m_rack)
        return;
    const std::size_t passes = m_rack->GetItems().size();
    for (std::size_t pass = 0; pass < passes && m_rack; ++pass) {
        for (Item* item : m_rack->GetItems())
            if (EquipmentRack::IsSpent(item)) {
                m_rack->RackRemove(item->GetTemplateId());
                break;
            }
    }
}

// ---------------------------------------------------------------------------
// Weapon selection and the trigger

void InteractiveEntity::NextWeapon()
{
    StepWeapon(true);
}

void InteractiveEntity::PreviousWeapon()
{
    StepWeapon(false);
}

// The next or previous rack item becomes the current weapon: the old one's
// trigger is let go, the local player's unit raises its event, the server
// tells the clients the new index, and a change clicks.
void InteractiveEntity::StepWeapon(bool forward)
{
    if (WeaponsLocked() || !PermitsWeapons() || !m_rack)
        return;
    Item* before = m_rack->m_current;
    if (before)
        before->SetTrigger(false, false, false);
    if (forward)
        m_rack->NextItem();
    else
        m_rack->PreviousItem();
    const char* event = forward ? "unit_nextw" : "unit_prevw";
    InteractiveSession* session = InteractiveSession::Get();
    if (session && session->GetLocalCurrentUnit() == this) {
        if (GameSession* game = GetGame())
            game->OnGameEvent(event);
        session->RaiseCarrierUnitEvent(this, event);
    }
    if (IsOnServer()) {
        NetMessage message;
        message.id = MsgSelectItem;
        message.index = static_cast<std::uint8_t>(std::max(0, m_rack->IndexOf(m_rack->m_current)));
        QueueNetMessage(message);
    }
    if (m_rack->m_current != before && session)
        session->PlayGameSoundAt(this, "click");
}

void InteractiveEntity::SelectItem(int index)
{
    if (InteractiveSession* session = InteractiveSession::Get())
        session->PlayGameSoundAt(this, "click");
    if (m_rack && index >= 0)
        m_rack->SelectByIndex(std::size_t(index));
}

void InteractiveEntity::SetFireTrigger(float value, bool forced)
{
    if (InStorage() && !PermitsWeapons())
        return;
    InteractiveSession* session = InteractiveSession::Get();
    if (WeaponsLocked() && !forced && !(session && session->GetLocalCurrentUnit() == this && !InStorage()))
        return;
    if (!m_rack || value == m_rack->m_trigger)
        return;
    if (IsOnServer()) {
        NetMessage message;
        message.id = MsgFireTrigger;
        message.value = value;
        QueueNetMessage(message);
    }
    m_rack->SetTrigger(value);
}

// ---------------------------------------------------------------------------
// Item, crew, stance and behaviour natives

bool InteractiveEntity::HasEquip(int templateId) const
{
    return m_rack && m_rack->Find(templateId);
}

Item* InteractiveEntity::GetCurrentItem() const
{
    return m_rack ? m_rack->m_current : nullptr;
}

int InteractiveEntity::GetAmmo() const
{
    Item* current = GetCurrentItem();
    return current ? current->GetAmmo() : 0;
}

void InteractiveEntity::AddAmmo(int count)
{
    if (Item* current = GetCurrentItem())
        current->AddAmmo(count);
}

void InteractiveEntity::UseItem(int templateId)
{
    if (Item* item = m_rack ? m_rack->Find(templateId) : nullptr)
        item->SetTrigger(true, false, true);
}

float InteractiveEntity::GetSkill() const
{
    const UnitOwner* owner = m_owner ? m_owner->GetPlayer() : nullptr;
    return m_skill * (owner ? owner->GetSkillFactor() : 1.0f);
}

bool InteractiveEntity::IsDrivenByAI()
{
    return m_ai && m_ai->IsEnabled();
}

void InteractiveEntity::SetStance(int stance)
{
    if (m_ai)
        m_ai->m_stance = stance;
}

int InteractiveEntity::GetStance() const
{
    return m_ai ? m_ai->m_stance : 1;
}

void InteractiveEntity::EnableBehavior(const char* name)
{
    if (!m_ai)
        return;
    m_ai->m_behaviour = name ? name : "";
    // The AI object takes up the AI's behaviour of the name (the AI
    // scripts' behaviours are registered as the AI script is set up); a
    // name the AI holds none of sets none.
    if (Object* object = m_ai->GetAgentObject())
        object->SetBehavior(m_ai->m_behaviour.empty() ? nullptr
                                                      : tideai::AIManager::FindBehavior(m_ai->m_behaviour.c_str()));
}

void InteractiveEntity::ClearBehavior()
{
    if (!m_ai)
        return;
    m_ai->m_behaviour.clear();
    if (Object* object = m_ai->GetAgentObject())
        object->SetBehavior(nullptr);
}

bool InteractiveEntity::IsHealer() const
{
    return m_ai && SameNoCase(m_ai->m_behaviour, "Healer");
}

void InteractiveEntity::EquipStyle(int styleId)
{
    if (m_owner)
        m_owner->SetStyleId(styleId);
    ResolveDescriptor();
    if (!IsSaveLoading())
        SetEntityStyle(styleId);
}

void InteractiveEntity::ChangeEntityStyle()
{
    OnDelete();
    InitFromSource(nullptr);
}

void InteractiveEntity::PostEquipmentChange(int templateId, bool add)
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        qlr::LogSeamF(3, "!!! Equipment change of %s: no game runs deferred calls", GetSourceName().cstr());
        return;
    }
    queue->AddCall(new EquipmentCall(this, templateId, add), this, false);
}

// ---------------------------------------------------------------------------
// The entity world's parts

bool InteractiveEntity::LoadEntityWorld(const char* file, bool keepPositions)
{
    // While a save loads, only the parts its record named (and did not
    // hold) are made again, into the list the record left.
    const bool loading = IsSaveLoading();
    if (loading && !(m_parts && m_parts->HasPartsToRemake()))
        return false;
    if (!loading)
        DetachParts(2);
    qlr::EntityManager* manager = qlr::g_pEntityManager;
    if (!manager || !file || !*file)
        return false;
    PartFilter filter(manager);
    qlr::EntityData* data = manager->LoadEntityData(qlr::CStr(file), qlr::EntityManager::MODE_RUNTIME, &filter);
    if (!data)
        return false;
    if (!m_parts)
        m_parts = std::make_unique<AttachedParts>();
    GameSession* game = GetGame();
    const bool keptIds = SetKeepSourceIDs(false);
    if (game)
        game->m_creatingSubEntities = true;
    const bool edit = GetWorld() && GetWorld()->IsEditMode();
    for (qlr::uint i = 0; i < data->GetNumEntities(); ++i) {
        const qlr::EntitySource* source = data->GetEntity(i);
        const qlr::EntityDef* def = source ? source->GetDefinition() : nullptr;
        if (!def)
            continue;
        const qlr::CStr cls = def->GetClass();
        if (!std::strcmp(cls.cstr(), "SuperEntity") || !std::strcmp(cls.cstr(), "WorldLight"))
            continue;
        if (!keepPositions &&
            (std::strcmp(cls.cstr(), "Component") || !(source->GetIntDef(qlr::CStr("flags"), 0) & 0x8000)))
            continue;
        if (*source->GetName().cstr())
            continue;
        if (loading && !m_parts->IsToRemake(i))
            continue;
        auto* part = dynamic_cast<GameEntity*>(manager->CreateEntity(GetWorld(), source, qlr::CStr()));
        if (!part)
            continue;
        if (!keepPositions)
            part->SetOrigin(part->GetOrigin() + qlr::Vector3(0.0f, 0.0f, GetHeight() - GetOrigin().z));
        AddChild(part, 0);
        (void)edit;
        m_parts->PartsAdd(this, part, i, false);
    }
    if (game)
        game->m_creatingSubEntities = false;
    if (loading)
        m_parts->EndRemake();
    if (!keepPositions)
        DetachParts(0);
    SetKeepSourceIDs(keptIds);
    data->Release();
    return true;
}

bool InteractiveEntity::AddPart(GameEntity* part, unsigned index)
{
    if (!part)
        return false;
    if (!m_parts)
        m_parts = std::make_unique<AttachedParts>();
    return m_parts->PartsAdd(this, part, index, true);
}

void InteractiveEntity::DetachParts(unsigned flags)
{
    if (m_parts) {
        m_parts->PartsDetach(this, (flags & 1) != 0, (flags & 4) != 0, (flags & 2) != 0);
        if (flags & 2)
            m_parts.reset();
    }
    OnPartsChanged();
}

} // namespace game
