#include "ZeveDed/Entities/Parts/Door2.h"

#include <cmath>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Parts/AnimatedPartCallback.h"
#include "ZeveDed/Entities/Parts/NavNode.h"
#include "ZeveDed/Entities/Parts/NavNodeLookup.h"
#include "ZeveDed/Entities/Parts/PartObstacles.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animation.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptclass.h"
#include "sound/qlr_xsoundset.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_entitysource.h"
#include "world/qlr_worldrenderers.h"
#include "world/qlr_worldvisual.h"

namespace game {

namespace {

// The layers of a door's body: a dynamic door's and the others'.
constexpr std::uint32_t kDoorLayerDynamic = 64u;
constexpr std::uint32_t kDoorLayerStatic = 4096u;
// The mass a door's dynamic body takes.
constexpr float kDoorMass = 100.0f;
// The engine flag of a door standing as a static body.
constexpr qlr::uint kDoorStaticFlag = 0x400u;
// The flags of the world's entity query for the units in a door's way.
constexpr qlr::uint kDoorQueryFlags = 2u;
// The delay after which a door asked to close while it opened closes.
constexpr float kDoorLateClose = 1.0f;

template <class Row, class Getter>
const Row* DoorRowOf(Getter get, int id)
{
    if (id == -1)
        return nullptr;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const auto* list = store ? (store->*get)() : nullptr;
    const Row* row = list ? list->Get(id) : nullptr;
    // The dummy row stands for every unknown id: it is no row here.
    return row && row->ID != -1 ? row : nullptr;
}

int DoorRowId(const CDoorsTemplate* row) { return row ? row->ID : -1; }
int DoorRowId(const CEntityDoorTemplate* row) { return row ? row->ID : -1; }
int DoorRowId(const CHitZoneTemplate* row) { return row ? row->ID : -1; }
int DoorRowId(const CSoundSetTemplate* row) { return row ? row->ID : -1; }

template <class Row>
const Row* RealDoorRow(const Row* row)
{
    return row && row->ID != -1 ? row : nullptr;
}


// The animation of an Animation row: its preloaded one, else the one its
// Object names; with a reference the caller holds.
qlr::Animation* DoorAnimationOfRow(const CAnimationTemplate* row)
{
    if (!row)
        return nullptr;
    if (PreloadInfo* entry = GetSessionTables().FindAnimationPreload(row->ID)) {
        if (qlr::Animation* animation = entry->GetAnimation())
            return animation;
    }
    return GameEntity::LoadAnimationNamed(row->Object.c_str());
}

// Attached: the parent the source names is a scripted entity of the world
// (outside edit mode).
bool DoorParentIsScripted(const GameEntity* door, const qlr::EntitySource* source)
{
    qlr::BaseWorld* world = door->GetWorld();
    if (!world || world->IsEditMode() || !source->GetParentID())
        return false;
    const auto* parent = dynamic_cast<GameEntity*>(world->FindEntityByID(source->GetParentID()));
    const qlr::Class* cls = parent && parent != door ? parent->GetClass() : nullptr;
    return cls && cls->IsInherited("ScriptedEntity");
}

// The node of a bone (by name) in the instance's model; -1 without.
int DoorBoneNode(const qlr::MeshObjectAnimatedInstance* instance, const std::string& bone)
{
    if (!instance || bone.empty() || !qlr::g_pAnimationSystem)
        return -1;
    const qlr::MeshObject* mesh = instance->GetMeshObject();
    const qlr::uint extern_ = qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(bone.c_str()));
    if (!mesh || extern_ == 0xFFFFFFFFu)
        return -1;
    const int node = mesh->GetSkeleton().InternNodeIndex(extern_);
    return node >= 0 && qlr::uint(node) < instance->GetNumNodes() ? node : -1;
}

// Takes the first unit the world's query meets.
class DoorUnitFinder : public qlr::EntityIterator {
public:
    explicit DoorUnitFinder(const qlr::Entity* door) : m_door(door) {}
    bool FilterEntity(const qlr::Entity* entity) override
    {
        auto* game = dynamic_cast<GameEntity*>(const_cast<qlr::Entity*>(entity));
        return entity != m_door && game && game->IsUnit();
    }
    bool OnEntity(qlr::Entity*) override
    {
        found = true;
        return false;
    }
    bool found = false;

private:
    const qlr::Entity* m_door;
};

} // namespace

