// The interactive entity's set-up and bookkeeping: construction from the
// entity file and the static data's style and model, the player's storage
// record, the owner and its changes, the registry bookings under an owner,
// visibility, lights and physics, the complex cycle and the AI object, and
// deletion. Everything a player can own derives from this class, and the
// derived classes build on the set-up done here; the owner registry books
// an entity by its serial, never by its address. Aiming, damage, items, use and the script-facing objects are in the
// InteractiveEntity*.cpp files beside it.
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

#include <cfloat>
#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/AIPlanResolver.h"
#include "AILib/CollisionRecord.h"
#include "AILib/PathSteering.h"
#include "AILib/UnitAI/MotionController.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Interactive/AttachedParts.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EntityWorldPreloader.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/Records/StrategyMapObject.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/EntityMarker.h"
#include "ZeveDed/Entities/EntityMarkerMaker.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializereadrun.h"
#include "core/qlr_serializerun.h"
#include "datalib/generated/TemplateRecords.h"
#include "net/qlr_nethost.h"
#include "net/qlr_netserver.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptcontext.h"
#include "sound/qlr_xsoundset.h"
#include "ZeveDed/Entities/OwnerRegistry.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

// "AIOB" in a save's dump.
constexpr qlr::uint AIObjectTag = qlr::MakeTypeCode('B', 'O', 'I', 'A');
// The inner state word of a record an entity makes: bit 2 set, bit 4 clear.
constexpr std::uint32_t RecordMadeSet = 1u << 2;
constexpr std::uint32_t RecordMadeClear = 1u << 4;

// The kind of a unit record from the template list.
int KindOfList(int list)
{
    switch (list) {
    case 1: return EntityBasic::KindRoridu;
    case 2: return EntityBasic::KindRizir;
    case 3: return EntityBasic::KindCarrier;
    case 108: return EntityBasic::KindCharacter;
    case 10931: return EntityBasic::KindBarque;
    default: return 0;
    }
}

InteractiveSession* Session()
{
    return InteractiveSession::Get();
}

} // namespace

InteractiveEntity::InteractiveEntity(const qlr::Class* cls, const qlr::EntitySource* source)
    : GameEntity(cls, source)
{
}

InteractiveEntity::~InteractiveEntity()
{
    ReleaseSoundSet();
    ResetReferences();
    if (m_owner && m_owner->GetEntity() == this)
        m_owner->Unbind();
}

void InteractiveEntity::RecordDefinitionKeys(const qlr::EntityDef* def)
{
    GameEntity::RecordDefinitionKeys(def);
    s_playerKey = KeyOf(def, "player");
    s_styleKey = KeyOf(def, "style");
    s_spawnKey = KeyOf(def, "spawn");
}

bool InteractiveEntity::IsSaveLoading() const
{
    const GameSession* game = GetGame();
    return game && game->IsLoadingGame();
}

// ---------------------------------------------------------------------------
// Construction from the entity file, the record, the style and the model

void InteractiveEntity::InitFromSource(const qlr::EntitySource* source)
{
    GameEntity::InitFromSource(source);
    qlr::BaseWorld* world = GetWorld();
    const bool edit = world && world->IsEditMode();
    InteractiveSession* session = Session();
    int player = 0;
    int styleId = 0;
    if (source) {
        m_skill = ReadFloat(source, qlr::EntityDef::NONE, "Skill", 0.5f);
        player = source->GetIntDef(qlr::CStr("player"), 0);
        styleId = source->GetIntDef(qlr::CStr("style"), 0);
        m_traits |= std::uint32_t(source->GetIntDef(qlr::CStr("spawn"), 0));
        ReadActivation(source);
        m_matRemap = source->GetStringDef(qlr::CStr("MatRemap"), qlr::CStr("")).cstr();
        ReadSpawnLayer(source);
    }
    if (!std::isfinite(m_skill))
        m_skill = 0.5f;
    // The entity file counts players from 0, the game from its neutral side.
    if (!edit && (player < 0 || !session || !session->GetPlayerByNumber(player + 1)))
        player = 0;
    const GameSession* game = GetGame();
    if (session && game && game->GetGameWorld() && !m_owner)
        MakeEntityBasic(player + 1);
    InitStyle(player + 1, styleId, 0);
    if (m_style) {
        ApplyModel(nullptr, 0);
        RegisterWithGame();
    }
    if (m_owner)
        m_owner->SetStyleId(m_style ? m_style->id : -1);
    if (IsOnServer()) {
        if (auto* server = dynamic_cast<qlr::NetServer*>(GetNetServer())) {
            // The class tells a client which copy to make.
            const qlr::Class* cls = GetClass();
            const unsigned short id =
                server->CreateNetObject(this, static_cast<unsigned short>(cls ? cls->GetIndex() : 0));
            m_netObjectId = id == qlr::NetHost::NO_OBJECT ? short(-1) : short(id);
        }
    }
}

EntityBasic* InteractiveEntity::MakeEntityBasic(int playerNumber)
{
    InteractiveSession* session = Session();
    UnitOwner* player = session ? session->GetPlayerByNumber(playerNumber) : nullptr;
    EntityBasic* record = IsCarrier() && player ? player->GetCarrierBasic() : nullptr;
    if (!record) {
        m_ownRecord.emplace(EntityBasic::FreeStanding{});
        record = OwnRecord();
    }
    record->Adopt(this);
    record->BindPlayer(player);
    record->m_stateWord = (record->m_stateWord | RecordMadeSet) & ~RecordMadeClear;
    return record;
}

EntityBasic* InteractiveEntity::MakeDefaultOwner(UnitOwner* player)
{
    if (IsCarrier())
        return TakeCarrierRecord(player);
    if (!m_ownRecord)
        m_ownRecord.emplace(EntityBasic::FreeStanding{});
    m_ownRecord->Adopt(this);
    m_ownRecord->BindPlayer(player);
    return OwnRecord();
}

