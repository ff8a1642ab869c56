#include "ZeveDed/Entities/Parts/Hangar.h"

#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/PreloadInfo.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

template <class Row>
bool HangarRowIsReal(const Row* row)
{
    return row && row->ID != -1;
}

// The node of a bone (by name) in the instance's model; -1 without.
int HangarBoneNode(const qlr::MeshObjectAnimatedInstance& instance, const std::string& bone)
{
    const qlr::MeshObject* mesh = instance.GetMeshObject();
    if (!mesh || !qlr::g_pAnimationSystem)
        return -1;
    const qlr::uint index = qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(bone.c_str()));
    if (index == 0xFFFFFFFFu)
        return -1;
    const int node = mesh->GetSkeleton().InternNodeIndex(index);
    return node >= 0 && qlr::uint(node) < instance.GetNumNodes() ? node : -1;
}

void PreloadHangarResource(const char* name)
{
    if (!name || !*name || !qlr::g_pResources)
        return;
    if (qlr::VObjectResource* object = qlr::g_pResources->GetVObject(qlr::CStr(name), 0))
        object->Release();
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and set-up

Hangar::Hangar(const qlr::Class* cls, const qlr::EntitySource* source) : CPart(cls, source)
{
    InitParentFromSource(source);
    SetOwner(this);
}

Hangar::~Hangar() = default;

bool Hangar::InEditMode() const
{
    const qlr::BaseWorld* world = GetWorld();
    return world && world->IsEditMode();
}

void Hangar::InitParentFromSource(const qlr::EntitySource* source)
{
    CPart::InitParentFromSource(source);
    SetFlags(qlr::TFL_ACTIVE);
    if (!source)
        return;
    m_contentId = source->GetIntDef(qlr::CStr("content"), -1);
    const int player = source->GetIntDef(qlr::CStr("player"), -1);
    InteractiveSession* session = InteractiveSession::Get();
    UnitOwner* owner = session && player >= 0 ? session->FindPlayerById(unsigned(player)) : nullptr;
    m_player = owner ? owner->GetOwnerObject() : nullptr;
    if (m_contentId != -1)
        InitFromComponent(m_contentId);
}

void Hangar::InitFromComponent(int contentId)
{
    HangarBaySet* bay = m_content.GetBay();
    if (!InEditMode() && !bay)
        bay = &m_content.MakeBay(*this);
    m_content.SetContentId(contentId);
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    for (const CEntityDoorTemplate* row : Door2::RowsOfContent(contentId)) {
        Door2* door = Door2::MakeForRow(*this, *row, "Hangar");
        if (!door)
            continue;
        if (!row->ParentBone.empty()) {
            if (instance) {
                const int node = HangarBoneNode(*instance, row->ParentBone);
                if (node >= 0)
                    door->SetMatrix(instance->GetNodeTransform(qlr::uint(node)));
            } else {
                const qlr::VObject* model = GetVObject();
                qlr::LogSeamF(0, "!!! Invalid conversion, instance != MeshObjectAnimatedInstanceTypeID, \"%s\"",
                              model && model->GetName().cstr() ? model->GetName().cstr() : "");
            }
        }
        door->SetEntityDoorRow(row);
        if (bay)
            bay->AddDoor(door);
        m_content.AddDoor(door);
    }
    if (bay)
        bay->BuildFromTemplates(contentId);
}

void Hangar::SetOwner(GameEntity* owner)
{
    CPart::SetOwner(owner);
    for (Door2* door : m_content.GetDoors())
        door->SetOwner(owner);
}

void Hangar::SetPlayer(qlr::Instance* player)
{
    m_player = player;
    if (HangarBaySet* bay = m_content.GetBay())
        bay->SetPlayer(player);
}

void Hangar::CleanUp()
{
    m_content.Release();
    CPart::CleanUp();
}

void Hangar::PreloadResources(const qlr::EntitySource* source)
{
    const int contentId = source ? source->GetIntDef(qlr::CStr("content"), -1) : -1;
    for (const CEntityDoorTemplate* row : Door2::RowsOfContent(contentId)) {
        const CDoorsTemplate* doors = row->DoorsRef;
        if (!HangarRowIsReal(doors))
            continue;
        if (HangarRowIsReal(doors->ComponentRef)) {
            if (PreloadComponent* entry = GetSessionTables().FindPreloadInfo(doors->ComponentRef->ID)) {
                entry->Preload();
                entry->PreloadAlt();
            }
        }
        if (HangarRowIsReal(doors->AnimationRef))
            PreloadHangarResource(doors->AnimationRef->Object.c_str());
    }
    CPart::PreloadResources(source);
}

// ---------------------------------------------------------------------------
// The bay set

GameEntity* Hangar::OtherOwner()
{
    GameEntity* owner = GetOwnerEntity();
    return owner && owner != this ? owner : nullptr;
}

void Hangar::OnBayUnitDeployed(GameEntity* unit)
{
    GameEntity* owner = OtherOwner();
    if (!owner)
        return;
    // Never below none: a unit the hangar did not spawn leaves no count.
    if (m_spawnedCount > 0)
        --m_spawnedCount;
    if (owner->IsInteractiveEntity())
        owner->OnBayUnitDeployed(unit);
}

void Hangar::OnBayUnitDocked(GameEntity* unit)
{
    GameEntity* owner = OtherOwner();
    if (owner && owner->IsInteractiveEntity())
        owner->OnBayUnitDocked(unit);
}

qlr::Vector3 Hangar::GetBayLaunchPoint(int slot, bool raised)
{
    HangarBaySet* bay = m_content.GetBay();
    if (!bay || !bay->IsBayEnabled(slot))
        return GetOrigin() + qlr::Vector3(0.0f, 0.0f, ClosedSlotRaise);
    return bay->GetLaunchPoint(slot, raised);
}

qlr::Vector3 Hangar::GetBayApproachPoint(int slot)
{
    HangarBaySet* bay = m_content.GetBay();
    if (!bay || !bay->IsBayEnabled(slot))
        return GetOrigin() + qlr::Vector3(0.0f, 0.0f, ClosedSlotRaise);
    return bay->GetApproachPoint(slot);
}

void Hangar::SpawnUnit(int slot)
{
    HangarBaySet* bay = m_content.GetBay();
    if (!bay || !bay->IsBayEnabled(slot) || bay->IsDeploying(slot))
        return;
    if (bay->SpawnInto(slot, *this, m_player))
        ++m_spawnedCount;
}

void Hangar::UpdateBays(float dt)
{
    HangarBaySet* bay = m_content.GetBay();
    if (!bay)
        return;
    // The doors of the set move with the hangar's step.
    bay->AdvanceDoors(dt);
    if (bay->IsReadyToProduce(0) && m_spawnedCount == 0)
        SpawnUnit(0);
    bay->Update(bay->GetDoorHeading(0), dt);
}

void Hangar::AddDoor(Door2* door)
{
    GetOrMakeBays().AddDoor(door);
}

void Hangar::BuildBays(int contentId)
{
    m_content.SetContentId(contentId);
    GetOrMakeBays().BuildFromTemplates(contentId);
}

void Hangar::WriteBays(qlr::SerializeOutputAdapter& out) const
{
    const HangarBaySet* bay = m_content.GetBay();
    out.WriteBool(bay != nullptr);
    if (bay)
        bay->Write(out);
}

bool Hangar::ReadBays(qlr::SerializeInputAdapter& in)
{
    const bool present = in.ReadBool();
    if (in.HasReadError())
        return false;
    if (!present)
        return true;
    return GetOrMakeBays().Read(in);
}

// ---------------------------------------------------------------------------
// The natives

void Hangar::Deploy(int slot, int value)
{
    if (HangarBaySet* bay = m_content.GetBay())
        bay->RequestDeploy(slot, value);
}

void Hangar::Dock(int slot, GameEntity* unit)
{
    HangarBaySet* bay = m_content.GetBay();
    if (!bay)
        return;
    bay->AnnounceDock(slot);
    // The unit docks with the owner: the owner is what it uses.
    GameEntity* owner = OtherOwner();
    if (unit && owner && owner->IsInteractiveEntity())
        owner->Use(unit, false);
}

bool Hangar::IsEnabled(int slot)
{
    HangarBaySet* bay = m_content.GetBay();
    return bay && bay->IsBayEnabled(slot);
}

bool Hangar::IsWorking()
{
    HangarBaySet* bay = m_content.GetBay();
    return bay && bay->IsWorking();
}

// ---------------------------------------------------------------------------
// The save record

void Hangar::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteUInt32(static_cast<std::uint32_t>(m_contentId));
    out.WriteUInt32(static_cast<std::uint32_t>(m_spawnedCount));
    InteractiveSession* session = InteractiveSession::Get();
    UnitOwner* owner = session && m_player ? session->FindPlayerByObject(m_player) : nullptr;
    const unsigned id = owner ? owner->GetOwnerId() : NoPlayer;
    out.WriteUInt8(static_cast<std::uint8_t>(id < NoPlayer ? id : NoPlayer));
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(GetOwnerEntity()));
    CPart::Serialize(out);
    m_content.Write(out);
}