// ---------------------------------------------------------------------------
// Construction and set-up

Door2::Door2(const qlr::Class* cls, const qlr::EntitySource* source) : CPart(cls, source)
{
    ClearFlags(qlr::TFL_ACTIVE | qlr::TFL_SOLID);
    InitParentFromSource(source);
}

Door2::~Door2()
{
    if (m_animation)
        m_animation->Release();
    if (m_doorSoundSet)
        m_doorSoundSet->Release();
}

void Door2::InitParentFromSource(const qlr::EntitySource* source)
{
    CPart::InitParentFromSource(source);
    if (!source)
        return;
    const bool attached = DoorParentIsScripted(this, source);
    const std::string model = source->GetStringDef(qlr::CStr("model"), qlr::CStr("")).cstr();
    const std::string animation = source->GetStringDef(qlr::CStr("animation"), qlr::CStr("")).cstr();
    const int soundSetId = source->GetIntDef(qlr::CStr("soundset"), -1);
    const CSoundSetTemplate* soundSet = nullptr;
    if (soundSetId == -1 && m_component)
        soundSet = RealDoorRow(m_component->SoundSetRef);
    else
        soundSet = DoorRowOf<CSoundSetTemplate>(&DataTemplateStore::GetSoundSetList, soundSetId);
    m_soundSetRow = soundSet;
    m_autoClose = source->GetFloatDef(qlr::CStr("autoclose"), 0.0f);
    if (!std::isfinite(m_autoClose))
        m_autoClose = 0.0f;
    const float seconds = source->GetFloatDef(qlr::CStr("speed"), 0.0f);
    // A time that is not positive (or no number) opens in a second.
    m_speed = seconds > 0.0f && std::isfinite(seconds) ? 1.0f / seconds : 1.0f;
    GameEntity::Deactivate();
    m_doorFlags = static_cast<std::uint32_t>(source->GetIntDef(qlr::CStr("special"), 0));
    m_flags &= ~EPART_WEIGHT;
    if (!model.empty())
        SetModel(model.c_str());
    SetUp(!attached, animation, soundSet);
    if (GetInstance() && m_component)
        m_doorFlags |= HAS_COMPONENT;
}

void Door2::SetUp(bool activate, const std::string& animation, const CSoundSetTemplate* soundSet)
{
    if (!GetInstance() && m_component)
        ShowComponentModel(m_component->ID, (m_flags & EPART_ALTMODEL) != 0);
    if (GetInstance() && !animation.empty())
        TakeAnimation(GameEntity::LoadAnimationNamed(animation.c_str()));
    if (m_doorFlags & WATCHES_UNITS) {
        SetFlags(qlr::TFL_ACTIVE);
        SetEventMask(qlr::EV_FRAME);
    }
    if (activate)
        Activate();
    if (m_doorFlags & STARTS_OPEN) {
        m_target = OPENED;
        m_doorState = OPENED;
        m_position = 1.0f;
        ApplyPosition(0.0f);
    }
    LoadSoundSetOf(soundSet);
    if (qlr::VObjectInstance* instance = GetInstance())
        instance->SetFlags(InstanceFlags);
    Update();
}

std::vector<const CEntityDoorTemplate*> Door2::RowsOfContent(int contentId)
{
    std::vector<const CEntityDoorTemplate*> rows;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CEntityDoorTemplateList* list = store ? store->GetEntityDoorList() : nullptr;
    if (!list || contentId == -1)
        return rows;
    for (const CEntityDoorTemplate* row : list->GetRecords()) {
        if (!row || row->ID == -1)
            continue;
        const int content = row->ContentRef && row->ContentRef->ID != -1 ? row->ContentRef->ID : row->Content;
        if (content == contentId)
            rows.push_back(row);
    }
    return rows;
}