EntityBasic* InteractiveEntity::TakeCarrierRecord(UnitOwner* player)
{
    EntityBasic* record = player ? player->GetCarrierBasic() : nullptr;
    if (!record) {
        if (!m_ownRecord)
            m_ownRecord.emplace(EntityBasic::FreeStanding{});
        record = OwnRecord();
    }
    record->Adopt(this);
    record->BindPlayer(player);
    return record;
}

void InteractiveEntity::ReleaseOwnRecord()
{
    if (m_owner == OwnRecord())
        m_owner = nullptr;
    m_ownRecord.reset();
}

void InteractiveEntity::ResolveDescriptor()
{
    m_descriptor = GetTemplateDescriptor(GetTemplateListId());
}

const EntityStyleInfo* InteractiveEntity::StyleOrDefault(const EntityTemplateDescriptor* record, int id)
{
    const EntityStyleInfo* style = record && id != 0 ? record->GetStyle(id) : nullptr;
    return style || !record ? style : record->GetDefaultStyle();
}

int InteractiveEntity::SetEntityStyle(int id)
{
    const EntityStyleInfo* style = StyleOrDefault(m_descriptor, id);
    m_style = style;
    return style ? style->id : id;
}

const EntityStyleInfo* InteractiveEntity::SourceStyle(const qlr::EntitySource* source, int templateList)
{
    const int id = source ? source->GetIntDef(qlr::CStr("style"), 0) : 0;
    return StyleOrDefault(GetTemplateDescriptor(templateList), id);
}

void InteractiveEntity::PreloadStyle(const EntityStyleInfo* style, EntityWorldPreloader* worlds)
{
    if (!style || !style->row)
        return;
    if (worlds && !style->row->EntityWorld.empty())
        worlds->PreloadEntityWorld(style->row->EntityWorld.c_str());
    auto preloadModel = [](const CComponentTemplate* model) {
        if (const PreloadComponent* entry = model ? GetSessionTables().FindPreloadInfo(model->ID) : nullptr)
            entry->Preload();
    };
    preloadModel(style->model);
    for (const CEntityEquipmentTemplate* row : style->row->EntityEquipmentByEntityStyle) {
        if (!row)
            continue;
        if (row->MountPointRef)
            preloadModel(row->MountPointRef->MountObjectRef);
        if (row->ItemRef && row->ItemRef->EquipmentRef)
            preloadModel(row->ItemRef->EquipmentRef->ModelRef);
    }
}

void InteractiveEntity::InitStyle(int playerNumber, int styleId, std::uint32_t)
{
    if (m_owner)
        m_owner->SetStyleId(styleId);
    ResolveDescriptor();
    int used = styleId;
    // A restored entity took its style from its saved record before: only a
    // style the type no longer has is missing then (the record's own style
    // id may name none).
    const bool restored = IsSaveLoading();
    if (!restored)
        used = SetEntityStyle(styleId);
    if (m_descriptor && m_descriptor->GetEntityTemplate() &&
        (!m_style || (!restored && styleId != 0 && !m_descriptor->GetStyle(styleId)))) {
        m_style = m_descriptor->GetDefaultStyle();
        used = m_style ? m_style->id : used;
        qlr::LogSeamF(4, "!!! Attempt to create InteractiveEntity with no entity style! Overriding to default.");
    }
    if (m_owner && used != styleId)
        m_owner->SetStyleId(used);

    InteractiveSession* session = Session();
    UnitOwner* owner = session ? session->GetPlayerByNumber(playerNumber) : nullptr;
    UnitOwner* islandOwner = nullptr;
    if (session && !InStorage() && !(m_traits & FixedOwner) && session->GetCurrentIslandOwner(islandOwner))
        owner = session->IsCampaignRunning() ? islandOwner : session->GetControlledOwner();
    if (m_owner)
        m_owner->BindPlayer(owner);

    qlr::BaseWorld* world = GetWorld();
    if (world && world->IsEditMode() && m_owner) {
        if (m_owner == OwnRecord())
            ReleaseOwnRecord();
        m_owner = nullptr;
    }
}

bool InteractiveEntity::ShowPreloadedModel(const CComponentTemplate* row, bool alternative)
{
    InteractiveSession* session = Session();
    qlr::VObject* model = session && row && row->ID != -1 ? session->GetPreloadedModel(row, alternative) : nullptr;
    if (!model)
        return false;
    // The instance keeps a reference of its own.
    SetObject(model, m_matRemap.c_str());
    model->Release();
    return true;
}

void InteractiveEntity::ApplyModel(const CComponentTemplate* model, std::uint32_t flags)
{
    qlr::BaseWorld* world = GetWorld();
    const bool edit = world && world->IsEditMode();
    const bool wreck = (m_traits & Wreck) != 0;
    // A wreck makes no parts, but one read from a save gets back the parts
    // its record named, made in their places as they were while it lived.
    const bool remake = m_parts && m_parts->HasPartsToRemake();
    if (m_style && m_style->row && !m_style->row->EntityWorld.empty() && (!wreck || remake))
        LoadEntityWorld(m_style->row->EntityWorld.c_str(), GetHealth() > 0.0f || edit || (wreck && remake));
    if (m_owner) {
        m_owner->m_entityFlags = flags;
        if (!InStorage())
            SetHighlight(m_style && m_style->controllable);
    }
    if (wreck)
        SetHealth(0.0f);
    // A wreck shows its preload entry's alternative object (not a building,
    // not a character, and not once its intact bit is gone).
    m_alternativeModel = !(IsBuilding() || !wreck || !(m_stateBits & Intact) || IsCharacter());
    ShowPreloadedModel(model ? model : (m_style ? m_style->model : nullptr), m_alternativeModel);
    ReloadStyleSoundSet();
    InteractiveSession* session = Session();
    if (session && session->IsSkyDark())
        SetLights(true);
    Update();
}

