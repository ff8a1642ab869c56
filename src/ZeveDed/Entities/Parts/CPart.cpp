#include "ZeveDed/Entities/Parts/CPart.h"

#include <cmath>
#include <cstring>
#include <strings.h>
#include <string>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Parts/DataPathCheck.h"
#include "ZeveDed/Entities/Parts/PartObstacles.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "common/qlr_stream.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "core/qlr_services.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_meshobject.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptclass.h"
#include "sound/qlr_xsoundset.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

const CComponentTemplate* ComponentRow(int id)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CComponentTemplateList* list = store ? store->GetComponentList() : nullptr;
    return list ? list->Get(id) : nullptr;
}

bool IsReal(const void* row, int id)
{
    return row && id != -1;
}

// The impulse a piece posts for after the call that made it.
class PartPushCall : public qlr::ActionBase {
public:
    PartPushCall(CPart* part, const qlr::Vector3& point, const qlr::Vector3& impulse)
        : m_part(part), m_point(point), m_impulse(impulse)
    {
    }
    void Call() override { m_part->Push(m_point, m_impulse); }

private:
    CPart* m_part;
    qlr::Vector3 m_point;
    qlr::Vector3 m_impulse;
};

// The entity a tracked anchor is, or null.
GameEntity* EntityOf(const TrackingRef<ReferenceAnchor>& ref)
{
    return dynamic_cast<GameEntity*>(ref.Get());
}

// The object a saved reference names, when it is a live entity with an
// anchor; null otherwise.
ReferenceAnchor* AnchorOf(void* saved)
{
    auto* instance = static_cast<qlr::Instance*>(saved);
    if (!instance || !qlr::ScriptContext::IsRegisteredInstance(instance))
        return nullptr;
    return dynamic_cast<ReferenceAnchor*>(instance);
}

void WriteEntityReference(qlr::SerializeOutputAdapter& out, GameEntity* entity)
{
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(entity));
}

} // namespace

bool CPart::IsDataRootModelName(const std::string& name)
{
    return IsInsideDataRoots(name);
}