Door2* Door2::MakeForRow(GameEntity& owner, const CEntityDoorTemplate& row, const char* ownerKind)
{
    qlr::EntityManager* manager = qlr::g_pEntityManager;
    qlr::Entity* made = manager ? manager->CreateEntity(owner.GetWorld(), nullptr, qlr::CStr("Door2")) : nullptr;
    auto* door = dynamic_cast<Door2*>(made);
    if (!door) {
        qlr::LogSeamF(4, "%s '%s' cannot build the door of EntityDoor row %d", ownerKind,
                      owner.GetName() ? owner.GetName() : "", row.ID);
        if (made)
            made->Delete();
        return nullptr;
    }
    owner.AddChild(door, 0);
    door->SetUpFromRows(row.DoorsRef, row.HitZoneRef);
    door->SetOwner(&owner);
    const CEntityContentTemplate* slot = row.EntityContentRef;
    door->SetEntityContentId(slot && slot->ID != -1 ? slot->ID : row.EntityContent);
    return door;
}

void Door2::SetUpFromRows(const CDoorsTemplate* doors, const CHitZoneTemplate* hitZone)
{
    m_doorsRow = RealDoorRow(doors);
    m_hitZoneRow = RealDoorRow(hitZone);
    m_soundSetRow = m_doorsRow && RealDoorRow(m_doorsRow->ComponentRef)
                        ? RealDoorRow(m_doorsRow->ComponentRef->SoundSetRef)
                        : nullptr;
    if (m_doorsRow) {
        if (m_doorsRow->Physics)
            m_doorFlags |= FOLLOWS_ANIMATION;
        if (m_doorsRow->Dynamic)
            m_doorFlags |= DYNAMIC_BODY;
        InitFromComponent(m_doorsRow->ComponentRef ? m_doorsRow->ComponentRef->ID : m_doorsRow->Component);
        if (!RealDoorRow(m_doorsRow->AnimationRef)) {
            const qlr::VObject* model = GetVObject();
            qlr::LogSeamF(4, "Obsolete type of door. Entity '%s', model '%s'", GetName() ? GetName() : "",
                          model && model->GetName().cstr() ? model->GetName().cstr() : "");
        } else if (GetInstance()) {
            TakeAnimation(DoorAnimationOfRow(m_doorsRow->AnimationRef));
        }
    }
    Activate();
    m_boneNode = AttachBoneNode();
    LoadSoundSetOf(m_soundSetRow);
    if (m_doorsRow) {
        // A time that is not positive (or no number) opens in a second.
        const float seconds = m_doorsRow->Speed;
        m_speed = seconds > 0.0f && std::isfinite(seconds) ? 1.0f / seconds : 1.0f;
    }
}

void Door2::SetMoveTime(float seconds)
{
    // No time (or a time that is not a number) moves the door at once.
    m_speed = seconds > 0.0f && std::isfinite(seconds) ? 1.0f / seconds : 0.0f;
}

void Door2::TakeAnimation(qlr::Animation* animation)
{
    if (m_animation)
        m_animation->Release();
    m_animation = animation;
    // The model shows the animation's frames from its first slot.
    if (m_animation)
        PlayAnimation(m_animation);
}

void Door2::LoadSoundSetOf(const CSoundSetTemplate* row)
{
    if (!row)
        return;
    if (m_doorSoundSet)
        m_doorSoundSet->Release();
    m_doorSoundSet = GameEntity::LoadSoundSet(row->SetName.c_str());
}

int Door2::AttachBoneNode() const
{
    if (!m_doorsRow || m_doorsRow->AttachBone.empty())
        return -1;
    return DoorBoneNode(qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance()), m_doorsRow->AttachBone);
}

int Door2::GetEntityDoorRowId() const
{
    return DoorRowId(m_entityDoorRow);
}

void Door2::PreloadResources(const qlr::EntitySource* source)
{
    if (source && qlr::g_pResources) {
        for (const char* key : {"animation", "model"}) {
            const char* name = source->GetStringDef(qlr::CStr(key), qlr::CStr("")).cstr();
            if (name && *name) {
                if (qlr::VObjectResource* object = qlr::g_pResources->GetVObject(qlr::CStr(name), 0))
                    object->Release();
            }
        }
    }
    CPart::PreloadResources(source);
}

// ---------------------------------------------------------------------------
// Movement

bool Door2::InEditMode() const
{
    const qlr::BaseWorld* world = GetWorld();
    return world && world->IsEditMode();
}

void Door2::PlayDoorSound(const char* name)
{
    if (!m_doorSoundSet)
        return;
    const qlr::XSoundSetRef* sound = m_doorSoundSet->GetSound(qlr::CStr(name));
    if (sound && sound->IsSet())
        PlaySound(sound->GetShaderName().cstr());
}