void InteractiveEntity::RegisterWithGame()
{
    InteractiveSession* session = Session();
    if (!session)
        return;
    qlr::BaseWorld* world = GetWorld();
    const bool edit = world && world->IsEditMode();
    if ((m_owner && !edit) || session->IsMenuBackground()) {
        session->RegisterEntity(this, 0);
        if (m_owner)
            session->RegisterEntity(this, m_owner->m_entityFlags);
    }
    if (!IsSaveLoading() && GetInstance())
        SetVisualObject(GetVObject());
    if (!IsSaveLoading())
        MoveInRegistry(DefaultRegistryOwner());
}

int InteractiveEntity::RegistryOwnerId()
{
    InteractiveSession* session = Session();
    UnitOwner* owner = m_owner ? m_owner->GetPlayer() : nullptr;
    if ((m_traits & EnemyOwned) && session)
        owner = session->GetEnemyOwner();
    return owner ? int(owner->GetOwnerId()) : 0;
}

void InteractiveEntity::MoveInRegistry(int from)
{
    InteractiveSession* session = Session();
    OwnerRegistry* registry = session ? session->GetOwnerRegistry() : nullptr;
    const int to = RegistryOwnerId();
    if (registry && to > DefaultRegistryOwner())
        registry->Move(GetSerial(), from, to);
}

void InteractiveEntity::InitEntityBasic()
{
    if ((m_traits & Wreck) || !m_owner)
        return;
    m_owner->m_stateWord &= RecordMadeSet;
    m_owner->SetTemplateList(GetTemplateListId());
    // The tank of the type's default style: its BaseFuel for the local
    // player's record, else its PlayerFuel; none without a type or owner.
    // The record keeps no capacity in a save, so a restored record takes
    // it here as well.
    const EntityStyleInfo* fuelStyle = m_descriptor ? m_descriptor->GetDefaultStyle() : nullptr;
    const UnitOwner* fuelOwner = m_owner->GetPlayer();
    m_owner->SetFuelCapacity(!fuelStyle || !fuelOwner ? 0.0f
                             : fuelOwner->IsLocalOwner() ? fuelStyle->baseFuel
                                                         : fuelStyle->playerFuel);
    if (!IsSaveLoading() && !m_owner->IsDestroyed() && m_owner->GetKind() == 0)
        m_owner->SetKind(KindOfList(GetTemplateListId()));
    const unsigned slot = m_owner->GetSlot();
    if (slot == EntityBasic::NoSlot || slot == 0)
        m_owner->Adopt(this);
}

void InteractiveEntity::SetHighlight(bool on)
{
    if (!m_owner)
        return;
    m_owner->SetEntityFlag(EntityBasic::EntityHighlight, on && (s_showAllHighlights || InStorage()));
}

bool InteractiveEntity::IsHighlighted() const
{
    if (!m_owner)
        return false;
    if (!InStorage() && !m_owner->GetPlayer())
        return false;
    return m_owner->HasEntityFlag(EntityBasic::EntityHighlight);
}

void InteractiveEntity::MarkTransferred()
{
    if (!m_owner)
        return;
    m_owner->SetEntityFlag(EntityBasic::EntityTransferred, true);
    if (m_style && m_style->controllable)
        m_owner->SetEntityFlag(EntityBasic::EntityHighlight, false);
}

void InteractiveEntity::ClearTransferred()
{
    if (m_owner) {
        m_owner->SetEntityFlag(EntityBasic::EntityTransferred, false);
        m_owner->SetEntityFlag(EntityBasic::EntityHighlight, true);
    }
    if (qlr::PhysicsController* body = GetPhysics())
        body->SetActive(qlr::AS_ACTIVATE);
    DisableAI();
}

// ---------------------------------------------------------------------------
// Owner

qlr::Instance* InteractiveEntity::GetPlayer()
{
    if (m_owner && m_owner->GetPlayer())
        if (qlr::Instance* object = m_owner->GetPlayer()->GetOwnerObject())
            return object;
    return m_player.Get(Session());
}

void InteractiveEntity::SetPlayer(qlr::Instance* player)
{
    InteractiveSession* session = Session();
    SetOwnerPlayer(session && player ? session->FindPlayerByObject(player) : nullptr, player);
}

void InteractiveEntity::SetOwnerPlayer(UnitOwner* owner, qlr::Instance* player)
{
    InteractiveSession* session = Session();
    if (m_traits & RemapPending) {
        OwnerRegistry* registry = session ? session->GetOwnerRegistry() : nullptr;
        const int from = IsBuilding() ? 0 : RegistryOwnerId();
        UnitOwner* target = (m_traits & EnemyOwned) && session ? session->GetEnemyOwner() : owner;
        const int to = target ? int(target->GetOwnerId()) : 0;
        if (registry)
            registry->Move(GetSerial(), from, to);
        // The entity takes its new owner's look with the booking.
        ApplyMaterialRemap(from, to);
    }
    m_player = PlayerObjectRef(player, session);
    // A script object that names no side leaves the record's side as it is.
    if (m_owner && owner) {
        if (m_owner->GetPlayer() == owner)
            return;
        if (!InStorage())
            m_owner->BindPlayer(owner);
    }
    if (m_ai) {
        m_ai->m_owner = player;
        m_ai->RefreshSide();
    }
    if (m_radarMarker)
        m_radarMarker->OnOwnerChanged();
    if (m_rack)
        for (Item* item : m_rack->GetItems())
            item->SetPlayer(player);
}

void InteractiveEntity::ForcePlayer(qlr::Instance* player)
{
    m_traits |= RemapPending;
    SetPlayer(player);
}

