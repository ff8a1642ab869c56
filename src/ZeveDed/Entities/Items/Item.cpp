#include "ZeveDed/Entities/Items/Item.h"

#include "AILib/AIAttribute.h"
#include "AILib/AIRecords.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/ItemHolder.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameSession.h"
#include "common/qlr_stream.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

// The entity flags the item sets and clears.
constexpr qlr::uint ITEM_CLEARED_FLAG = 0x200;
constexpr qlr::uint ITEM_SET_UP_FLAG = 0x2;
constexpr qlr::uint MOUNT_FLAG = 0x2000;

template <class T> bool IsRealItemRow(const T* row)
{
    return row && !IsDummyRecord(*row);
}

const CItemTemplate* ItemRowOf(int id)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CItemTemplateList* list = store ? store->GetItemList() : nullptr;
    return list ? list->Get(id) : nullptr;
}

const CMountPointTemplate* MountPointRowOf(int id)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CMountPointTemplateList* list = store ? store->GetMountPointList() : nullptr;
    return list ? list->Get(id) : nullptr;
}

GameEntity* ItemEntityOf(qlr::Entity* entity)
{
    return dynamic_cast<GameEntity*>(entity);
}

// The entity a saved reference names while it lives; null otherwise.
qlr::Entity* SavedItemEntityOf(void* saved)
{
    auto* instance = static_cast<qlr::Instance*>(saved);
    if (!instance || !qlr::ScriptContext::IsRegisteredInstance(instance))
        return nullptr;
    return dynamic_cast<qlr::Entity*>(instance);
}

int ItemStreamOffset(qlr::SerializeInputAdapter& in)
{
    return in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
}

// The entity's Delete, run later.
class ItemDeleteCall : public qlr::ActionBase {
public:
    explicit ItemDeleteCall(Item* item) : m_item(item) {}
    void Call() override
    {
        if (!m_item->IsDeleted())
            m_item->Delete();
    }

private:
    Item* m_item;
};

} // namespace

Item::Item(const qlr::Class* cls, const qlr::EntitySource* source) : CPart(cls, source)
{
    ClearFlags(ITEM_CLEARED_FLAG);
    InitParentFromSource(source);
}

Item::~Item() = default;

void Item::InitParentFromSource(const qlr::EntitySource* source)
{
    InitFromSource(source);
}

// ---------------------------------------------------------------------------
// Holder, player, mount

void Item::SetOwner(GameEntity* owner)
{
    CPart::SetOwner(owner);
    m_holder = qlr::EntityRef(owner);
    m_player = nullptr;
    if (!owner)
        return;
    if (ItemHolder* holder = dynamic_cast<ItemHolder*>(owner)) {
        m_player = holder->GetHolderOwner();
        return;
    }
    InteractiveSession* session = InteractiveSession::Get();
    qlr::Instance* player = owner->GetPlayer();
    m_player = session && player ? session->FindPlayerByObject(player) : nullptr;
}

GameEntity* Item::GetOwnerEntity()
{
    return GetHolder();
}

GameEntity* Item::GetHolder() const
{
    return ItemEntityOf(m_holder.Get());
}

GameEntity* Item::GetMountEntity() const
{
    return ItemEntityOf(m_mountEntity.Get());
}

ItemHolder* Item::GetItemHolder() const
{
    return dynamic_cast<ItemHolder*>(GetHolder());
}

qlr::Instance* Item::GetPlayer()
{
    return m_player ? m_player->GetOwnerObject() : nullptr;
}

void Item::SetPlayer(qlr::Instance* player)
{
    InteractiveSession* session = InteractiveSession::Get();
    m_player = session && player ? session->FindPlayerByObject(player) : nullptr;
}

void Item::SetMount(GameEntity* mountEntity, const CMountPointTemplate* mountPoint)
{
    m_mountEntity = qlr::EntityRef(mountEntity);
    if (mountEntity)
        mountEntity->SetFlags(MOUNT_FLAG);
    m_mountPoint = mountPoint;
}

void Item::SetActive(bool) {}

// ---------------------------------------------------------------------------
// The Item row

void Item::SetItem(int id, bool)
{
    m_itemTemplate = id == -1 ? nullptr : ItemRowOf(id);
    ClearFlags(ITEM_SET_UP_FLAG);
    Update();
}

void Item::LoadSoundSet()
{
    if (m_soundSet || !m_itemTemplate)
        return;
    const CSoundSetTemplate* row = m_itemTemplate->SoundSetRef;
    if (!IsRealItemRow(row))
        return;
    m_soundSet = GameEntity::LoadSoundSet(row->SetName.c_str());
}

const CCameraTemplate* Item::GetCameraTemplate(bool exterior)
{
    if (!m_itemTemplate)
        return nullptr;
    return exterior ? m_itemTemplate->CameraExteriorRef : m_itemTemplate->CameraRef;
}

const CProjectileTemplate* Item::GetProjectileTemplate()
{
    return m_itemTemplate ? m_itemTemplate->ProjectileRef : nullptr;
}

int Item::GetProjectileType()
{
    const CProjectileTemplate* projectile = GetProjectileTemplate();
    if (!projectile)
        return -1;
    return projectile->TypeRef ? projectile->TypeRef->ID : -1;
}

float Item::FrameSeconds() const
{
    const qlr::BaseWorld* world = GetWorld();
    if (!world) {
        const GameEntity* holder = GetHolder();
        world = holder ? holder->GetWorld() : nullptr;
    }
    if (!world)
        world = qlr::BaseWorld::Current();
    return world ? static_cast<float>(world->GetTimeSlice()) : 0.0f;
}

