#include "ZeveDed/Entities/Items/GearAncestor.h"

#include <algorithm>
#include <iterator>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Projectiles/LaunchRecord.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/PreloadInfo.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animation.h"
#include "resources/qlr_resourcemanager.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

constexpr qlr::uint GEAR_SET_FLAGS = qlr::TFL_VISIBLE | qlr::TFL_SOLID;
constexpr qlr::uint GEAR_CLEARED_FLAG = qlr::TFL_ACTIVE;

template <class T> bool IsRealGearRow(const T* row)
{
    return row && !IsDummyRecord(*row);
}

const CProjectileTemplate* ProjectileRowOf(int id)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CProjectileTemplateList* list = store ? store->GetProjectileList() : nullptr;
    return list ? list->Get(id) : nullptr;
}

const CEquipmentTemplate* EquipmentRowOf(int id)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CEquipmentTemplateList* list = store ? store->GetEquipmentList() : nullptr;
    return list ? list->Get(id) : nullptr;
}

int GearStreamOffset(qlr::SerializeInputAdapter& in)
{
    return in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
}

// The door a saved reference names while it lives; null otherwise.
qlr::Entity* SavedGearEntityOf(void* saved)
{
    auto* instance = static_cast<qlr::Instance*>(saved);
    if (!instance || !qlr::ScriptContext::IsRegisteredInstance(instance))
        return nullptr;
    return dynamic_cast<qlr::Entity*>(instance);
}

} // namespace

GearAncestor::GearAncestor(const qlr::Class* cls, const qlr::EntitySource* source) : Item(cls, source)
{
    SetFlags(GEAR_SET_FLAGS);
    ClearFlags(GEAR_CLEARED_FLAG);
}

GearAncestor::~GearAncestor() = default;

void GearAncestor::InitParentFromSource(const qlr::EntitySource*) {}

void GearAncestor::SetSolid(bool solid)
{
    Item::SetSolid(solid);
    if (GameEntity* mount = GetMountEntity())
        mount->SetSolid(solid);
}

// ---------------------------------------------------------------------------
// The rows

void GearAncestor::SetItem(int id, bool fill)
{
    Item::SetItem(id, fill);
    const CItemTemplate* row = m_itemTemplate;
    if (row && IsRealGearRow(row->EquipmentRef)) {
        m_equipment = row->EquipmentRef;
        LoadSoundSet();
        const GameSession* game = GetGame();
        if (!game || !game->IsLoadingGame())
            m_charges = m_equipment->Count;
        if (IsRealGearRow(m_equipment->ModelRef))
            m_component = m_equipment->ModelRef;
    }
    if (row && IsRealGearRow(row->ProjectileRef)) {
        m_projectileRow = row->ProjectileRef;
        if (!m_component && IsRealGearRow(m_projectileRow->ObjectRef))
            m_component = m_projectileRow->ObjectRef;
    }
    if (m_component && IsVisibleRow())
        ShowComponentModel(m_component->ID, false);
    Update();
}

int GearAncestor::GetAmmoCapacity()
{
    return m_equipment ? m_equipment->Count : 0;
}

bool GearAncestor::IsVisibleRow() const
{
    return m_itemTemplate && m_itemTemplate->Visible;
}

bool GearAncestor::HidesWhenDepleted() const
{
    return m_equipment && m_equipment->HideWhenDepleted;
}

bool GearAncestor::RequiresCargo()
{
    return m_equipment && m_equipment->RequireCargo;
}

bool GearAncestor::IsUsedUp()
{
    return m_charges == 0 && m_itemTemplate && m_itemTemplate->IsDisposable;
}

bool GearAncestor::CanUse()
{
    const CItemSortTemplate* sort = m_itemTemplate ? m_itemTemplate->SortRef : nullptr;
    const int id = sort ? sort->ID : -1;
    if (id == CHARGED_SORT_A || id == CHARGED_SORT_B)
        return m_charges != 0;
    return true;
}

// ---------------------------------------------------------------------------
// Shown and hidden

void GearAncestor::SetEditorFlag(bool show)
{
    bool shown = show && IsVisibleRow();
    if (m_projectileRow && m_charges == 0)
        shown = false;
    GameEntity::SetVisible(shown);
}

// ---------------------------------------------------------------------------
// The door

void GearAncestor::SetDoor(GameEntity* door)
{
    m_door = qlr::EntityRef(door);
}

Door2* GearAncestor::GetDoor() const
{
    return dynamic_cast<Door2*>(m_door.Get());
}

bool GearAncestor::IsOperating()
{
    Door2* door = GetDoor();
    return door && !door->IsOpened() && !door->IsClosed();
}

bool GearAncestor::IsDeployed()
{
    Door2* door = GetDoor();
    return door && !door->IsClosed();
}

// ---------------------------------------------------------------------------
// Use

