// The character's frame update and control update: player input or the AI
// into movement flags and animation requests, the ground probe under the
// feet, and burning on lava.
#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterAnimController.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Shell/GameSession.h"
#include "datalib/generated/TemplateRecords.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "net/qlr_nethost.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_waterdecaldesc.h"

namespace game {

namespace {

// An item that carries this flag is held ready (armed) while moving.
constexpr unsigned ItemArmedFlag = 0x20;
// Water step decals: the least step between two, the longest step that
// still leaves one, how far ahead of the foot it lies and how it drifts.
constexpr float DecalStep = 16.0f;
constexpr float DecalJump = 48.0f;
constexpr float DecalAhead = 16.0f;
const qlr::Vector2 DecalOffset(0.0f, -0.5f);

float Sign(float value)
{
    return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f;
}


} // namespace

// ---------------------------------------------------------------------------
// Frame update

void Character::EOnFrame(qlr::Entity*, int)
{
    const bool expiring = m_wreckTime > 0.0f;
    if (expiring)
        TickWreck();
    if (m_traits & NoAI)
        return;
    qlr::BaseWorld* world = GetWorld();
    if (!(world && world->IsEditMode()) && m_inAnimatedMotion)
        UpdateFace(TimeSlice());
    if (!expiring) {
        if (IsOnClient())
            OnViewChanged();
        else
            ProbeGround();
        UpdateBurnDamage(false);
        UpdateBurnEffect();
        UpdateStrategicPath(1.0f);
    }
    EntityAI* ai = GetAI();
    if (!expiring && ai && IsAIDriven()) {
        if (ai->m_hasMovement) {
            m_heading = ai->m_movement.heading;
            SetViewHeading(WrapAngle360(m_heading * (180.0f / qlr::PI)));
        }
        UpdateAIWeapons();
        // The view sensor looks along the head bone's second axis.
        if (qlr::Matrix43 head; FaceNodeWorld(BoneHead, head)) {
            ai->m_viewDirection = head.m[1];
            TurnViewSensor(head.m[1]);
        }
    }
    if (!expiring && !m_inAnimatedMotion)
        SetAngles(0.0f, GetViewHeading(), 0.0f);
    if (!expiring)
        SimulateItems();
    if ((m_flagsD & FrameHandled) || IsOnClient() || m_inAnimatedMotion)
        UpdateHUDTarget();
    m_flagsD |= FrameHandled;
    if (expiring)
        return;
    if (IsOnServer())
        if (qlr::NetHost* host = GetNetServer(); host && GetNetObjectId() > 0)
            host->UpdateNetObject(static_cast<unsigned short>(GetNetObjectId()), this, 0);
    UpdateShakes();
}

void Character::ProbeGround()
{
    EntityAI* ai = GetAI();
    if (!ai || !ai->m_hasMovement)
        return;
    m_flagsA &= std::uint8_t(~OnGround);
    const qlr::Vector3 position = GetOrigin();
    const float dx = position.x - m_lastProbePos.x;
    const float dy = position.y - m_lastProbePos.y;
    if (dx * dx + dy * dy <= 2.0f)
        return;
    m_lastProbePos = position;
    InteractiveSession* session = InteractiveSession::Get();
    qlr::Vector3 direction(0.0f, 0.0f, 0.0f);
    if (GameEntity* controlled = session ? session->GetControlledEntity() : nullptr) {
        const qlr::Vector3 axis = controlled->IGetMatrix().m[0];
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y);
        if (length >= 0.001f)
            direction = qlr::Vector3(axis.x / length, axis.y / length, 0.0f);
    }
    const unsigned flags = ai->m_movement.flags;
    if (flags & MoveBackward)
        direction = direction * -1.0f;
    if (flags & MoveRight)
        direction = qlr::Vector3(direction.y, -direction.x, 0.0f);
    else if (flags & MoveLeft)
        direction = qlr::Vector3(-direction.y, direction.x, 0.0f);
    const qlr::Vector3 probe = position + direction * 32.0f;
    InteractiveSession::GroundHit hit;
    const bool found = session && session->TraceGround(probe + qlr::Vector3(0.0f, 0.0f, 32.0f),
                                                       probe - qlr::Vector3(0.0f, 0.0f, 64.0f), this, false, hit);
    if (found) {
        // The top byte of a surface word that is no surface kind (a
        // terrain's flags) names no surface; kept, it would make the
        // character's save record unreadable.
        m_surfaceKind = hit.surface >= 0 && hit.surface <= LastSurfaceKind ? hit.surface : NoSurface;
        if (hit.terrain)
            FlattenGrassAt(probe);
        float level = 0.0f;
        const bool underWater = GetWaterLevel(level) && level > hit.point.z;
        if (underWater)
            m_surfaceKind = SurfaceLiquid;
        if (m_surfaceKind == SurfaceLiquid)
            StepWaterDecal(qlr::Vector3(probe.x, probe.y, underWater ? level : hit.point.z));
        m_flagsA |= OnGround;
    } else {
        const CharacterServices::PlayerInput input = CharacterServices::Get().GetPlayerInput(this, false);
        if (input.paused || UpdateFall())
            m_flagsA |= OnGround;
    }
    SetFlagD(OnLava, m_surfaceKind == SurfaceLava);
    m_flagsC = std::uint8_t(m_surfaceKind == SurfaceLiquid ? (m_flagsC | InWaterSurface) : (m_flagsC & ~InWaterSurface));
}

