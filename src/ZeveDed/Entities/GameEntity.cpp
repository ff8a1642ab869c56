#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Shell/GameNetwork.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Shell/DialogPlayer.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializereadrun.h"
#include "core/qlr_serializerun.h"
#include "math/qlr_roundtoint.h"
#include "models/qlr_animation.h"
#include "models/qlr_animslots.h"
#include "models/qlr_meshanimatedinstance.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsystem.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"
#include "world/qlr_shapes.h"

namespace game {

namespace {

constexpr float kRadToDeg = 57.29577951308232f;

// A placement a record may hold: finite, its axes no longer than a scale of
// 10,000 (so that a child's placement under its parent stays finite).
bool PlausibleMatrix(const qlr::Matrix43& m)
{
    constexpr float kMaxAxis = 1.0e4f;
    for (int r = 0; r < 4; ++r) {
        const qlr::Vector3& row = m.m[r];
        if (!IsFinite(row))
            return false;
        if (r < 3 && (std::fabs(row.x) > kMaxAxis || std::fabs(row.y) > kMaxAxis || std::fabs(row.z) > kMaxAxis))
            return false;
    }
    return true;
}

// The matrix with its negative zeros made positive (x + 0 is +0 for -0),
// so that equal placements write the same bytes whichever way the engine
// reached them.
qlr::Matrix43 WithoutNegativeZeros(const qlr::Matrix43& m)
{
    qlr::Matrix43 out = m;
    for (qlr::Vector3& row : out.m) {
        row.x += 0.0f;
        row.y += 0.0f;
        row.z += 0.0f;
    }
    return out;
}

// Whether the recorded index names this key in the source's definition.
bool SameKey(const qlr::EntitySource* source, qlr::uint key, const char* name)
{
    const qlr::EntityDef* def = source->GetDefinition();
    if (!def || key == qlr::EntityDef::NONE || key >= def->GetNumKeys())
        return false;
    const char* at = def->GetKeyName(key).cstr();
    return at && std::strcmp(at, name) == 0;
}

qlr::XSoundSystem* Sounds()
{
    return qlr::XSoundSystem::GetCurrent();
}

bool PlayingHandle(qlr::uint handle)
{
    return handle != qlr::SOUND_NOT_PLAYING && handle != qlr::SOUND_NO_SHADER;
}

// The deferred removal Destroy posts.
class RemoveCall : public qlr::ActionBase {
public:
    explicit RemoveCall(GameEntity* entity) : m_entity(entity) {}
    void Call() override { m_entity->Remove(); }

private:
    GameEntity* m_entity;
};

// The position in the save's stream, for messages about a record.
int StreamOffset(qlr::SerializeInputAdapter& in)
{
    return in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and the entity file

GameEntity::GameEntity(const qlr::Class* cls, const qlr::EntitySource* source) : qlr::Entity(cls, source)
{
    // The current world, which need not be the one the entity is given.
    qlr::BaseWorld* world = qlr::BaseWorld::Current();
    if (source) {
        if (const char* name = source->GetName().cstr())
            m_name = name;
        if (s_keepSourceIDs && source->GetID())
            SetID(source->GetID());
        ReadCoordsAndAngles(source);
    }
    if (world) {
        world->AddEntity(this);
        if (!m_name.empty())
            world->InsertNamedEntity(qlr::CStr(m_name.c_str()), this);
    }
    SetEventMask(qlr::EV_INIT);
}

GameEntity::~GameEntity()
{
    // An entity torn down without its class object's deletion still takes
    // its deferred calls with it.
    CancelDeferredCalls();
    // A client's copy of a server's object leaves its host's table.
    const GameSession* game = GetGame();
    if (game && game->IsClient())
        if (GameNetwork* network = GetGameNetwork())
            network->ForgetCopy(this);
}

bool GameEntity::SetKeepSourceIDs(bool keep)
{
    const bool previous = s_keepSourceIDs;
    s_keepSourceIDs = keep;
    return previous;
}

void GameEntity::RecordDefinitionKeys(const qlr::EntityDef* def)
{
    s_coordsKey = KeyOf(def, "coords");
    s_angleKey = KeyOf(def, "angle");
    s_angle2Key = KeyOf(def, "angle2");
    s_angle3Key = KeyOf(def, "angle3");
}

qlr::uint GameEntity::KeyOf(const qlr::EntityDef* def, const char* name)
{
    return def ? def->KeyIndex(qlr::CStr(name)) : qlr::EntityDef::NONE;
}

qlr::Vector3 GameEntity::ReadVector(const qlr::EntitySource* source, qlr::uint key, const char* name,
                                    const qlr::Vector3& def)
{
    return SameKey(source, key, name) ? source->GetVectorDef(key, def) : source->GetVectorDef(qlr::CStr(name), def);
}

float GameEntity::ReadFloat(const qlr::EntitySource* source, qlr::uint key, const char* name, float def)
{
    return SameKey(source, key, name) ? source->GetFloatDef(key, def) : source->GetFloatDef(qlr::CStr(name), def);
}

void GameEntity::ReadCoordsAndAngles(const qlr::EntitySource* source)
{
    if (!source)
        return;
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    const qlr::Vector3 at = ReadVector(source, s_coordsKey, "coords", zero);
    // The engine takes (elevation, heading, roll): "angle3" first.
    const qlr::Vector3 angles(ReadFloat(source, s_angle3Key, "angle3", 0.0f),
                              ReadFloat(source, s_angleKey, "angle", 0.0f),
                              ReadFloat(source, s_angle2Key, "angle2", 0.0f));
    // A value that is not finite is not taken.
    if (IsFinite(at))
        SetOrigin(at);
    if (IsFinite(angles))
        SetAngles(angles);
}

void GameEntity::InitFromSource(const qlr::EntitySource* source)
{
    if (source)
        LinkToSourceParent(source->GetID(), source->GetParentID());
}

void GameEntity::LinkToSourceParent(qlr::uint sourceId, qlr::uint parentId)
{
    qlr::BaseWorld* world = GetWorld();
    if (!world || world->IsEditMode() || !parentId)
        return;
    auto* parent = dynamic_cast<GameEntity*>(world->FindEntityByID(parentId));
    if (!parent || parent == this)
        return;
    parent->AddChildID(sourceId);
    const qlr::Class* parentClass = parent->GetClass();
    if (parentClass && parentClass->IsInherited("ScriptedEntity")) {
        // A subsidiary of the scripted entity, disabled until it enables
        // its subsidiaries.
        SetFlags(qlr::TFL_USER1);
        SetFlags(qlr::TFL_USER1 | qlr::TFL_USER2);
    }
}

bool GameEntity::HasEditableData()
{
    if (!m_name.empty() || GetThreads() || IsFlagSet(qlr::TFL_USER1))
        return true;
    const qlr::Class* cls = GetClass();
    if (!cls)
        return false;
    for (qlr::uint i = 0; i < cls->GetNumVariables(); ++i) {
        const qlr::Variable* member = cls->GetVariable(i);
        if (member && !(member->flags & 0x200u))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Names, flags and the complex switch

const char* GameEntity::GetName() const
{
    return m_name.empty() ? qlr::Entity::GetName() : m_name.c_str();
}

void GameEntity::Rename(const char* name)
{
    const std::string next = name ? name : "";
    qlr::BaseWorld* world = GetWorld();
    if (world && !m_name.empty() && next != m_name)
        world->RemoveNamedEntity(qlr::CStr(m_name.c_str()), this);
    m_name = next;
    if (world && !m_name.empty())
        world->InsertNamedEntity(qlr::CStr(m_name.c_str()), this);
}

qlr::CStr GameEntity::GetSourceName() const
{
    if (!m_name.empty())
        return qlr::CStr(m_name.c_str());
    return GetClass() ? qlr::CStr(GetClass()->GetName()) : qlr::CStr();
}

void GameEntity::SetVisible(bool visible)
{
    if (visible)
        SetFlags(qlr::TFL_VISIBLE, true);
    else
        ClearFlags(qlr::TFL_VISIBLE, true);
}

void GameEntity::SetActive(bool active)
{
    if (active)
        SetFlags(qlr::TFL_ACTIVE);
    else
        ClearFlags(qlr::TFL_ACTIVE);
}

void GameEntity::SetSolid(bool solid)
{
    if (solid)
        SetFlags(qlr::TFL_SOLID);
    else
        ClearFlags(qlr::TFL_SOLID);
}

void GameEntity::EnableShow()
{
    SetVisible(true);
    Update();
}

void GameEntity::DisableShow()
{
    SetVisible(false);
    Update();
}

void GameEntity::EnableComplex()
{
    ClearFlags(DEACTIVATED);
    OnComplexEnabled();
}

void GameEntity::DisableComplex()
{
    SetFlags(DEACTIVATED);
    OnComplexDisabled(false);
}

// ---------------------------------------------------------------------------
// Deletion and the deferred removal

void GameEntity::BeforeDelete()
{
    if (!m_name.empty()) {
        qlr::BaseWorld* world = GetWorld();
        qlr::ScriptModule* module = world ? world->GetScriptModule() : nullptr;
        if (qlr::Variable* global = module ? module->GetVariable(m_name.c_str()) : nullptr)
            global->Clear(nullptr);
        if (world)
            world->RemoveNamedEntity(qlr::CStr(m_name.c_str()), this);
    }
    if (GetNumSoundRefs()) {
        if (qlr::XSoundSystem* sounds = Sounds())
            sounds->EndSounds(this);
    }
    CancelDeferredCalls();
    OnDelete();
}

void GameEntity::OnDelete()
{
    SetObject(nullptr, nullptr);
}

void GameEntity::Destroy()
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        qlr::LogSeamF(3, "!!! Destroy of %s: no game runs deferred calls", GetSourceName().cstr());
        return;
    }
    queue->AddCall(new RemoveCall(this), this, true);
}

qlr::XSoundset* GameEntity::LoadSoundSet(const char* name)
{
    qlr::XSoundSystem* sounds = Sounds();
    qlr::XSoundset* set = sounds && name && *name ? sounds->GetSoundset(qlr::CStr(name)) : nullptr;
    if (!set)
        qlr::LogSeamF(4, "SoundSet Load Failed!  \"%s\"", name ? name : "");
    return set;
}

void GameEntity::Say(const char* name, float value)
{
    GameSession* game = GetGame();
    DialogPlayer* dialogs = game ? game->GetDialogPlayer() : nullptr;
    if (dialogs && name && *name)
        dialogs->Play(name, this, 2, 0, value, false);
}

void GameEntity::CancelDeferredCalls()
{
    GameSession* game = GetGame();
    if (qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr)
        queue->FlushCalls(this);
}

// ---------------------------------------------------------------------------
// Placement, physics and bounds

void GameEntity::SetPosition(const qlr::Vector3& position)
{
    SetOrigin(position);
    Update();
}

void GameEntity::SetOrientation(const qlr::Vector3& angles)
{
    SetAngles(angles.y, angles.x, angles.z);
    Update();
}

void GameEntity::EnablePhysics(bool on)
{
    if (!on && GetPhysics())
        DestroyPhysics();
    else if (on && !GetPhysics())
        CreatePhysics(4);
}

void GameEntity::ApplyImpulse(const qlr::Vector3& impulse)
{
    if (qlr::PhysicsController* body = GetPhysics())
        body->ApplyImpulse(impulse);
}

void GameEntity::ApplyImpulseIfLight(const qlr::Vector3& impulse)
{
    qlr::PhysicsController* body = GetPhysics();
    if (body && body->IsDynamic() && body->GetMass() < 5000.0f)
        body->ApplyImpulse(impulse);
}

float GameEntity::GetSpeed()
{
    qlr::PhysicsController* body = GetPhysics();
    if (!body)
        return 0.0f;
    // World units are 1/32 m; the answer is in km/h.
    return std::fabs(VectorToLocal(body->GetVelocity()).x) * 0.03125f * 3.6f;
}

qlr::Vector3 GameEntity::GetCenter()
{
    const qlr::VObject* object = GetVObject();
    if (!object)
        return GetOrigin();
    const qlr::AAB& box = object->GetBoundingBox();
    return CoordToParent((box.min + box.max) * 0.5f);
}

float GameEntity::GetBoundingRadius()
{
    const qlr::VObject* object = GetVObject();
    return object ? object->GetBoundingSphere() : 0.0f;
}

float GameEntity::GetHeading() const
{
    const qlr::Vector3& forward = IGetMatrix().m[0];
    if (forward.x == 0.0f && forward.y == 0.0f)
        return 0.0f;
    float heading = std::atan2(forward.y, forward.x) * kRadToDeg;
    if (heading < 0.0f)
        heading += 360.0f;
    return heading >= 360.0f ? 0.0f : heading;
}

float GameEntity::DistanceTo(const qlr::Vector3& point) const
{
    const qlr::Vector3 d = point - GetOrigin();
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

void GameEntity::UpdateMarker(const float*, float)
{
    m_markerVisible = !m_shownEntity || !m_shownEntity->IsDeleted();
}

bool GameEntity::MarkerHits(const qlr::Vector3& point)
{
    // On the map's plane: the markers stand at z 0.
    const qlr::Vector3 at = GetOrigin();
    const float dx = point.x - at.x;
    const float dy = point.y - at.y;
    return dx * dx + dy * dy <= m_markerRadius * m_markerRadius;
}

float GameEntity::GetDistanceTo(const GameEntity* other) const
{
    return other ? DistanceTo(other->GetOrigin()) : FLT_MAX;
}

float GameEntity::GetMissionTime(float divisor) const
{
    const GameSession* game = GetGame();
    if (divisor == 0.0f || !game)
        return 0.0f;
    return game->GetMissionTime() * (1.0f / divisor);
}

// ---------------------------------------------------------------------------
// Animation

qlr::Animation* GameEntity::PlayAnimation(qlr::Animation* animation)
{
    qlr::MeshObjectAnimatedInstance* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (!instance)
        return nullptr;
    instance->SetAnimSlot(this, 0, animation, nullptr, 0.0f, 0.0f, nullptr, 30.0f,
                          qlr::AF_FORCEFPS | qlr::AF_RESET);
    instance->SetFrame(this, 0, 0.0f);
    return animation;
}

qlr::Animation* GameEntity::LoadAnimationNamed(const char* name)
{
    if (!name || !*name || !qlr::g_pResources)
        return nullptr;
    qlr::VObjectResource* object = qlr::g_pResources->GetVObject(qlr::CStr(name), 0);
    qlr::Animation* animation = qlr::Animation::SafeCast(object);
    if (!animation && object)
        object->Release();
    return animation;
}

qlr::Animation* GameEntity::SetAnimation(const char* name)
{
    qlr::Animation* animation = LoadAnimationNamed(name);
    if (!animation)
        return nullptr;
    qlr::Animation* played = PlayAnimation(animation);
    // The slot keeps a reference of its own.
    animation->Release();
    return played;
}

qlr::Animation* GameEntity::SetAnimationFromPreload(int key)
{
    PreloadInfo* entry = GetSessionTables().FindAnimationPreload(key);
    qlr::Animation* animation = entry ? entry->GetAnimation() : nullptr;
    if (!animation)
        return nullptr;
    qlr::Animation* played = PlayAnimation(animation);
    animation->Release();
    return played;
}

void GameEntity::RemapMaterial(const char* from, const char* to)
{
    qlr::VObjectInstance* instance = GetInstance();
    const qlr::VObject* object = GetVObject();
    const qlr::VObjectSkinDef* skin = object ? object->GetDefaultSkin() : nullptr;
    if (!instance || !skin || !from || !to)
        return;
    qlr::VObjectSkinDef copy = *skin;
    copy.RemapMaterial(qlr::CStr(from), qlr::CStr(to));
    instance->SetSkin(copy);
}

void GameEntity::SetAnimPhase(qlr::Animation* animation, float phase)
{
    qlr::MeshObjectAnimatedInstance* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (!instance || !animation || !std::isfinite(phase) || animation->GetNumFrames() == 0)
        return;
    instance->SetFrame(this, 0, static_cast<float>(animation->GetNumFrames() - 1u) * phase);
    instance->Update(this);
}

// ---------------------------------------------------------------------------
// Sounds

qlr::Matrix33 GameEntity::GetSoundOrientation() const
{
    qlr::Matrix33 rotation;
    for (int i = 0; i < 3; ++i)
        rotation.m[i] = IGetMatrix().m[i];
    return rotation;
}

void GameEntity::OnSoundEnd(qlr::uint handle)
{
    ThrowEvent(this, qlr::EV_SOUNDEND, reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle)));
}

qlr::uint GameEntity::PlaySound(const char* shader)
{
    qlr::XSoundSystem* sounds = Sounds();
    if (!shader || !sounds)
        return qlr::SOUND_NOT_PLAYING;
    const qlr::uint scene = GetWorld() ? GetWorld()->GetListenerScene() : 0;
    return sounds->Play(scene, qlr::CStr(shader), SOUND_IN_RANGE, this, 0.0f);
}

qlr::uint GameEntity::PlaySound3D(const char* shader, float volume, bool flat)
{
    qlr::XSoundSystem* sounds = Sounds();
    if (!shader || !sounds)
        return qlr::SOUND_NOT_PLAYING;
    const qlr::uint scene = GetWorld() ? GetWorld()->GetListenerScene() : 0;
    const qlr::uint handle = sounds->Play(scene, qlr::CStr(shader), flat ? SOUND_FLAT : SOUND_POSITIONAL, this, 0.0f);
    if (volume != 1.0f && PlayingHandle(handle))
        sounds->SetVolume(handle, volume);
    return handle;
}

void GameEntity::StopSound(qlr::uint& handle)
{
    if (!PlayingHandle(handle))
        return;
    if (qlr::XSoundSystem* sounds = Sounds())
        sounds->EndSound(handle);
    handle = qlr::SOUND_NOT_PLAYING;
}

void GameEntity::SetSoundVolume(qlr::uint handle, float volume)
{
    qlr::XSoundSystem* sounds = Sounds();
    if (sounds && PlayingHandle(handle))
        sounds->SetVolume(handle, volume);
}

void GameEntity::ScaleSoundPitch(qlr::uint handle, float factor)
{
    qlr::XSoundSystem* sounds = Sounds();
    if (!sounds || !PlayingHandle(handle))
        return;
    const float frequency = static_cast<float>(sounds->GetSampleFrequency(handle)) * factor;
    if (!(frequency >= 0.0f) || frequency > 4.0e9f)
        return;
    sounds->SetFrequency(handle, static_cast<qlr::uint>(qlr::RoundToInt(frequency)));
}

// ---------------------------------------------------------------------------
// The game: events, network, debug marks

void GameEntity::CallOnGameEvent(const char* event)
{
    static ScriptEvent s_onGameEvent("OnGameEvent");
    s_onGameEvent.Raise(this, event);
}

void GameEntity::OnCarrierUnitEvent(qlr::Instance* unit, const char* event)
{
    static ScriptEvent s_onCarrierUnitEvent("OnCarrierUnitEvent");
    const GameSession* game = GetGame();
    CurrentWorldScope scope(game ? game->GetGameWorld() : nullptr);
    s_onCarrierUnitEvent.Raise(this, unit, event);
}

void GameEntity::OnCarrierOtherEvent(qlr::Instance* instance, qlr::Instance* unit, const char* event)
{
    static ScriptEvent s_onCarrierOtherEvent("OnCarrierOtherEvent");
    const GameSession* game = GetGame();
    CurrentWorldScope scope(game ? game->GetGameWorld() : nullptr);
    s_onCarrierOtherEvent.Raise(this, instance, unit, event);
}

bool GameEntity::IsOnServer() const
{
    const GameSession* game = GetGame();
    return game && game->IsServer() && GetWorld() && GetWorld() == game->GetGameWorld();
}

bool GameEntity::IsOnClient() const
{
    const GameSession* game = GetGame();
    return game && game->IsClient() && GetWorld() && GetWorld() == game->GetGameWorld();
}

qlr::NetHost* GameEntity::GetNetServer() const
{
    const GameSession* game = GetGame();
    return game ? game->GetNetHost() : nullptr;
}

void GameEntity::DebugMark()
{
    const GameSession* game = GetGame();
    const qlr::uint color = game && game->InCutscene() ? 0xFFFF0000u : 0xFF00FF00u;
    const qlr::Vector3 half(4.0f, 4.0f, 4.0f);
    qlr::Shape::CreateDiamond(GetOrigin() - half, GetOrigin() + half, color, 3);
}

void GameEntity::DebugMapMark(float x, float y)
{
    const GameSession* game = GetGame();
    CurrentWorldScope scope(game ? game->GetGameWorld() : nullptr);
    const qlr::Vector3 from(x, y, 0.0f);
    const float ends[4][2] = {{-300.0f, -300.0f}, {300.0f, -300.0f}, {300.0f, 300.0f}, {-300.0f, 300.0f}};
    for (const auto& end : ends)
        qlr::Shape::CreateLine(from, qlr::Vector3(x + end[0], y + end[1], 0.0f), 0xFFFFFFFFu, 3);
}

// ---------------------------------------------------------------------------
// The save record

void GameEntity::Serialize(qlr::SerializeOutputAdapter& out)
{
    qlr::Instance::Serialize(out);
    out.WriteUInt32(GetID());
    out.WriteString(qlr::CStr(m_name.c_str()));
    float period = 0.0f;
    float phase = 0.0f;
    const bool tick = GetTick(period, phase);
    Entity* parent = GetParent();
    {
        // Flags, events, placement and what follows them as one run.
        qlr::SerializeRun<64> run(out);
        // The engine's marks of work due at the next update are not the
        // entity's state: a record read back and written again is the same.
        run.UInt32(GetFlags() & ~TransientFlags);
        run.UInt32(GetEventMask());
        run.Matrix43(WithoutNegativeZeros(IGetMatrix()));
        run.UInt8(static_cast<std::uint8_t>((tick ? SAVED_TICK : 0) | (parent ? SAVED_PARENT : 0)));
        if (tick) {
            run.Float(phase);
            run.Float(period);
        }
    }
    if (parent) {
        out.WriteReference(INSTANCE_TAG, parent);
        out.WriteUInt32(GetParentPivot());
        out.WriteMatrix43(WithoutNegativeZeros(GetLocalMatrix()));
    }
}

void GameEntity::Serialize(qlr::SerializeInputAdapter& in)
{
    SavedEntity saved;
    if (ReadEntityRecord(in, saved))
        TakeEntityRecord(saved);
}

bool GameEntity::ReadEntityRecord(qlr::SerializeInputAdapter& in, SavedEntity& saved)
{
    qlr::Instance::Serialize(in);
    const int start = StreamOffset(in);
    saved.id = in.ReadUInt32();
    const char* text = in.ReadString();
    saved.name = text ? text : "";
    // Flags, events, placement and what follows them as one run.
    qlr::SerializeReadRun run(in);
    saved.flags = run.UInt32();
    saved.mask = run.UInt32();
    run.Matrix43(saved.matrix);
    saved.bits = run.UInt8();
    if (saved.bits & SAVED_TICK) {
        saved.phase = run.Float();
        saved.period = run.Float();
    }
    if (saved.bits & SAVED_PARENT) {
        saved.parent = run.Reference(INSTANCE_TAG);
        saved.pivot = run.UInt32();
        run.Matrix43(saved.local);
    }
    run.Flush();
    const std::uint8_t bits = saved.bits;
    const bool bad = in.HasReadError() || (bits & ~(SAVED_TICK | SAVED_PARENT)) || !PlausibleMatrix(saved.matrix) ||
                     ((bits & SAVED_TICK) && !(std::isfinite(saved.phase) && std::isfinite(saved.period))) ||
                     ((bits & SAVED_PARENT) && !PlausibleMatrix(saved.local));
    if (bad) {
        in.SetReadError();
        qlr::LogSeamF(3, "GameEntity record of %s at offset %d cannot be read; the entity keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return false;
    }
    return true;
}

void GameEntity::TakeEntityRecord(const SavedEntity& saved)
{
    if (saved.id)
        SetID(saved.id);
    // Renaming an unnamed entity to no name changes nothing.
    if (!saved.name.empty() || !m_name.empty())
        Rename(saved.name.c_str());
    // The deleted flag is the engine's own: a saved one is not taken.
    ClearFlags(GetFlags() & ~qlr::TFL_DELETED);
    SetFlags(saved.flags & ~qlr::TFL_DELETED);
    ClearEventMask(0xFFFFFFFFu);
    SetEventMask(saved.mask);
    SetMatrix(saved.matrix);
    if (saved.bits & SAVED_TICK)
        SetTickEx(saved.period, saved.phase);
    auto* parent = static_cast<qlr::Instance*>(saved.parent);
    Entity* parentEntity = nullptr;
    if (parent && qlr::ScriptContext::IsRegisteredInstance(parent) && parent != this &&
        dynamic_cast<qlr::EntityClass*>(parent->GetClass()))
        parentEntity = static_cast<Entity*>(parent);
    if (parentEntity && parentEntity->AddChild(this, saved.pivot))
        SetMatrix(saved.local);
}

} // namespace game