void Door2::RaiseDoorEvent(bool opened)
{
    if (InEditMode())
        return;
    static ScriptEvent onOpen("OnOpen");
    static ScriptEvent onClose("OnClose");
    (opened ? onOpen : onClose).Raise(this);
}

bool Door2::ApplyPosition(float delta)
{
    bool end = false;
    m_position += delta * m_speed;
    if (m_position >= 1.0f) {
        m_position = 1.0f;
        end = true;
    } else if (m_position < 0.0f) {
        m_position = 0.0f;
        end = true;
    }
    if (auto* instance = m_animation ? qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance()) : nullptr) {
        SetAnimPhase(m_animation, m_position);
        // The animation is updated without time: the bones take the frame
        // now, not when the model is next drawn.
        if (qlr::WorldVisual* visual = qlr::WorldVisual::Of(GetVObject())) {
            visual->UpdateAnim(this, instance, 0.0f, 0, nullptr);
            instance->Update(this);
        }
        Update();
        // A body that follows the animation moves with the panel it shows.
        if (m_doorFlags & FOLLOWS_ANIMATION)
            AnimatedPartCallback::Apply(GetPhysics(), GetInstance());
    }
    return end;
}

void Door2::StartOpen()
{
    SetEventMask(qlr::EV_FRAME);
    SetFlags(qlr::TFL_ACTIVE);
    m_doorState = OPENING;
    if (!InEditMode())
        PlayDoorSound("open");
    m_autoTimer = 0.0f;
    m_pendingAuto = PENDING_NONE;
}

void Door2::StartClose()
{
    SetEventMask(qlr::EV_FRAME);
    SetFlags(qlr::TFL_ACTIVE);
    m_doorState = CLOSING;
    if (!InEditMode())
        PlayDoorSound("close");
    m_autoTimer = 0.0f;
    m_pendingAuto = PENDING_NONE;
}

void Door2::Open()
{
    if (m_doorState == BROKEN)
        return;
    if (IsLocked()) {
        PlayDoorSound("locked");
        return;
    }
    if (m_doorState == OPENED)
        return;
    m_target = OPENED;
    StartOpen();
    // A door that moves at once is open in the same step.
    if (m_speed <= 0.0f)
        Advance(0.0f);
}

void Door2::Close()
{
    if (m_doorState == CLOSED || m_doorState == BROKEN)
        return;
    m_target = CLOSED;
    StartClose();
    if (m_speed <= 0.0f)
        Advance(0.0f);
}

void Door2::AutoOpen(float seconds)
{
    if (m_doorState == OPENED)
        return;
    m_pendingAuto = PENDING_OPEN;
    m_autoTimer = std::isfinite(seconds) ? seconds : 0.0f;
    SetEventMask(qlr::EV_FRAME);
}

void Door2::AutoClose(float seconds)
{
    m_autoClose = std::isfinite(seconds) ? seconds : 0.0f;
    if (m_doorState == CLOSED)
        return;
    m_pendingAuto = PENDING_CLOSE;
    m_autoTimer = m_autoClose;
    SetEventMask(qlr::EV_FRAME);
}

qlr::AAB Door2::ObstructionBox(const qlr::AAB& box)
{
    qlr::AAB wide = box;
    const float size[3] = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
    int thinnest = 0;
    for (int i = 1; i < 3; ++i)
        if (size[i] < size[thinnest])
            thinnest = i;
    // The next axis: the second for the first, the first for the second,
    // the third itself for the third.
    const int next = thinnest == 0 ? 1 : (thinnest == 1 ? 0 : 2);
    const float grow = size[next] * 0.5f - size[thinnest];
    float* low[3] = {&wide.min.x, &wide.min.y, &wide.min.z};
    float* high[3] = {&wide.max.x, &wide.max.y, &wide.max.z};
    *low[thinnest] -= grow;
    *high[thinnest] += grow;
    return wide;
}

bool Door2::UnitInTheWay()
{
    qlr::BaseWorld* world = GetWorld();
    const qlr::VObject* model = GetVObject();
    if (!world || !model)
        return false;
    DoorUnitFinder finder(this);
    world->QueryEntitiesByOBB(nullptr, ObstructionBox(model->GetBoundingBox()), IGetMatrix(), &finder,
                              kDoorQueryFlags);
    return finder.found;
}