void Character::StepWaterDecal(const qlr::Vector3& point)
{
    const CCharactersTemplate* row = GetCharacterRow();
    const CDecalTemplate* decal = row ? row->StepWaterDecalRef : nullptr;
    if (!decal || decal->ID == -1)
        return;
    if (!m_stepDecalMaterial)
        m_stepDecalMaterial = LoadDecalMaterial(decal->Object.c_str());
    const qlr::Vector2 step(point.x - m_lastDecalPos.x, point.y - m_lastDecalPos.y);
    const float length = std::sqrt(step.x * step.x + step.y * step.y);
    if (length < DecalStep)
        return;
    m_lastDecalPos = point;
    if (length > DecalJump)
        return;
    const qlr::Vector2 direction(step.x / length, step.y / length);
    const qlr::Vector3 centre(point.x + direction.x * DecalAhead, point.y + direction.y * DecalAhead, point.z);
    const qlr::WaterDecalDesc desc(centre, qlr::Vector2(0.0f, 0.0f), direction, DecalOffset, decal->MinSize * 32.0f,
                                   decal->MaxSize * 32.0f, m_stepDecalMaterial);
    AddStepDecal(desc, decal->Time);
}

qlr::Material* Character::LoadDecalMaterial(const char* name)
{
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    if (!materials || !name || !*name)
        return nullptr;
    qlr::Material* held = materials->FindMaterial(qlr::CStr(name));
    if (!held && (held = materials->GetMaterial(qlr::CStr(name))) != nullptr)
        held->AddRef();
    return held;
}

void Character::AddStepDecal(const qlr::WaterDecalDesc& desc, float lifetime)
{
    if (qlr::BaseWorld* world = GetWorld())
        world->AddWaterDecal(&desc, lifetime, this);
}

void Character::FlattenGrassAt(const qlr::Vector3& point)
{
    qlr::BaseWorld* world = GetWorld();
    if (qlr::Terrain* terrain = world && world->GetTerrainsCount() > 0 ? world->GetTerrain(0) : nullptr)
        terrain->FlattenGrass(qlr::Vector2(point.x, point.y), 1.0f, false);
}

void Character::UpdateBurnEffect()
{
    CharacterServices& services = CharacterServices::Get();
    if (IsBurning() && !m_burnEffect) {
        const CEffectTemplate* effect = GetBurnEffectRow();
        if (effect && effect->Particle > 0) {
            m_burnEffect = services.MakeBurnEffect(this, effect->Particle);
            if (m_burnEffect)
                PlaySetSound("burn");
        }
    } else if (!IsBurning() && m_burnEffect) {
        services.RemoveBurnEffect(m_burnEffect);
        m_burnEffect = nullptr;
    }
    if (m_burnEffect)
        services.UpdateBurnEffect(m_burnEffect);
}

// ---------------------------------------------------------------------------
// Control update