void InteractiveEntity::ChangeOwner(qlr::Instance* player)
{
    if (InStorage() || (m_traits & FixedOwner))
        return;
    SetPlayer(player);
}

void InteractiveEntity::SetFuel(float value)
{
    if (m_owner)
        m_owner->SetFuel(value);
}

float InteractiveEntity::DistanceToOwnerCarrier(const qlr::Vector3& point)
{
    UnitOwner* owner = m_owner ? m_owner->GetPlayer() : nullptr;
    qlr::Entity* carrier = owner ? owner->GetCarrierEntity() : nullptr;
    if (!carrier)
        return FLT_MAX;
    const qlr::Vector3 d = carrier->GetOrigin() - point;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

std::string InteractiveEntity::GetEntityClassName() const
{
    return m_style && m_style->entity ? m_style->entity->Name : std::string();
}

const char* InteractiveEntity::GetTitle() const
{
    return m_style ? m_style->title.c_str() : "";
}

// ---------------------------------------------------------------------------
// Layers, visibility, lights and physics

bool InteractiveEntity::IsSpawnLayerActive()
{
    if (m_traits & HostOnly) {
        InteractiveSession* session = Session();
        return session && session->HasNetworkHost();
    }
    return IsInCurrentSpawnLayer();
}

float InteractiveEntity::GetDSphere()
{
    return 0.0f;
}

GameEntity* InteractiveEntity::GetTopEntity()
{
    GameEntity* at = this;
    // A ring of root links ends where it started.
    for (unsigned guard = 0; guard < 64; ++guard) {
        GameEntity* next = at->GetRootLink();
        if (!next || next == at)
            return at;
        at = next;
    }
    return at;
}

void InteractiveEntity::SetVisible(bool visible)
{
    GameEntity::SetVisible(visible);
    if (m_rack)
        for (Item* item : m_rack->GetItems())
            item->SetVisible(visible);
    if (m_parts)
        for (const AttachedParts::Pair& pair : m_parts->GetPairs())
            pair.part->SetVisible(visible);
}

void InteractiveEntity::SetSolid(bool solid)
{
    GameEntity::SetSolid(solid);
    if (m_rack)
        for (Item* item : m_rack->GetItems())
            item->SetSolid(solid);
}

void InteractiveEntity::SetLights(bool on)
{
    InteractiveSession* session = Session();
    const bool localUnit = session && session->GetLocalCurrentUnit() == this;
    m_lightColor = !on ? 0u : (localUnit && !IsDrone() ? 0xff404040u : 0xffffffffu);
}

void InteractiveEntity::CreatePhysics(int layer)
{
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    qlr::PhysicsController* body = nullptr;
    if (physics) {
        const float weight = m_style ? m_style->weight : 0.0f;
        if (weight != 0.0f) {
            body = physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), weight, qlr::uint(layer));
            if (body)
                body->SetActive(qlr::AS_DEACTIVATE);
        } else {
            body = physics->CreateStaticBody(this, qlr::uint(layer));
        }
    }
    if (!body) {
        const qlr::VObject* visual = GetVObject();
        qlr::LogSeamF(4, "Entity '%s' has no physics geometry for object '%s'", GetSourceName().cstr(),
                      visual ? visual->GetName().cstr() : "");
        return;
    }
    m_physicsLayer = qlr::uint(layer);
}


void InteractiveEntity::DestroyPhysics()
{
    if (!GetPhysics())
        return;
    qlr::BaseWorld* world = GetWorld();
    if (qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr)
        physics->DestroyBody(this);
    else
        SetPhysicsPointer(nullptr);
}

void InteractiveEntity::EnablePhysics(bool on)
{
    if (m_owner)
        m_owner->SetEntityFlag(EntityBasic::EntityPhysics, on);
    GameEntity::EnablePhysics(on);
}