namespace {

bool SameName(const char* a, const char* b)
{
    return strcasecmp(a ? a : "", b ? b : "") == 0;
}

int StreamOffset(qlr::SerializeInputAdapter& in)
{
    return in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and the source

CPart::CPart(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source)
{
    SetEventMask(qlr::EV_INIT);
}

CPart::~CPart()
{
    if (m_soundSet)
        m_soundSet->Release();
    if (m_aiObstacle && PartObstacles::Get().HasGraph())
        PartObstacles::Get().Remove(*m_aiObstacle);
}

void CPart::RecordDefinitionKeys(const qlr::EntityDef* def)
{
    GameEntity::RecordDefinitionKeys(def);
    s_flagsKey = KeyOf(def, "flags");
    s_componentKey = KeyOf(def, "component");
}

namespace {

int ReadKeyInt(const qlr::EntitySource* source, qlr::uint key, const char* name, int def)
{
    const qlr::EntityDef* defs = source->GetDefinition();
    if (defs && key != qlr::EntityDef::NONE && key < defs->GetNumKeys() && defs->GetKeyName(key).cstr() &&
        std::strcmp(defs->GetKeyName(key).cstr(), name) == 0)
        return source->GetIntDef(key, def);
    return source->GetIntDef(qlr::CStr(name), def);
}

} // namespace

void CPart::InitParentFromSource(const qlr::EntitySource* source)
{
    InitFromSource(source);
    if (source) {
        ReadCoordsAndAngles(source);
        m_flags = static_cast<std::uint32_t>(ReadKeyInt(source, s_flagsKey, "flags", 0));
        const int component = ReadKeyInt(source, s_componentKey, "component", 0);
        if (component != -1 && component != 0) {
            InitFromComponent(component);
        } else if (RequiresComponent()) {
            const qlr::Class* cls = GetClass();
            qlr::LogSeamF(3, "!!! CPart class \"%s\" entity \"%s\" id==%d does not have defined handle to Component table",
                          cls ? cls->GetName() : "", GetName() ? GetName() : "", static_cast<int>(GetID()));
        }
        if (m_perish && m_perish->DebrisExpiration)
            m_flags |= EPART_EXPIRES;
        const int cammo = source->GetIntDef(qlr::CStr("cammo"), 0);
        if (cammo != -1)
            SetCammo(cammo);
        m_weight = m_component ? static_cast<float>(m_component->Weigth) : source->GetFloatDef(qlr::CStr("weight"), 0.0f);
    }
    // Contacts stay silent until the engine's clock has passed the set-up.
    const qlr::EngineService* engine = qlr::GetEngineService();
    m_nextContactTime = engine ? static_cast<float>(engine->GetTime() * 0.001) : 0.0f;
}

void CPart::InitFromComponent(int id)
{
    m_component = ComponentRow(id);
    SetPerish(GetPerish());
    if (m_perish && m_perish->ImpactDamageRef && m_perish->ImpactDamageRef->ID != -1)
        m_flags |= EPART_EXPLODES;
    if (m_component && (m_flags & EPART_DYNAMIC)) {
        LoadSoundSet();
        m_flags |= EPART_CONTACTSOUNDS;
        SetEventMask(qlr::EV_CONTACT);
    }
    ShowComponentModel(id, (m_flags & EPART_ALTMODEL) != 0);
    if (m_flags & EPART_AIOBSTACLE)
        CreateAIObstacle();
    m_waterHeight = GetOrigin().z;
    Update();
}

void CPart::SetComponent(int id, bool normalLook)
{
    m_component = ComponentRow(id);
    SetPerish(GetPerish());
    if (m_component) {
        LoadSoundSet();
        qlr::PhysicsController* body = GetPhysics();
        if (body && body->IsDynamic()) {
            m_flags |= EPART_CONTACTSOUNDS;
            SetEventMask(qlr::EV_CONTACT);
        }
    }
    if (!normalLook)
        m_flags |= EPART_ALTMODEL;
    ShowComponentModel(id, !normalLook);
    SetFlags(qlr::TFL_VISIBLE);
    RemoveAIObstacle();
}

void CPart::RestoreIntactLook()
{
    if (!m_component)
        return;
    SetComponent(m_component->ID, true);
    m_flags &= ~EPART_ALTMODEL;
}

void CPart::ShowComponentModel(int, bool alternative)
{
    if (!m_component)
        return;
    InteractiveSession* session = InteractiveSession::Get();
    const bool alt = alternative && !m_component->Alternative.empty();
    qlr::VObject* model = session ? session->GetPreloadedModel(m_component, alt) : nullptr;
    if (!model)
        return;
    // The instance keeps a reference of its own.
    SetObject(model, nullptr);
    model->Release();
}

bool CPart::ShowsOwnModel() const
{
    const qlr::VObject* shown = GetVObject();
    if (!m_component)
        return true;
    return GetInstance() && shown && !SameName(ComponentModelName(), shown->GetName().cstr());
}

const char* CPart::ComponentModelName() const
{
    if (!m_component)
        return "";
    const bool alt = (m_flags & EPART_ALTMODEL) && !m_component->Alternative.empty();
    return alt ? m_component->Alternative.c_str() : m_component->Object.c_str();
}

void CPart::SetPerishFromSource(const qlr::EntitySource* source)
{
    if (!source || !(m_flags & EPART_EXPIRES))
        return;
    const int perish = source->GetIntDef(qlr::CStr("perish"), 0);
    if (perish == 0)
        return;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CComponentTemplateList* list = store ? store->GetComponentList() : nullptr;
    const CComponentTemplate* row = list ? list->Get(perish) : nullptr;
    SetPerish(row ? row->PerishRef : nullptr);
}

void CPart::SetPerish(const CPerishTemplate* row)
{
    m_perish = row;
    if (!row)
        return;
    if (row->AcceptContact)
        m_flags |= EPART_ACCEPTCONTACT;
    if (row->FireOnDamage > 0.0f)
        m_flags |= EPART_FIREONDAMAGE;
}

const CPerishTemplate* CPart::GetPerish() const
{
    if (!m_component || !m_component->PerishRef)
        return nullptr;
    return IsReal(m_component->PerishRef, m_component->PerishRef->ID) ? m_component->PerishRef : nullptr;
}

const CCargoTemplate* CPart::GetCargoTemplate()
{
    if (!m_component || !m_component->CargoRef)
        return nullptr;
    return IsReal(m_component->CargoRef, m_component->CargoRef->ID) ? m_component->CargoRef : nullptr;
}

void CPart::LoadSoundSet()
{
    if (m_soundSet || !m_component)
        return;
    const CSoundSetTemplate* row = m_component->SoundSetRef;
    if (!row || row->ID == -1)
        return;
    m_soundSet = GameEntity::LoadSoundSet(row->SetName.c_str());
}

float CPart::GetDSphere()
{
    return m_component ? 32.0f * m_component->DSphere : 0.0f;
}

float CPart::GetHitPoints()
{
    return m_component ? m_component->Health * m_health : 0.0f;
}

bool CPart::HasEditableData()
{
    return m_fire || m_expireTime != -1.0f || GameEntity::HasEditableData() || GetID() != 0;
}

void CPart::SetModel(const char* name)
{
    NonInteractiveEntity::SetModel(name);
    if (m_flags & EPART_AIOBSTACLE)
        CreateAIObstacle();
    Update();
}

// ---------------------------------------------------------------------------
// Owner, container, cargo holder, root

void CPart::SetOwner(GameEntity* owner)
{
    m_ownedBySelf = owner == this;
    m_owner.Set(m_ownedBySelf ? nullptr : dynamic_cast<ReferenceAnchor*>(owner));
}

GameEntity* CPart::GetOwnerEntity()
{
    return m_ownedBySelf ? this : EntityOf(m_owner);
}

GameEntity* CPart::GetCargoHolder() const
{
    return EntityOf(m_cargoHolder);
}

void CPart::SetContainer(GameEntity* container)
{
    m_container.Set(dynamic_cast<ReferenceAnchor*>(container));
}

GameEntity* CPart::GetContainer() const
{
    return EntityOf(m_container);
}

void CPart::SetRootLink(GameEntity* root)
{
    m_root.Set(root == this ? nullptr : dynamic_cast<ReferenceAnchor*>(root));
}

GameEntity* CPart::GetRootLink()
{
    GameEntity* root = EntityOf(m_root);
    return root ? root : this;
}

// ---------------------------------------------------------------------------
// Camouflage and the AI obstacle

void CPart::SetCammo(int id)
{
    m_cammo = id;
    if (m_flags & EPART_CAMMOREMAP)
        ApplyCammoRemap(true);
}

void CPart::ApplyCammoRemap(bool on)
{
    qlr::VObjectInstance* instance = GetInstance();
    const qlr::VObject* object = GetVObject();
    const qlr::VObjectSkinDef* skin = object ? object->GetDefaultSkin() : nullptr;
    if (!instance || m_cammo == -1)
        return;
    const RunTimeTables* tables = GetRunTimeTables();
    const std::vector<CammoMaterialSet>* sets = tables ? tables->FindCammoMaterials(m_cammo) : nullptr;
    if (!sets) {
        qlr::LogSeamF(0, "Entity \"%s\" has not defined \"cammo\" property in the data tables.", GetName() ? GetName() : "");
        return;
    }
    if (!skin)
        return;
    qlr::VObjectSkinDef copy = *skin;
    for (const CammoMaterialSet& set : *sets) {
        if (on)
            copy.RemapMaterial(qlr::CStr(set.primary.c_str()), qlr::CStr(set.secondary.c_str()));
        else
            copy.RemapMaterial(qlr::CStr(set.secondary.c_str()), qlr::CStr(set.primary.c_str()));
    }
    instance->SetSkin(copy);
}

void CPart::CreateAIObstacle()
{
    PartObstacles& obstacles = PartObstacles::Get();
    const qlr::MeshObject* mesh = qlr::MeshObject::SafeCast(GetVObject());
    if (!obstacles.HasGraph() || !mesh)
        return;
    RemoveAIObstacle();
    m_aiObstacle = obstacles.Add(*this, *mesh);
}

void CPart::RemoveAIObstacle()
{
    PartObstacles& obstacles = PartObstacles::Get();
    if (!m_aiObstacle || !obstacles.HasGraph())
        return;
    obstacles.Remove(*m_aiObstacle);
    m_aiObstacle.reset();
}

void CPart::EnableAIObstacle(bool on)
{
    if (m_aiObstacle && PartObstacles::Get().HasGraph())
        PartObstacles::Get().Enable(*m_aiObstacle, on);
}

void CPart::EnableCammoRemap()
{
    ApplyCammoRemap(true);
    m_flags |= EPART_CAMMOREMAP;
}

void CPart::DisableCammoRemap()
{
    ApplyCammoRemap(false);
    m_flags &= ~EPART_CAMMOREMAP;
}

void CPart::EnableContactEvent(bool on)
{
    if (on) {
        m_flags |= EPART_CONTACTEVENT;
        SetEventMask(qlr::EV_CONTACT);
    } else {
        m_flags &= ~(EPART_CONTACTEVENT | EPART_CONTACTPENDING);
        ClearEventMask(qlr::EV_CONTACT);
    }
}

void CPart::PreloadResources(const qlr::EntitySource* source)
{
    if (!source)
        return;
    const int id = ReadKeyInt(source, s_componentKey, "component", 0);
    if (id == -1 || id == 0)
        return;
    const auto flags = static_cast<std::uint32_t>(ReadKeyInt(source, s_flagsKey, "flags", 0));
    PreloadComponent* entry = GetSessionTables().FindPreloadInfo(id);
    if (!entry)
        return;
    if (flags & EPART_ALTMODEL)
        entry->PreloadAlt();
    else
        entry->Preload();
}

// ---------------------------------------------------------------------------
// Activation, physics, removal

void CPart::Activate()
{
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID | qlr::TFL_ACTIVE);
    if (m_flags & EPART_WEIGHT) {
        CreatePhysicsBody(m_weight, false, 4u);
        if (m_flags & EPART_CONTACTEVENT)
            SetEventMask(qlr::EV_CONTACT);
    }
    GameEntity::Activate();
}

void CPart::Deactivate()
{
    ReleaseCargo();
    ClearFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID | qlr::TFL_ACTIVE);
    ClearEventMask(qlr::EV_CONTACT);
    DestroyPhysics();
    if (m_flags & EPART_BURNING)
        StopFire();
    GameEntity::Deactivate();
}