void Door2::EOnFrame(qlr::Entity* other, int extra)
{
    (void)other;
    (void)extra;
    // A bay set's door moves with its owner's tick.
    if (m_ownerDriven)
        return;
    const qlr::BaseWorld* world = GetWorld();
    Advance(world ? static_cast<float>(world->GetTimeSlice()) : 0.0f);
}

void Door2::Advance(float dt)
{
    if (!std::isfinite(dt))
        return;
    if ((m_doorFlags & WATCHES_UNITS) && !(m_doorFlags & LOCKED) && UnitInTheWay()) {
        if (m_doorState == CLOSED || m_doorState == CLOSING)
            StartOpen();
        else if (m_pendingAuto == PENDING_CLOSE && m_autoClose > 0.0f)
            m_autoTimer = m_autoClose;
    }
    if (m_autoTimer > 0.0f) {
        m_autoTimer -= dt;
        if (m_autoTimer <= 0.0f) {
            // Cleared before the action runs: what the action starts (a
            // door that moves at once may set its next close) stays.
            const std::uint32_t pending = m_pendingAuto;
            m_autoTimer = 0.0f;
            m_pendingAuto = PENDING_NONE;
            if (pending == PENDING_CLOSE)
                Close();
            else if (pending == PENDING_OPEN)
                Open();
        }
        return;
    }
    if (m_doorState != OPENING && m_doorState != CLOSING)
        return;
    const bool opening = m_doorState == OPENING;
    if (m_speed > 0.0f) {
        if (!ApplyPosition(opening ? dt : -dt))
            return;
    } else {
        // A door without a time to move is at its end at once.
        m_position = opening ? 1.0f : 0.0f;
        ApplyPosition(0.0f);
    }
    const bool opened = opening;
    m_doorState = opened ? OPENED : CLOSED;
    if (opened) {
        RaiseDoorEvent(true);
        if (m_doorState == OPENED) {
            if (m_target == CLOSED)
                AutoClose(kDoorLateClose);
            else if (m_autoClose > 0.0f)
                AutoClose(m_autoClose);
        }
    } else {
        RaiseDoorEvent(false);
    }
    EndOfMove();
}

void Door2::EndOfMove()
{
    if ((m_doorFlags & WATCHES_UNITS) || (m_doorState == OPENED && m_autoClose != 0.0f))
        return;
    ClearEventMask(qlr::EV_FRAME);
    if (!(m_doorFlags & DYNAMIC_BODY))
        ClearFlags(qlr::TFL_ACTIVE);
}

void Door2::GetAttachPosition(qlr::Vector3& out, const qlr::Vector3& offset)
{
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (m_boneNode < 0 || !instance || qlr::uint(m_boneNode) >= instance->GetNumNodes()) {
        out = GetOrigin();
        return;
    }
    qlr::Vector3 local = instance->GetNodeTransform(qlr::uint(m_boneNode)).m[3];
    if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f)
        local = local + offset;
    out = CoordToParent(local);
}

// ---------------------------------------------------------------------------
// The lock

void Door2::Lock()
{
    if (IsLocked())
        return;
    m_doorFlags |= LOCKED;
    const qlr::MeshObject* mesh = qlr::MeshObject::SafeCast(GetVObject());
    if (!mesh)
        return;
    const qlr::AAB& box = mesh->GetBoundingBox();
    NavNode* node = NavNodeLookup::Get().GetAt(CoordToParent((box.min + box.max) * 0.5f));
    if (!node || node->GetKind() != NavNode::DoorKind)
        return;
    m_lockObstacle = NavNodeLookup::Get().NewEntityObstacle(*this);
    if (m_lockObstacle)
        node->AttachObstacle(*m_lockObstacle);
}

void Door2::Unlock()
{
    if (!IsLocked())
        return;
    m_doorFlags &= ~LOCKED;
    if (m_lockObstacle) {
        const qlr::MeshObject* mesh = qlr::MeshObject::SafeCast(GetVObject());
        if (mesh) {
            const qlr::AAB& box = mesh->GetBoundingBox();
            NavNode* node = NavNodeLookup::Get().GetAt(CoordToParent((box.min + box.max) * 0.5f));
            if (node && node->GetKind() == NavNode::DoorKind)
                node->DetachObstacle(*m_lockObstacle);
        }
    }
    m_lockObstacle.reset();
}