int Item::GetTemplateId() const
{
    return m_itemTemplate ? m_itemTemplate->ID : 0;
}

int Item::GetTemplateIndex() const
{
    return m_itemTemplate ? m_itemTemplate->Order : -1;
}

bool Item::GetTemplateFlag() const
{
    return m_itemTemplate && m_itemTemplate->IsDummy;
}

bool Item::GetTemplateFlag2() const
{
    return m_itemTemplate && m_itemTemplate->EnergyItem;
}

const CItemDataTemplate* Item::GetItemData() const
{
    if (!m_itemTemplate || !IsRealItemRow(m_itemTemplate->DataRef))
        return nullptr;
    return m_itemTemplate->DataRef;
}

bool Item::IsTemplateKind1() const
{
    return m_itemTemplate && m_itemTemplate->EquipRef && m_itemTemplate->EquipRef->ID == 1;
}

bool Item::IsTemplateKind2() const
{
    return m_itemTemplate && m_itemTemplate->EquipRef && m_itemTemplate->EquipRef->ID == 2;
}

bool Item::IsSort5917() const
{
    return m_itemTemplate && m_itemTemplate->SortRef && m_itemTemplate->SortRef->ID == 5917;
}

bool Item::IsSort5918() const
{
    return m_itemTemplate && m_itemTemplate->SortRef && m_itemTemplate->SortRef->ID == 5918;
}

const char* Item::GetTemplateName() const
{
    return m_itemTemplate ? m_itemTemplate->Title.c_str() : nullptr;
}

// ---------------------------------------------------------------------------
// The AI's noise, deferred deletion, clean-up

void Item::CreateAIData(qlr::Instance* aiObject)
{
    m_noise.reset();
    if (!aiObject || !m_itemTemplate)
        return;
    const CProjectileTemplate* projectile = m_itemTemplate->ProjectileRef;
    if (!projectile || projectile->ID < 0)
        return;
    const CProjectileTypeTemplate* type = projectile->TypeRef;
    if (!type || type->ID < 0)
        return;
    AIRecords* records = AIRecords::Get();
    if (!records)
        return;
    m_noise = records->MakeAttribute(aiObject, 0);
    if (m_noise)
        m_noise->SetValue(32.0f * static_cast<float>(type->ImpactNoiseDistance));
}

void Item::NotifyImpactNoise(const qlr::Vector3& position)
{
    if (!m_noise)
        return;
    m_noise->SetPoint(position);
    m_noise->Pulse();
}

void Item::DeleteLater()
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        qlr::LogSeamF(3, "!!! DeleteLater of %s: no game runs deferred calls", GetSourceName().cstr());
        return;
    }
    queue->AddCall(new ItemDeleteCall(this), static_cast<GameEntity*>(this), true);
}

void Item::CleanUp()
{
    CPart::CleanUp();
    if (GameEntity* mount = GetMountEntity()) {
        if (!mount->IsDeleted())
            mount->Delete();
    }
    m_mountEntity = qlr::EntityRef();
    m_noise.reset();
}

void Item::WriteNetState(qlr::PacketSerializeOutputAdapter&) {}

void Item::ReadNetState(qlr::PacketSerializeInputAdapter&) {}

void Item::ReleaseTrigger(bool)
{
    SetTrigger(false, false, true);
}

// ---------------------------------------------------------------------------
// The save record

void Item::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteReference(qlr::Entity::INSTANCE_TAG, m_mountEntity.Get());
    out.WriteReference(qlr::Entity::INSTANCE_TAG, m_holder.Get());
    out.WriteUInt32(static_cast<std::uint32_t>(m_mountPoint ? m_mountPoint->ID : -1));
    out.WriteUInt32(static_cast<std::uint32_t>(m_itemTemplate ? m_itemTemplate->ID : -1));
    out.WriteUInt8(m_player ? static_cast<std::uint8_t>(m_player->GetOwnerId() & 0xFFu) : NO_PLAYER);
    CPart::Serialize(out);
}

void Item::Serialize(qlr::SerializeInputAdapter& in)
{
    const int start = ItemStreamOffset(in);
    SavedItem saved;
    saved.mountEntity = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    saved.holder = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    saved.mountPoint = static_cast<int>(in.ReadUInt32());
    saved.item = static_cast<int>(in.ReadUInt32());
    saved.player = in.ReadUInt8();
    if (in.HasReadError()) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Item record of %s at offset %d cannot be read; the item keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return;
    }
    m_saved = saved;
    // The part's record and a subclass's tail follow; the item's fields are
    // taken with them (TakePartTail), or not at all.
    CPart::Serialize(in);
}

void Item::TakePartTail()
{
    const SavedItem& saved = m_saved;
    qlr::Entity* mount = SavedItemEntityOf(saved.mountEntity);
    m_mountEntity = qlr::EntityRef(mount);
    qlr::Entity* holder = SavedItemEntityOf(saved.holder);
    m_holder = qlr::EntityRef(holder);
    m_mountPoint = saved.mountPoint == -1 ? nullptr : MountPointRowOf(saved.mountPoint);
    m_itemTemplate = saved.item == -1 ? nullptr : ItemRowOf(saved.item);
    m_player = nullptr;
    if (saved.player != NO_PLAYER) {
        InteractiveSession* session = InteractiveSession::Get();
        m_player = session ? session->FindPlayerById(saved.player) : nullptr;
    }
}

} // namespace game