void Character::EOnPostFrame(qlr::Entity*, int)
{
    GameSession* game = GetGame();
    const bool client = game && game->IsClient();
    // The look input is taken only where it turns the view; a client's
    // goes to the server with its input.
    const bool looks = IsSelected() && !client && !(m_traits & Wreck) && (m_flagsD & MayRotate);
    const CharacterServices::PlayerInput input = CharacterServices::Get().GetPlayerInput(this, looks);
    const CCharactersTemplate* row = GetCharacterRow();
    if (looks && !input.paused) {
        SetViewHeading(GetViewHeading() + input.lookX * input.sensitivity);
        float pitch = GetViewPitch() + input.lookY * input.sensitivity;
        if (row && row->SpineMin <= row->SpineMax)
            pitch = std::clamp(pitch, row->SpineMin, row->SpineMax);
        SetViewPitch(pitch);
    }
    EntityAI* ai = GetAI();
    const CEntityTemplate* entityRow = GetStyleInfo() ? GetStyleInfo()->entity : nullptr;
    const float noise = entityRow ? float(entityRow->MotionNoiseDistance) : 0.0f;
    if (!IsAIDriven() && !client && IsSelected()) {
        const bool mayMove = (m_flagsD & MayMove) != 0;
        m_inputForward = mayMove ? std::clamp(input.forward, -1.0f, 1.0f) : 0.0f;
        m_inputSide = mayMove ? std::clamp(input.strafe, -1.0f, 1.0f) : 0.0f;
        Forsage(input.walk);
        m_heading = GetViewHeading() * (qlr::PI / 180.0f);
        std::uint32_t flags = 0;
        if (m_inputForward > 0.0f)
            flags |= MoveForward;
        else if (m_inputForward < 0.0f)
            flags |= MoveBackward;
        if (m_inputSide < 0.0f)
            flags |= MoveLeft;
        else if (m_inputSide > 0.0f)
            flags |= MoveRight;
        if (m_flagsD & Crouching)
            flags |= MoveCrouch;
        if (m_forsageTime == 0.0f)
            flags |= MoveWalk;
        m_flagsA |= CombatWanted;
        flags |= MoveCombat;
        // The item's flag word: 0x20, held ready while moving.
        Item* item = GetUsableCurrentItem();
        const bool armed = item && (item->GetFlags() & ItemArmedFlag);
        if (item && !armed && m_forsageTime != 0.0f && m_inputForward > 0.1f)
            m_flagsA &= std::uint8_t(~CombatWanted);
        if (m_animController)
            m_animController->SetCombatMode((m_flagsA & CombatWanted) != 0);
        const qlr::Matrix43& m = IGetMatrix();
        m_moveDirection = m.m[0] * Sign(m_inputForward) + m.m[1] * -Sign(m_inputSide);
        m_animInput.direction = m.m[0];
        m_animInput.movementFlags = flags;
        if (ai) {
            if (std::fabs(m_inputForward) <= 0.001f)
                ai->m_noise = 32.0f;
            else
                ai->m_noise = 32.0f * noise * (m_forsageTime == 0.0f ? 1.0f : 2.0f);
        }
        flags |= m_leanRequest;
        if (ai && m_animController)
            m_animController->UpdateMovement(m.m[0], 0.0f, GetViewPitch(), flags, 45.0f, armed);
    } else if (ai && ai->m_hasMovement) {
        const EntityAI::Movement& movement = ai->m_movement;
        const qlr::Vector3 target = ai->m_aimPoint;
        const float speed2 = movement.speed * movement.speed;
        ai->m_noise = speed2 < 16.0f ? 32.0f : 32.0f * noise * ((movement.flags & MoveWalk) ? 0.5f : 1.0f);
        const bool hasTarget = !(std::fabs(target.x) <= 0.001f && std::fabs(target.y) <= 0.001f &&
                                 std::fabs(target.z) <= 0.001f);
        if (hasTarget && GetUsableCurrentItem())
            AimItemAt(nullptr, target);
        if (m_animController) {
            m_animController->SetCombatMode(hasTarget);
            m_animController->UpdateAim(nullptr, nullptr, movement.flags, 0.0f, target, 45.0f);
        }
        m_animInput.direction = ai->GetMoveVector();
        m_animInput.movementFlags = movement.flags;
    }
    UpdateHUDTarget();
    m_flagsD &= std::uint8_t(~FrameHandled);
}

} // namespace game