// ---------------------------------------------------------------------------
// Physics, activation and looks

void Door2::CreatePhysicsBody(float mass, bool active, std::uint32_t layer)
{
    (void)layer;
    DestroyPhysics();
    if (!GetInstance())
        return;
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    if (!physics)
        return;
    if (m_doorFlags & DYNAMIC_BODY) {
        SetFlags(qlr::TFL_ACTIVE);
        mass = kDoorMass;
    }
    const std::uint32_t doorLayer = (m_doorFlags & DYNAMIC_BODY) ? kDoorLayerDynamic : kDoorLayerStatic;
    qlr::PhysicsController* body = nullptr;
    if (mass != 0.0f) {
        body = physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), GetParent() ? 0.0f : kDoorMass,
                                          doorLayer);
    } else {
        body = physics->CreateStaticBody(this, doorLayer);
        if (body)
            SetFlags(kDoorStaticFlag);
    }
    if (!body)
        return;
    m_bodyLayer = doorLayer;
    body->SetActive(active ? qlr::AS_ACTIVATE : qlr::AS_DEACTIVATE);
    SetFlags(qlr::TFL_SOLID);
    // The new body stands where the model shows the door, not where the
    // model was made.
    AnimatedPartCallback::Apply(body, GetInstance());
}

void Door2::DestroyPhysics()
{
    CPart::DestroyPhysics();
    ClearFlags(kDoorStaticFlag | qlr::TFL_SOLID);
}

void Door2::SetPhysicsEnabled(bool on)
{
    if (InEditMode())
        return;
    if (on)
        CreatePhysicsBody(0.0f, true, kDoorLayerStatic);
    else if (GetPhysics())
        DestroyPhysics();
    Update();
}

bool Door2::IsObstructing() const
{
    return GetPhysics() != nullptr && m_doorState != OPENED;
}

void Door2::Activate()
{
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    if (m_doorState != CLOSED && m_doorState != OPENED)
        SetFlags(qlr::TFL_ACTIVE);
    if (m_doorFlags & FOLLOWS_ANIMATION)
        SetPhysicsEnabled(true);
    GameEntity::Activate();
}

void Door2::Deactivate()
{
    ClearFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID | qlr::TFL_ACTIVE);
    SetPhysicsEnabled(false);
    GameEntity::Deactivate();
}

void Door2::RestoreIntactLook()
{
    CPart::RestoreIntactLook();
    m_boneNode = AttachBoneNode();
}

void Door2::ShowWreckedLook(bool withEffects)
{
    CPart::ShowWreckedLook(withEffects);
    if (m_entityDoorRow && m_entityDoorRow->DebrisAngle != 0.0f)
        SetAngles(qlr::Vector3(0.0f, m_entityDoorRow->DebrisAngle, 0.0f));
    m_boneNode = AttachBoneNode();
}

void Door2::ReloadAnimation()
{
    if (m_doorsRow && RealDoorRow(m_doorsRow->AnimationRef) && GetInstance())
        TakeAnimation(DoorAnimationOfRow(m_doorsRow->AnimationRef));
    else
        TakeAnimation(nullptr);
    if (m_doorState != CLOSED)
        ApplyPosition(0.0f);
}

void Door2::ReleaseAnimation()
{
    TakeAnimation(nullptr);
}

void Door2::CleanUp()
{
    m_lockObstacle.reset();
    CPart::CleanUp();
    TakeAnimation(nullptr);
    if (m_doorSoundSet) {
        m_doorSoundSet->Release();
        m_doorSoundSet = nullptr;
    }
}

// ---------------------------------------------------------------------------
// The save record