void CPart::OnDelete()
{
    // Whoever tracks the part lets go of it now.
    ReferenceAnchor::ResetReferences();
    CleanUp();
    NonInteractiveEntity::OnDelete();
}

void CPart::CleanUp()
{
    if (m_soundSet) {
        m_soundSet->Release();
        m_soundSet = nullptr;
    }
    NonInteractiveEntity::CleanUp();
    ReleaseCargo();
    DestroyPhysics();
    RemoveAIObstacle();
    if (m_fire) {
        RemoveChild(m_fire, true);
        m_fire->SetFlags(0xc000u);
        m_fire = nullptr;
        m_flags &= ~EPART_BURNING;
    }
}

// ---------------------------------------------------------------------------
// The frame

void CPart::EOnFrame(qlr::Entity*, int)
{
    static ScriptEvent onContact("OnContact");
    const qlr::BaseWorld* world = GetWorld();
    const float slice = world ? static_cast<float>(world->GetTimeSlice()) : 0.0f;
    // Expiry: a running timer keeps the part awake.
    const bool expiring = m_expireTime >= 0.0f && !(m_flags & EPART_DESTROYED);
    if (expiring) {
        m_expireElapsed += slice;
        if (m_expireElapsed >= m_expireTime) {
            ScheduleDestroy();
            return;
        }
    } else if (m_wakeTime > 0.0f && !(m_flags & EPART_BURNING)) {
        // Settling after a contact.
        if (qlr::PhysicsController* body = GetPhysics()) {
            const qlr::Vector3 v = body->GetVelocity();
            if (std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z) > 100.0f)
                m_wakeTime = 5.0f;
        }
        m_wakeTime = m_wakeTime - slice > 0.0f ? m_wakeTime - slice : 0.0f;
        if (m_wakeTime == 0.0f)
            ClearEventMask(qlr::EV_FRAME);
    }
    UpdateWaterLine();
    UpdateFire(slice);
    if (m_aiObstacle && PartObstacles::Get().HasGraph())
        PartObstacles::Get().Move(*m_aiObstacle, GetOrigin());
    if (m_flags & EPART_CONTACTPENDING) {
        m_flags &= ~EPART_CONTACTPENDING;
        onContact.Raise(this);
    }
}

