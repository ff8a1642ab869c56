#include "ZeveDed/Entities/ScriptedEntity.h"

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/GameSession.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

ScriptedEntity::ScriptedEntity(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source)
{
    InitFromSource(source);
}

ScriptedEntity::~ScriptedEntity()
{
    // An entity torn down without its deletion leaves no listener behind.
    if (m_listening) {
        if (EnvironmentManager* environment = GetEnvironmentManager())
            environment->RemoveCarrierListener(this);
    }
}

bool ScriptedEntity::ListensToCarrier() const
{
    return (m_additional & CARRIER_LISTENER) && !(GetWorld() && GetWorld()->IsEditMode());
}

void ScriptedEntity::InitFromSource(const qlr::EntitySource* source)
{
    if (source) {
        SetOrigin(ReadVector(source, s_coordsKey, "coords", qlr::Vector3(0.0f, 0.0f, 0.0f)));
        m_additional = static_cast<std::uint32_t>(source->GetIntDef(qlr::CStr("additional"), 0));
        if (ListensToCarrier() && !m_listening) {
            if (EnvironmentManager* environment = GetEnvironmentManager()) {
                environment->AddCarrierListener(this);
                m_listening = true;
            }
        }
        GameEntity::DisableComplex();
    }
    Update();
}

void ScriptedEntity::OnDelete()
{
    // The visual object stays: the root's OnDelete is not run.
    if (m_listening) {
        if (EnvironmentManager* environment = GetEnvironmentManager())
            environment->RemoveCarrierListener(this);
        m_listening = false;
    }
}

void ScriptedEntity::EnableComplex()
{
    GameEntity::EnableComplex();
    SetEventMask(qlr::EV_FRAME);
    SetFlags(qlr::TFL_ACTIVE);
}

void ScriptedEntity::DisableComplex()
{
    GameEntity::DisableComplex();
    ClearEventMask(qlr::EV_FRAME);
    ClearFlags(qlr::TFL_ACTIVE);
}

void ScriptedEntity::EOnFrame(qlr::Entity*, int)
{
    static ScriptEvent s_onFrame("OnFrame");
    const GameSession* game = GetGame();
    qlr::Instance* actor = game ? game->GetControlledActor() : nullptr;
    const double slice = GetWorld() ? GetWorld()->GetTimeSlice() : 0.0;
    s_onFrame.Raise(this, actor, slice);
}

void ScriptedEntity::SetIndoor(bool on)
{
    if (!(m_additional & INDOOR))
        return;
    if (GameSession* game = GetGame())
        game->SetIndoorState(on);
}

void ScriptedEntity::EnableSubsidiaries()
{
    if (m_additional & SUBSIDIARIES)
        return;
    qlr::BaseWorld* world = GetWorld();
    unsigned enabled = 0;
    for (qlr::uint id : m_subsidiaries) {
        auto* entity = world ? dynamic_cast<GameEntity*>(world->FindEntityByID(id)) : nullptr;
        if (entity && entity->IsAlive()) {
            entity->EnableComplex();
            ++enabled;
        }
    }
    qlr::LogSeamF(0, "%s enabled %u of its %u subsidiaries", GetSourceName().cstr() ? GetSourceName().cstr() : "",
                  enabled, static_cast<unsigned>(m_subsidiaries.size()));
    SetIndoor(true);
    m_additional |= SUBSIDIARIES;
    static ScriptEvent s_enabled("OnSubsidiaresEnabled");
    s_enabled.Raise(this);
}

void ScriptedEntity::DisableSubsidiaries()
{
    if (!(m_additional & SUBSIDIARIES))
        return;
    qlr::BaseWorld* world = GetWorld();
    for (qlr::uint id : m_subsidiaries) {
        if (auto* entity = world ? dynamic_cast<GameEntity*>(world->FindEntityByID(id)) : nullptr)
            entity->DisableComplex();
    }
    SetIndoor(false);
    m_additional &= ~SUBSIDIARIES;
    static ScriptEvent s_disabled("OnSubsidiaresDisabled");
    s_disabled.Raise(this);
}

void ScriptedEntity::Serialize(qlr::SerializeOutputAdapter& out)
{
    GameEntity::Serialize(out);
    out.WriteUInt32(m_additional);
    out.WriteUInt32(static_cast<qlr::uint>(m_subsidiaries.size()));
    for (qlr::uint id : m_subsidiaries)
        out.WriteUInt32(id);
    out.WriteBool(IsComplexlyDisabled());
}

void ScriptedEntity::Serialize(qlr::SerializeInputAdapter& in)
{
    GameEntity::Serialize(in);
    if (in.HasReadError())
        return;
    const int start = in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
    const std::uint32_t additional = in.ReadUInt32();
    const qlr::uint count = in.ReadUInt32();
    // Grown as the IDs are read: a count the record cannot hold ends at
    // the first read past its end.
    std::vector<qlr::uint> ids;
    for (qlr::uint i = 0; i < count && !in.HasReadError(); ++i)
        ids.push_back(in.ReadUInt32());
    const bool disabled = in.ReadBool();
    if (in.HasReadError()) {
        qlr::LogSeamF(3, "ScriptedEntity record of %s at offset %d cannot be read; the entity keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return;
    }
    m_additional = additional;
    m_subsidiaries = std::move(ids);
    if (ListensToCarrier() && !m_listening) {
        if (EnvironmentManager* environment = GetEnvironmentManager()) {
            environment->AddCarrierListener(this);
            m_listening = true;
        }
    }
    // The saved state decides, whatever the flags of the root's record say.
    if (disabled)
        DisableComplex();
    else
        EnableComplex();
}

} // namespace game