void GearAncestor::SetTrigger(bool fire, bool, bool)
{
    if (!fire)
        return;
    if (m_charges == 0) {
        if (HidesWhenDepleted())
            SetEditorFlag(false);
        return;
    }
    if (Door2* door = GetDoor()) {
        door->Open();
        if (IsVisibleRow())
            SetEditorFlag(true);
    } else {
        FireGear();
    }
    if (m_charges != UNLIMITED) {
        --m_charges;
        if (m_charges == 0 && HidesWhenDepleted())
            SetEditorFlag(false);
    }
}

void GearAncestor::Simulate(bool)
{
    Door2* door = GetDoor();
    if (!door || !door->IsOpened())
        return;
    door->Close();
    FireGear();
}

void GearAncestor::FireGear()
{
    if (m_soundSet)
        PlaySound("start");
    if (!m_projectileRow)
        return;
    const qlr::Matrix43& frame = IGetMatrix();
    qlr::Vector3 origin = GetOrigin();
    if (const CWeaponBarrelTemplate* barrel = m_projectileRow->BarrelRef; IsRealGearRow(barrel))
        origin = origin + frame.m[0] * barrel->X + frame.m[1] * barrel->Y + frame.m[2] * barrel->Z;
    qlr::Vector3 aim = GetAimPoint();
    if (aim.x == 0.0f && aim.y == 0.0f && aim.z == 0.0f)
        aim = origin + frame.m[0] * FAR_AIM;
    const CProjectileTypeTemplate* type = m_projectileRow->TypeRef;
    const int typeId = type ? type->ID : -1;
    if (typeId == CENTRE_TYPE_A || typeId == CENTRE_TYPE_B) {
        InteractiveSession* session = InteractiveSession::Get();
        GameEntity* centre = session ? session->GetCurrentCommandCenter() : nullptr;
        aim = centre ? centre->GetOrigin() : qlr::Vector3(0.0f, 0.0f, 160.0f);
    }
    GameEntity* holder = GetHolder();
    LaunchRecord launch;
    launch.Origin = origin;
    launch.EndPoint = aim;
    launch.Direction = frame.m[0];
    launch.Extra = holder ? holder->GetVelocity() : qlr::Vector3(0.0f, 0.0f, 0.0f);
    launch.DamageValue = 1.0f;
    GameEntity* owner = holder && holder->IsInteractiveEntity() ? holder : nullptr;
    {
        const GameSession* game = GetGame();
        CurrentWorldScope scope(game ? game->GetGameWorld() : nullptr);
        Projectile::SpawnProjectile(owner, nullptr, nullptr, m_projectileRow->ID, launch);
    }
    if (IsVisibleRow() && m_charges == 0 && HidesWhenDepleted())
        SetEditorFlag(false);
}

// ---------------------------------------------------------------------------
// What the hook and the capsule share

qlr::Animation* GearAncestor::LoadOpeningAnimation() const
{
    const CAnimationTemplate* row = m_equipment ? m_equipment->AnimationRef : nullptr;
    if (!IsRealGearRow(row))
        return nullptr;
    if (PreloadInfo* entry = GetSessionTables().FindAnimationPreload(row->ID))
        if (qlr::Animation* animation = entry->GetAnimation())
            return animation;
    return GameEntity::LoadAnimationNamed(row->Object.c_str());
}

// ---------------------------------------------------------------------------
// The save record

void GearAncestor::Serialize(qlr::SerializeOutputAdapter& out)
{
    Item::Serialize(out);
    out.WriteUInt32(static_cast<std::uint32_t>(m_projectileRow ? m_projectileRow->ID : -1));
    out.WriteUInt32(static_cast<std::uint32_t>(m_equipment ? m_equipment->ID : -1));
    out.WriteReference(qlr::Entity::INSTANCE_TAG, m_door.Get());
    out.WriteUInt32(static_cast<std::uint32_t>(m_charges));
}

bool GearAncestor::ReadPartTail(qlr::SerializeInputAdapter& in)
{
    const int start = GearStreamOffset(in);
    SavedGear saved;
    saved.projectile = static_cast<int>(in.ReadUInt32());
    saved.equipment = static_cast<int>(in.ReadUInt32());
    saved.door = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    saved.charges = static_cast<int>(in.ReadUInt32());
    if (in.HasReadError()) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Gear record of %s at offset %d cannot be read; the gear keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return false;
    }
    m_savedGear = saved;
    return true;
}

void GearAncestor::TakePartTail()
{
    Item::TakePartTail();
    const SavedGear& saved = m_savedGear;
    m_projectileRow = saved.projectile == -1 ? nullptr : ProjectileRowOf(saved.projectile);
    m_equipment = saved.equipment == -1 ? nullptr : EquipmentRowOf(saved.equipment);
    m_door = qlr::EntityRef(dynamic_cast<Door2*>(SavedGearEntityOf(saved.door)));
    m_charges = saved.charges;
    LoadSoundSet();
    if (m_projectileRow && m_charges == 0)
        SetEditorFlag(false);
}

} // namespace game