// ---------------------------------------------------------------------------
// The loose piece

void CPart::SetStyle(const CComponentTemplate* style)
{
    m_component = style;
    SetPerish(GetPerish());
    ShowComponentModel(style ? style->ID : -1, false);
}

void CPart::StartEffect(float mass, int mode, unsigned layers)
{
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    if (!physics || GetPhysics())
        return;
    qlr::PhysicsController* body = physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), mass, layers);
    if (!body) {
        qlr::LogSeamF(4, "Entity '%s' has no physics geometry", GetSourceName().cstr());
        return;
    }
    m_bodyLayer = layers;
    body->SetActive(mode);
}

void CPart::PostPush(const qlr::Vector3& point, const qlr::Vector3& impulse)
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        Push(point, impulse);
        return;
    }
    // Keyed by the entity: its deletion withdraws the push.
    queue->AddCall(new PartPushCall(this, point, impulse), static_cast<GameEntity*>(this), false);
}

void CPart::Push(const qlr::Vector3& point, const qlr::Vector3& impulse)
{
    if (qlr::PhysicsController* body = GetPhysics())
        body->ApplyImpulseAt(point, impulse);
}

// ---------------------------------------------------------------------------
// The save record

void CPart::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteUInt32(static_cast<std::uint32_t>(m_component ? m_component->ID : -1));
    out.WriteUInt32(static_cast<std::uint32_t>(m_perish ? m_perish->ID : -1));
    out.WriteUInt32(m_flags);
    out.WriteUInt32(static_cast<std::uint32_t>(m_cammo));
    const float values[8] = {m_health, m_expireElapsed, m_expireTime, m_waterHeight,
                             m_fireTimer, m_nextContactTime, m_weight, m_wakeTime};
    // Without negative zeros, as the entity's placement is written: a height
    // taken from a placement at -0 writes the bytes it has once read back.
    for (float v : values)
        out.WriteFloat(v + 0.0f);
    GameEntity::Serialize(out);
    out.WriteBool(m_ownedBySelf);
    if (!m_ownedBySelf)
        WriteEntityReference(out, EntityOf(m_owner));
    WriteEntityReference(out, EntityOf(m_container));
    WriteEntityReference(out, EntityOf(m_cargoHolder));
    const qlr::VObject* shown = GetVObject();
    const bool differs = ShowsOwnModel();
    out.WriteBool(differs);
    if (differs)
        out.WriteString(qlr::CStr(GetInstance() && shown && shown->GetName().cstr() ? shown->GetName().cstr() : ""));
    if (m_flags & EPART_BURNING)
        out.WriteUInt32(static_cast<std::uint32_t>(m_fireParticle));
    if (m_flags & EPART_WEIGHT) {
        qlr::PhysicsController* body = GetPhysics();
        const bool active = body && body->IsActive();
        out.WriteUInt8(body ? (active ? BODY_ACTIVE : BODY_RESTING) : BODY_NONE);
        if (body)
            out.WriteUInt32(m_bodyLayer);
        if (active) {
            out.WriteVector3(body->GetVelocity());
            out.WriteVector3(body->GetAngularVelocity());
        }
    }
    out.WriteBool(IsFlagSet(qlr::TFL_VISIBLE));
}