qlr::Vector3 InteractiveEntity::GetVelocity()
{
    qlr::PhysicsController* body = GetPhysics();
    return body ? body->GetVelocity() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------
// The complex cycle and the AI

void InteractiveEntity::EnableComplex()
{
    if (m_ai && !IsSaveLoading())
        return;
    if (m_owner && !m_owner->WantsEntityActive())
        return;
    GameEntity::EnableComplex();
    if (UnitOwner* owner = m_owner ? m_owner->GetPlayer() : nullptr)
        owner->OnUnitActive(this, true);
    if (!GetPhysics() && m_owner && m_owner->HasEntityFlag(EntityBasic::EntityPhysics) && IsAlive())
        CreatePhysics(4);
    SetVisible(true);
    OnUnitEnabled();
}

void InteractiveEntity::OnComplexEnabled()
{
    if (m_owner && !m_owner->GetEntity())
        m_owner->Adopt(this);
    if ((!(m_traits & Wreck) || IsBuilding()) && !(m_traits & (NoAI | NoAI2)) && IsAlive()) {
        CreateAIIfMissing();
        if (!IsSaveLoading() || (m_owner && m_owner->HasEntityFlag(EntityBasic::EntityAIEnabled)))
            EnableAI();
    }
    Update();
    EnableItems();
    m_traits &= ~Disabled;
}

void InteractiveEntity::DisableComplex()
{
    InteractiveSession* session = Session();
    if (!session || !session->IsWorldTearingDown())
        if (UnitOwner* owner = m_owner ? m_owner->GetPlayer() : nullptr)
            owner->OnUnitActive(this, false);
    SetFireTrigger(0.0f, true);
    if (m_rack)
        for (Item* item : m_rack->GetItems())
            EquipmentRack::SetActive(item, false);
    OnUnitDisable();
    GameEntity::DisableComplex();
    DestroyPhysics();
    if (m_owner)
        m_owner->ClearFlags(EntityBasic::FlagActive);
    SetVisible(false);
}

void InteractiveEntity::OnComplexDisabled(bool)
{
    if (m_rack)
        for (Item* item : m_rack->GetItems())
            EquipmentRack::SetActive(item, false);
    DestroyAI();
    OnUnitStop();
    if (IsAlive())
        m_traits |= Disabled;
}

bool InteractiveEntity::CreateAI(bool clientMode)
{
    if (IsSaveLoading() && !m_ai)
        return false;
    if (!IsUnit() && !IsBuilding())
        return false;
    const int type = GetAITypeCode();
    // A barque drives without an AI object.
    if (type < 0)
        return true;
    if (!m_ai)
        m_ai = std::make_unique<EntityAI>(this, nullptr);
    m_ai->m_typeCode = type;
    m_ai->m_hasHandler = true;
    if (IsBuilding())
        InitHitZones();
    InteractiveSession* session = Session();
    // The AI remembers the damage the record holds.
    float health = m_owner ? m_owner->GetHealth() : 0.0f;
    if (session && session->IsMenuBackground())
        health = 1.0f;
    if (!clientMode && health != 1.0f)
        m_ai->BookDamage(1.0f - health, nullptr);
    if (InStorage())
        m_skill = 1.0f;
    if (!PrepareAI(clientMode)) {
        m_ai.reset();
        return false;
    }
    if (!clientMode) {
        const bool local = m_owner && m_owner->GetPlayer() && m_owner->GetPlayer()->IsLocalOwner();
        m_ai->m_stance = local && !IsDrone() ? 1 : 0;
    }
    m_ai->m_owner = GetPlayer();
    const bool captive = (m_traits & Captive) != 0;
    m_ai->m_attackable = !captive;
    m_ai->m_attacking = !captive;
    m_ai->JoinWorldAI();
    return true;
}

bool InteractiveEntity::IsHumanOwned() const
{
    const UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr;
    return side && side->IsLocalOwner();
}

void InteractiveEntity::NotifyUnitReady()
{
    if (UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr)
        side->OnUnitReady(this);
}

qlr::CallQueue* InteractiveEntity::GetDeferredCalls() const
{
    GameSession* game = GetGame();
    return game ? game->GetDeferredCalls() : nullptr;
}

bool InteractiveEntity::GetPhysicsVelocity(qlr::Vector3& out) const
{
    qlr::PhysicsController* physics = GetPhysics();
    if (!physics)
        return false;
    out = physics->GetVelocity();
    return true;
}

bool InteractiveEntity::CreateAIIfMissing()
{
    if (m_ai)
        return true;
    const GameSession* game = GetGame();
    return CreateAI(game && game->IsClient());
}

std::unique_ptr<MotionController> InteractiveEntity::MakeMotionController(Object&)
{
    return nullptr;
}

std::unique_ptr<tideai::CollisionRecord> InteractiveEntity::MakeCollisionRecord() const
{
    return nullptr;
}

std::unique_ptr<MotionController> InteractiveEntity::MakePathSteeredController(Object& object)
{
    auto controller = std::make_unique<MotionController>();
    controller->GetPlanner().AddModifier(std::make_unique<PathSteering>(object));
    return controller;
}

EntityAI* InteractiveEntity::CreateAI(GameEntity* marker)
{
    if (!m_ai)
        m_ai = std::make_unique<EntityAI>(this, marker);
    m_ai->JoinWorldAI();
    return m_ai.get();
}

void InteractiveEntity::AddTrigger(EntityTrigger* trigger)
{
    if (!trigger)
        return;
    for (const auto& ref : m_triggers)
        if (ref->Get() == trigger)
            return;
    std::erase_if(m_triggers, [](const auto& ref) { return !ref->Get(); });
    m_triggers.push_back(std::make_unique<TrackingRef<EntityTrigger>>());
    m_triggers.back()->Set(trigger);
}

void InteractiveEntity::RemoveTrigger(EntityTrigger* trigger)
{
    std::erase_if(m_triggers, [trigger](const auto& ref) { return !ref->Get() || ref->Get() == trigger; });
}

std::vector<EntityTrigger*> InteractiveEntity::GetTriggers() const
{
    std::vector<EntityTrigger*> out;
    for (const auto& ref : m_triggers)
        if (EntityTrigger* trigger = ref->Get())
            out.push_back(trigger);
    return out;
}

void InteractiveEntity::DestroyAI()
{
    // One trigger at a time, asked afresh: a leave notification may end
    // other triggers, whose references are then null.
    while (true) {
        EntityTrigger* trigger = nullptr;
        for (const auto& ref : m_triggers)
            if ((trigger = ref->Get()) != nullptr)
                break;
        if (!trigger)
            break;
        trigger->RemoveObject(this);
        RemoveTrigger(trigger);
    }
    m_triggers.clear();
    ++m_aiTeardowns;
    InteractiveSession* session = Session();
    if (session && session->IsWorldTearingDown())
        m_groupLinks.clear();
    m_unitWord = 0;
    if (session && m_ai)
        session->ForgetAI(m_ai.get());
    m_ai.reset();
}

// ---------------------------------------------------------------------------
// Deletion and removal

void InteractiveEntity::ReleaseSoundSet()
{
    if (m_soundSet)
        m_soundSet->Release();
    m_soundSet = nullptr;
}

void InteractiveEntity::ReloadStyleSoundSet()
{
    ReleaseSoundSet();
    const CSoundSetTemplate* soundSet = m_style && m_style->row ? m_style->row->SoundSetRef : nullptr;
    if (soundSet && soundSet->ID >= 0 && !soundSet->SetName.empty())
        m_soundSet = LoadSoundSet(soundSet->SetName.c_str());
}

void InteractiveEntity::OnDelete()
{
    OnUnitDisable();
    InteractiveSession* session = Session();
    ReleaseSoundSet();
    // Its building lets it go, unless the whole world is going.
    if (!(session && session->IsWorldTearingDown()))
        ReleaseDockLink();
    // The game hears of it while the entity still has its AI, and the
    // heads-up display lets go of it.
    if (session)
        session->ForgetEntity(this);
    if (UIManager* ui = GetUIManager())
        ui->HudEntityRemoved(this);
    // Its cover goes with it (one with a slot taken stops offering any).
    if (tideai::AIManager* ai = tideai::AIManager::GetInstance())
        ai->RemoveCoverEntity(this);
    // An object that was never made (-1) or is gone already (0) is not
    // destroyed again.
    if (IsOnServer() && m_netObjectId > 0) {
        if (auto* server = dynamic_cast<qlr::NetServer*>(GetNetServer()))
            server->DestroyNetObject(static_cast<unsigned short>(m_netObjectId), this);
        m_netObjectId = 0;
    }
    if (m_owner) {
        m_owner->SetEntityFlag(EntityBasic::EntityRemoved, true);
        // A unit of a side's storage is lost to its record; any other
        // record only forgets it.
        if (m_owner->GetEntity() == this)
            InStorage() ? m_owner->OnEntityLost(this) : m_owner->Unbind();
    }
    ClearBays();
    qlr::BaseWorld* world = GetWorld();
    const bool keepRecord = (world && world->IsEditMode()) || (m_owner && m_owner->SurvivesEntity());
    if (!InStorage() && !keepRecord && m_owner == OwnRecord())
        ReleaseOwnRecord();
    DestroyAI();
    GameEntity::OnDelete();
    OnComplexDisabled(false);
    DetachParts(2);
    DestroyPhysics();
    DropEquipment(false);
    OnUnitLast();
    if (session) {
        session->ForgetEntity(this);
        if (OwnerRegistry* registry = session->GetOwnerRegistry())
            registry->Forget(GetSerial());
    }
    // Every weak link to the entity is nulled.
    ResetReferences();
    m_activator.Reset();
    m_linkedObject.Reset();
    m_aimedItem.Reset();
}

bool InteractiveEntity::IsRememberedOnRemoval(InteractiveSession& session) const
{
    UnitOwner* islandOwner = nullptr;
    if (GetID() == 0 || IsCarrierUnit() || !session.GetCurrentIslandOwner(islandOwner) || !islandOwner)
        return false;
    return m_owner && m_owner->GetPlayer() == islandOwner;
}

void InteractiveEntity::DestroyEntity()
{
    // Remembered as it goes, with its health and wreck state.
    if (InteractiveSession* session = Session(); session && IsRememberedOnRemoval(*session))
        session->RememberRemovedEntity(this);
    if (GetID() != 0) {
        DisableComplex();
        ClearEventMask(GetEventMask());
        return;
    }
    if (m_owner)
        m_owner->SetEntityFlag(EntityBasic::EntityRemoved, true);
    Delete();
}

void InteractiveEntity::SendPositionToClients()
{
    if (!IsOnServer())
        return;
    NetMessage message;
    message.id = MsgPosition;
    message.velocity = GetVelocity();
    QueueNetMessage(message);
}

// ---------------------------------------------------------------------------
// Placement

void InteractiveEntity::PlaceAt(const qlr::Vector3& position, float yaw)
{
    SetOrigin(position);
    SetAngles(yaw, 0.0f, 0.0f);
    NoteSpawnStep("place");
}

bool InteractiveEntity::IsPointInside(const qlr::Vector3& point, int flag)
{
    m_lastInsideFlag = flag;
    if (m_interiorExtent <= 0.0f)
        return false;
    const qlr::Vector3 d = point - GetPosition();
    return std::fabs(d.x) <= m_interiorExtent && std::fabs(d.y) <= m_interiorExtent &&
           std::fabs(d.z) <= m_interiorExtent;
}

// ---------------------------------------------------------------------------
// The save record

void InteractiveEntity::Serialize(qlr::SerializeOutputAdapter& out)
{
    GameEntity::Serialize(out);
    WriteActivation(out, m_activator.GetAnchor() ? static_cast<InteractiveEntity*>(m_activator.GetAnchor()) : nullptr);
    SpawnLayerLink::Write(out);
    // The fields of a fixed size up to the record go as one run.
    const unsigned slot = m_owner ? m_owner->GetSlot() : OwnRecordSlot;
    const bool ownRecord = slot == OwnRecordSlot || slot > 255;
    {
        qlr::SerializeRun<48> run(out);
        run.UInt32(m_traits);
        run.Bool((m_stateBits & HighBallistic) != 0);
        run.Bool((m_stateBits & CharacterBit) != 0);
        run.Bool((m_stateBits & Intact) != 0);
        run.Float(m_skill);
        run.Float(m_wreckTime);
        run.Float(m_wreckHealth);
        run.Bool(m_radarMarker && (m_radarMarker->GetFlags() & EntityMarker::SIGHTED_BEFORE));
        run.UInt32(qlr::uint(m_style ? m_style->id : -1));
        UnitOwner* owner = m_owner ? m_owner->GetPlayer() : nullptr;
        run.UInt32(owner ? owner->GetOwnerId() : NoOwnerId);
        run.UInt8(static_cast<qlr::uchar>(slot > 255 ? OwnRecordSlot : slot));
    }
    if (ownRecord) {
        if (m_owner) {
            m_owner->WriteOwn(out);
        } else {
            EntityBasic blank{EntityBasic::FreeStanding{}};
            blank.WriteOwn(out);
        }
    }
    out.WriteBool(m_parts != nullptr);
    if (m_parts)
        m_parts->Write(out);
    WriteBays(out);
    out.WriteReference(AIObjectTag, m_ai ? m_ai->ObjectKey() : nullptr);
    out.WriteBool(m_rack != nullptr);
    if (m_rack)
        m_rack->Write(out);
    qlr::PhysicsController* body = GetPhysics();
    const qlr::uchar physics = !body ? 0 : (body->IsActive() ? 3 : 1);
    {
        qlr::SerializeRun<16> run(out);
        run.UInt16(static_cast<qlr::ushort>(m_armour > 0 && m_armour < 0x10000 ? m_armour : 0));
        run.UInt8(physics);
        if (physics)
            run.UInt32(m_physicsLayer);
    }
    if (physics & 2) {
        out.WriteVector3(body->GetVelocity());
        out.WriteVector3(body->GetAngularVelocity());
    }
}

void InteractiveEntity::Serialize(qlr::SerializeInputAdapter& in)
{
    // Everything is read first, the game entity's record, this one and the
    // class's after it; nothing is applied before the whole record proved
    // sound. The values of a fixed size are taken as a run; the records of
    // a variable size are read through the adapter.
    SavedEntity entity;
    if (!ReadEntityRecord(in, entity))
        return;
    qlr::SerializeReadRun run(in);
    ActivationState activation;
    void* activatorRef = nullptr;
    activation.ReadActivation(run, activatorRef);
    SpawnLayerLink layer;
    layer.Read(run);
    const std::uint32_t traits = run.UInt32();
    const bool highBallistic = run.Bool();
    const bool characterBit = run.Bool();
    const bool intact = run.Bool();
    const float skill = run.Float();
    const float wreckTime = run.Float();
    const float wreckHealth = run.Float();
    const bool discovered = run.Bool();
    const int styleId = int(run.UInt32());
    const unsigned ownerId = run.UInt32();
    const unsigned slot = run.UInt8();
    EntityBasic::Own own;
    const bool ownRecord = slot == OwnRecordSlot;
    if (ownRecord)
        EntityBasic::ReadOwn(run, own);
    const bool hasParts = run.Bool();
    AttachedParts parts;
    if (hasParts && !in.HasReadError())
        parts.Read(run.Flushed());
    BayHost bays;
    bays.SetBayOwner(this);
    if (!in.HasReadError())
        bays.ReadBays(run);
    // The AI object the save restores for this entity: the one the save's
    // reader made for the block the reference names (none from a reader
    // that makes no AI objects); taken once the record proved sound, and
    // only when it is one no entity drives.
    void* savedReference = run.Reference(AIObjectTag);
    auto* aiBlocks = dynamic_cast<AIPlanResolver*>(&in);
    EntityAI* savedAI =
        EntityAI::FindByObject(savedReference && aiBlocks ? aiBlocks->ResolveAIObject(savedReference) : nullptr);
    const bool hasRack = run.Bool();

    InteractiveSession* session = Session();
    UnitOwner* owner = session && ownerId != NoOwnerId ? session->FindPlayerById(ownerId) : nullptr;
    EntityBasic* stored = !ownRecord && owner ? owner->GetStorageRecord(slot) : nullptr;
    ResolveDescriptor();
    const std::size_t slotCount = m_descriptor ? m_descriptor->GetSlots().size() : 0;
    std::unique_ptr<EquipmentRack> rack;
    if (hasRack && !in.HasReadError()) {
        rack = std::make_unique<EquipmentRack>(this, slotCount);
        rack->Read(run.Flushed());
    }
    const unsigned armour = run.UInt16();
    const unsigned physics = run.UInt8();
    qlr::uint physicsLayer = 0;
    qlr::Vector3 velocity(0.0f, 0.0f, 0.0f);
    qlr::Vector3 spin(0.0f, 0.0f, 0.0f);
    if (physics)
        physicsLayer = run.UInt32();
    if (physics & 2) {
        run.Flushed().ReadVector3(velocity);
        in.ReadVector3(spin);
    }
    run.Flush();
    const bool ok = !in.HasReadError() && std::isfinite(skill) && std::isfinite(wreckTime) &&
                    std::isfinite(wreckHealth) && (physics == 0 || physics == 1 || physics == 3) && IsFinite(velocity) &&
                    IsFinite(spin) && (ownerId == 0 || ownerId == NoOwnerId || owner) && (ownRecord || stored) &&
                    (!stored || !stored->GetEntity() || stored->GetEntity() == this) && !m_rack;
    // The class's own part follows; it is read before anything is taken.
    const bool tail = ok && ReadRecordTail(in) && !in.HasReadError();
    if (!tail) {
        // Items the refused record named stay with whoever made them, and
        // so do the objects the class's part named.
        if (rack)
            rack->ReleaseItems();
        if (ok)
            DropRecordTail();
        in.SetReadError();
        return;
    }

    // The record is sound: it is applied in the order of the save.
    TakeEntityRecord(entity);
    m_activationFlags = activation.m_activationFlags;
    m_useAngle = activation.m_useAngle;
    m_useDistance = activation.m_useDistance;
    m_useDistanceBase = activation.m_useDistanceBase;
    m_useRate = activation.m_useRate;
    m_progress = activation.m_progress;
    auto* activator = static_cast<qlr::Instance*>(activatorRef);
    if (activator && qlr::ScriptContext::IsRegisteredInstance(activator))
        m_activator.Point(dynamic_cast<InteractiveEntity*>(activator));
    // The layer is re-read through its own reader from the saved value.
    static_cast<SpawnLayerLink&>(*this) = layer;
    m_traits = traits;
    m_stateBits = std::uint8_t((highBallistic ? HighBallistic : 0) | (characterBit ? CharacterBit : 0) |
                               (intact ? Intact : 0));
    m_skill = skill;
    m_wreckTime = wreckTime;
    m_wreckHealth = wreckHealth;
    // The saved style; an entity saved without one takes the type's default
    // as a new one does. A style the type no longer has becomes the default
    // as the style is set up (InitStyle below), which says so.
    m_style = m_descriptor ? m_descriptor->GetStyle(styleId) : nullptr;
    if (!m_style && m_descriptor && styleId == -1)
        m_style = m_descriptor->GetDefaultStyle();
    if (ownRecord) {
        if (!m_ownRecord)
            m_ownRecord.emplace(EntityBasic::FreeStanding{});
        m_ownRecord->TakeOwn(own);
        m_ownRecord->BindPlayer(owner);
        m_ownRecord->Adopt(this);
    } else {
        stored->Adopt(this);
    }
    const std::uint32_t flagWord = m_owner->m_entityFlags;
    if (savedAI && !m_ai && savedAI->AttachEntity(this))
        m_ai.reset(savedAI);
    if (hasParts)
        m_parts = std::make_unique<AttachedParts>(std::move(parts));
    // The owner is the saved one: the style's own owner choice is not used.
    InitStyle(-1, m_owner->GetStyleId(), flagWord);
    if (m_owner)
        m_owner->BindPlayer(owner);
    ApplyModel(nullptr, flagWord);
    TakeBays(bays);
    RegisterWithGame();
    InitEntityBasic();
    if (discovered)
        if (EntityMarker* marker = MakeRadarMarker())
            marker->SetFlag(EntityMarker::SIGHTED_BEFORE, true);
    m_traits &= ~RemapPending;
    SetOwnerPlayer(owner, owner ? owner->GetOwnerObject() : nullptr);
    if (m_owner)
        m_owner->Adopt(this);
    if (rack && !rack->GetItems().empty())
        m_rack = std::move(rack);
    m_armour = 0;
    if (armour)
        ReEquip(int(armour));
    if (physics & 1) {
        CreatePhysics(int(physicsLayer));
        if ((physics & 2) && GetPhysics()) {
            GetPhysics()->SetVelocity(velocity);
            GetPhysics()->SetAngularVelocity(spin);
        } else if (GetPhysics()) {
            // A body saved asleep sleeps again: a new body starts awake.
            GetPhysics()->SetActive(qlr::AS_DEACTIVATE);
        }
    }
    if (IsComplexlyDisabled())
        SetFlags(DEACTIVATED);
    else if (m_traits & Disabled)
        OnComplexDisabled(false);
    if (session && (RegistryOwnerId() > DefaultRegistryOwner() || (m_traits & EnemyOwned)))
        if (OwnerRegistry* registry = session->GetOwnerRegistry())
            registry->Move(GetSerial(), 0, RegistryOwnerId());
    TakeRecordTail();
}

// ---------------------------------------------------------------------------
// Network messages: the server sends, the clients' copies take them only
// from the server.

void InteractiveEntity::QueueNetMessage(const NetMessage& message)
{
    m_outgoing.push_back(message);
    qlr::NetHost* host = GetNetServer();
    if (host && m_netObjectId > 0)
        host->UpdateNetObject(static_cast<unsigned short>(m_netObjectId), this, 0);
}

void InteractiveEntity::OnUpdate(unsigned short, qlr::PacketSerializeOutputAdapter* writer)
{
    if (!writer)
        return;
    const std::size_t count = m_outgoing.size() < 255 ? m_outgoing.size() : 255;
    writer->WriteUByte(static_cast<unsigned char>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const NetMessage& message = m_outgoing[i];
        writer->WriteUByte(message.id);
        if (message.id == MsgFireTrigger) {
            writer->WriteFloat(message.value);
        } else if (message.id == MsgSelectItem) {
            writer->WriteUByte(message.index);
        } else {
            writer->WriteUInt32(0u);
            writer->WriteVector3(message.velocity);
        }
    }
    m_outgoing.erase(m_outgoing.begin(), m_outgoing.begin() + std::ptrdiff_t(count));
}

bool InteractiveEntity::OnMessage(qlr::uint peer, unsigned short, qlr::PacketSerializeInputAdapter* reader)
{
    if (!reader)
        return false;
    if (peer != qlr::NetHost::SERVER_PEER) {
        ++m_droppedMessages;
        return false;
    }
    const unsigned count = reader->ReadUByte();
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t message = reader->ReadUByte();
        if (reader->HasError() || !ApplyNetMessage(message, reader)) {
            ++m_droppedMessages;
            return false;
        }
    }
    return !reader->HasError();
}