void Door2::Serialize(qlr::SerializeOutputAdapter& out)
{
    const char* name = m_animation && m_animation->GetName().cstr() ? m_animation->GetName().cstr() : "";
    out.WriteString(qlr::CStr(name));
    out.WriteUInt32(static_cast<std::uint32_t>(DoorRowId(m_soundSetRow)));
    out.WriteUInt32(static_cast<std::uint32_t>(DoorRowId(m_doorsRow)));
    out.WriteUInt32(static_cast<std::uint32_t>(DoorRowId(m_entityDoorRow)));
    out.WriteUInt32(static_cast<std::uint32_t>(DoorRowId(m_hitZoneRow)));
    out.WriteUInt8(static_cast<std::uint8_t>(m_doorState));
    out.WriteUInt8(static_cast<std::uint8_t>(m_pendingAuto));
    out.WriteUInt8(static_cast<std::uint8_t>(m_target));
    out.WriteFloat(m_position);
    out.WriteFloat(m_speed);
    out.WriteFloat(m_autoTimer);
    out.WriteFloat(m_autoClose);
    out.WriteUInt32(m_doorFlags);
    out.WriteUInt32(static_cast<std::uint32_t>(m_boneNode));
    out.WriteUInt32(static_cast<std::uint32_t>(m_entityContentId));
    CPart::Serialize(out);
}

void Door2::Serialize(qlr::SerializeInputAdapter& in)
{
    const char* text = in.ReadString();
    std::string animation = text ? text : "";
    const int soundSetId = static_cast<int>(in.ReadUInt32());
    const int doorsId = static_cast<int>(in.ReadUInt32());
    const int entityDoorId = static_cast<int>(in.ReadUInt32());
    const int hitZoneId = static_cast<int>(in.ReadUInt32());
    const std::uint32_t state = in.ReadUInt8();
    const std::uint32_t pending = in.ReadUInt8();
    const std::uint32_t target = in.ReadUInt8();
    float values[4];
    bool finite = true;
    for (float& v : values) {
        v = in.ReadFloat();
        finite = finite && std::isfinite(v);
    }
    const std::uint32_t flags = in.ReadUInt32();
    const int boneNode = static_cast<int>(in.ReadUInt32());
    const int contentId = static_cast<int>(in.ReadUInt32());
    const bool known = state >= CLOSED && state <= BROKEN && pending <= PENDING_OPEN &&
                       (target == CLOSED || target == OPENED);
    if (in.HasReadError() || !finite || !known) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Door record of %s cannot be read; the door keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "");
        return;
    }
    CPart::Serialize(in);
    if (in.HasReadError())
        return;

    // The record is whole: it is taken.
    m_soundSetRow = DoorRowOf<CSoundSetTemplate>(&DataTemplateStore::GetSoundSetList, soundSetId);
    m_doorsRow = DoorRowOf<CDoorsTemplate>(&DataTemplateStore::GetDoorsList, doorsId);
    m_entityDoorRow = DoorRowOf<CEntityDoorTemplate>(&DataTemplateStore::GetEntityDoorList, entityDoorId);
    m_hitZoneRow = DoorRowOf<CHitZoneTemplate>(&DataTemplateStore::GetHitZoneList, hitZoneId);
    m_doorState = state;
    m_pendingAuto = pending;
    m_target = target;
    m_position = values[0];
    m_speed = values[1];
    m_autoTimer = values[2];
    m_autoClose = values[3];
    // A lock held before the load lets its node go; the saved one takes
    // the node again once the model is there.
    Unlock();
    m_doorFlags = flags & ~LOCKED;
    m_boneNode = boneNode;
    m_entityContentId = contentId;
    if (!GetInstance() && m_component)
        ShowComponentModel(m_component->ID, (m_flags & EPART_ALTMODEL) != 0);
    if (GetInstance() && !animation.empty()) {
        // A name from the save is resolved only inside the mounted data
        // roots; any other keeps the animation the door has.
        if (IsDataRootModelName(animation)) {
            TakeAnimation(GameEntity::LoadAnimationNamed(animation.c_str()));
        } else {
            qlr::LogSeamF(3, "!!! Door %s: the saved animation \"%s\" lies outside the data roots; the door keeps its own",
                          GetSourceName().cstr() ? GetSourceName().cstr() : "", animation.c_str());
        }
    }
    if (!IsDeactivated())
        Activate();
    LoadSoundSetOf(m_soundSetRow);
    if (qlr::VObjectInstance* instance = GetInstance())
        instance->SetFlags(InstanceFlags);
    if ((m_doorFlags & WATCHES_UNITS) || m_doorState != m_target || m_pendingAuto != PENDING_NONE) {
        SetEventMask(qlr::EV_FRAME);
        SetFlags(qlr::TFL_ACTIVE);
    }
    if (m_doorState != CLOSED)
        ApplyPosition(0.0f);
    if (flags & LOCKED)
        Lock();
    Update();
}

} // namespace game