void CPart::Serialize(qlr::SerializeInputAdapter& in)
{
    const int start = StreamOffset(in);
    const auto componentId = static_cast<int>(in.ReadUInt32());
    const auto perishId = static_cast<int>(in.ReadUInt32());
    const std::uint32_t flags = in.ReadUInt32();
    const auto cammo = static_cast<int>(in.ReadUInt32());
    float values[8];
    bool finite = true;
    for (float& v : values) {
        v = in.ReadFloat();
        finite = finite && std::isfinite(v);
    }
    if (in.HasReadError() || !finite) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Part record of %s at offset %d cannot be read; the part keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return;
    }
    SavedEntity entity;
    if (!ReadEntityRecord(in, entity))
        return;
    const bool ownedBySelf = in.ReadBool();
    void* owner = ownedBySelf ? nullptr : in.ReadReference(qlr::Entity::INSTANCE_TAG);
    void* container = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    void* cargoHolder = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    const bool differs = in.ReadBool();
    std::string model;
    if (differs) {
        const char* text = in.ReadString();
        model = text ? text : "";
    }
    std::uint32_t fireParticle = 0;
    if (flags & EPART_BURNING)
        fireParticle = in.ReadUInt32();
    std::uint8_t bodyState = BODY_NONE;
    std::uint32_t layer = 0;
    qlr::Vector3 velocity(0.0f, 0.0f, 0.0f);
    qlr::Vector3 spin(0.0f, 0.0f, 0.0f);
    if (flags & EPART_WEIGHT) {
        bodyState = in.ReadUInt8();
        if (bodyState & 0x1)
            layer = in.ReadUInt32();
        if (bodyState == BODY_ACTIVE) {
            in.ReadVector3(velocity);
            in.ReadVector3(spin);
        }
    }
    const bool visible = in.ReadBool();
    const bool badBody = bodyState != BODY_NONE && bodyState != BODY_RESTING && bodyState != BODY_ACTIVE;
    if (in.HasReadError() || badBody || !IsFinite(velocity) || !IsFinite(spin)) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Part record of %s at offset %d cannot be read; the part keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return;
    }
    if (!ReadPartTail(in))
        return;

    // The record is whole: it is taken.
    // A part without a row always writes the model-differs mark: -1 with the
    // mark clear is a part on the Component list's dummy row (set up from an
    // identifier the list does not hold), and it gets that row back.
    m_component = componentId == -1 && differs ? nullptr : ComponentRow(componentId);
    m_perish = nullptr;
    if (perishId != -1) {
        const DataTemplateStore* store = DataTemplateStore::GetInstance();
        const CPerishTemplateList* list = store ? store->GetPerishList() : nullptr;
        m_perish = list ? list->Get(perishId) : nullptr;
    }
    m_flags = flags;
    m_cammo = cammo;
    m_health = values[0];
    m_expireElapsed = values[1];
    m_expireTime = values[2];
    m_waterHeight = values[3];
    m_fireTimer = values[4];
    m_nextContactTime = values[5];
    m_weight = values[6];
    m_wakeTime = values[7];
    TakeEntityRecord(entity);
    m_ownedBySelf = ownedBySelf;
    m_owner.Set(ownedBySelf ? nullptr : AnchorOf(owner));
    m_container.Set(AnchorOf(container));
    m_cargoHolder.Set(AnchorOf(cargoHolder));
    bool ownModel = differs && !model.empty();
    if (ownModel && !IsDataRootModelName(model)) {
        qlr::LogSeamF(3, "!!! Part %s: the saved model \"%s\" lies outside the data roots; the part keeps its source model",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", model.c_str());
        ownModel = false;
    }
    // The row's look with the mark clear, and for a saved model that does
    // not differ from it once taken: one that cannot be named (outside the
    // data roots, or no name), one that does not load, or the look itself.
    // Such a part writes the mark clear, and reads the same way again.
    bool rowLook = !ownModel;
    if (ownModel) {
        // A model the Component row's preload entry holds is taken from it.
        if (m_component && SameName(m_component->Object.c_str(), model.c_str()))
            ShowComponentModel(m_component->ID, false);
        else if (m_component && !m_component->Alternative.empty() &&
                 SameName(m_component->Alternative.c_str(), model.c_str()))
            ShowComponentModel(m_component->ID, true);
        else
            SetModel(model.c_str());
        rowLook = !ShowsOwnModel();
    }
    if (rowLook && m_component && !(KeepsOwnModel() && !ReloadsComponentModel())) {
        // The row's look again; the water height is the record's, not the
        // height the part stands at before its holder places it.
        const float waterHeight = m_waterHeight;
        InitFromComponent(m_component->ID);
        m_waterHeight = waterHeight;
    }
    if (m_cammo != -1 && m_cammo != 0)
        SetCammo(m_cammo);
    if (m_flags & EPART_BURNING) {
        // The fire is lit again; a part that cannot burn here goes on
        // without it.
        if (m_fire)
            StopFire();
        m_flags &= ~EPART_BURNING;
        m_fireParticle = static_cast<int>(fireParticle);
        StartFireAt(m_fireParticle);
    }
    if ((m_flags & EPART_WEIGHT) && (bodyState & 0x1)) {
        CreatePhysicsBody(m_weight, (bodyState & 0x2) != 0, layer);
        if (bodyState == BODY_ACTIVE) {
            if (qlr::PhysicsController* body = GetPhysics()) {
                body->SetVelocity(velocity);
                body->SetAngularVelocity(spin);
            }
        }
    }
    if (visible)
        SetFlags(qlr::TFL_VISIBLE);
    else
        ClearFlags(qlr::TFL_VISIBLE);
    Update();
    TakePartTail();
    ResumeDestroyAfterLoad();
}

} // namespace game