bool InteractiveEntity::ApplyNetMessage(std::uint8_t message, qlr::PacketSerializeInputAdapter* reader)
{
    switch (message) {
    case MsgFireTrigger: {
        const float value = reader->ReadFloat();
        if (reader->HasError() || !std::isfinite(value))
            return false;
        if (m_rack)
            m_rack->SetTrigger(value);
        return true;
    }
    case MsgSelectItem: {
        const unsigned index = reader->ReadUByte();
        if (reader->HasError() || !m_rack || index >= m_rack->GetItems().size())
            return false;
        m_rack->SelectByIndex(index);
        return true;
    }
    case MsgPosition: {
        const qlr::uint zero = reader->ReadUInt32();
        const qlr::Vector3 velocity = reader->ReadVector3();
        if (reader->HasError() || zero != 0 || !IsFinite(velocity))
            return false;
        if (qlr::PhysicsController* body = GetPhysics())
            body->SetVelocity(velocity);
        return true;
    }
    default:
        return false;
    }
}

EntityMarker* InteractiveEntity::MakeRadarMarker()
{
    if (!m_radarMarker)
        if (EntityMarkerMaker* maker = EntityMarkerMaker::Get())
            m_radarMarker = maker->Make(*this);
    return m_radarMarker.get();
}

void InteractiveEntity::MapLink::SetMapObject(StrategyMapObject* object)
{
    m_object = object;
    if (object)
        object->SetOwnerRecord(this);
}

} // namespace game