void Hangar::Serialize(qlr::SerializeInputAdapter& in)
{
    m_saved = SavedHangar();
    m_saved.contentId = static_cast<int>(in.ReadUInt32());
    m_saved.spawnedCount = static_cast<int>(in.ReadUInt32());
    m_saved.player = in.ReadUInt8();
    in.ReadReference(qlr::Entity::INSTANCE_TAG);
    if (in.HasReadError() || m_saved.spawnedCount < 0) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Hangar record of %s cannot be read; the hangar keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "");
        return;
    }
    // The owner comes back with the part record; the content follows it.
    CPart::Serialize(in);
    m_saved = SavedHangar();
}

bool Hangar::ReadPartTail(qlr::SerializeInputAdapter& in)
{
    return HangarContent::Read(in, *this, m_saved.content);
}

void Hangar::TakePartTail()
{
    m_contentId = m_saved.contentId;
    m_spawnedCount = m_saved.spawnedCount;
    InteractiveSession* session = InteractiveSession::Get();
    UnitOwner* owner = session && m_saved.player != NoPlayer ? session->FindPlayerById(m_saved.player) : nullptr;
    m_player = owner ? owner->GetOwnerObject() : nullptr;
    m_content.Take(std::move(m_saved.content));
    if (HangarBaySet* bay = m_content.GetBay())
        bay->SetPlayer(m_player);
}

} // namespace game
