#include "ZeveDed/StrategyMap/Exquisite.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/PreloadInfo.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "ZeveDed/StrategyMap/CarrierTelemetry.h"
#include "ZeveDed/StrategyMap/IslandTelemetry.h"
#include "ZeveDed/StrategyMap/MapZoom.h"
#include "ZeveDed/StrategyMap/StrategyGeometry.h"
#include "ZeveDed/StrategyMap/StrategyRadarLine.h"
#include "ZeveDed/StrategyMap/UnitTelemetry.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/TemplateAccess.h"
#include "datalib/generated/TemplateLists.h"
#include "math/qlr_matrix.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

bool Finite(float v)
{
    return std::isfinite(v);
}

// A new entity of the named class of the marker's module in the marker's
// world; null when there is none or it is not a T.
template <class T> T* NewInWorld(const Exquisite& marker, const char* className)
{
    qlr::Class* cls = marker.GetClass();
    qlr::ScriptModule* module = cls ? cls->GetModule() : nullptr;
    if (!module)
        return nullptr;
    CurrentWorldScope scope(marker.GetWorld());
    qlr::Instance* made = module->New(className, true, nullptr);
    T* child = dynamic_cast<T*>(made);
    if (!child && made)
        made->Delete();
    return child;
}

template <class T> void DeleteOwned(T*& child)
{
    T* gone = child;
    child = nullptr;
    if (gone)
        gone->Delete();
}

std::uint32_t WithAlpha(std::uint32_t argb, float alpha)
{
    const float a = std::clamp(Finite(alpha) ? alpha : 0.0f, 0.0f, 1.0f);
    return (argb & 0x00FFFFFFu) | (std::uint32_t(a * 255.0f) << 24);
}

// The zoom value a marker's unit ring takes for its radius.
float SelectionRadius(int kind)
{
    return strategymap::MapZoom::Value(kind == Exquisite::KindCarrier ? strategymap::MapZoom::ScaleCarrierSelection
                                                                      : strategymap::MapZoom::ScaleUnitSelection);
}

// Attaches the visual object of the preloaded ExquisiteObject `key` to the
// entity and answers it (null for -1 or a key without a preload).
qlr::VObject* AttachPreloaded(Colorizable& entity, int key)
{
    PreloadInfo* preload = key != -1 ? GetSessionTables().FindPreloadComponent(key) : nullptr;
    qlr::VObjectResource* resource = preload ? preload->GetObject() : nullptr;
    qlr::VObject* symbol = qlr::VObject::SafeCast(resource);
    if (symbol)
        entity.SetObject(symbol, nullptr);
    // The entity's instance keeps a reference of its own.
    if (resource)
        resource->Release();
    return symbol;
}

// The model of the preloaded key: shown when its object was found, hidden
// otherwise (the key is kept either way).
void ShowPreloaded(Colorizable& entity, int key)
{
    entity.SetModel(key, AttachPreloaded(entity, key));
}

// The carrier record of the controlled side (null without one).
const CarrierBasic* ControlledCarrierRecord()
{
    InteractiveSession* session = InteractiveSession::Get();
    UnitOwner* player = session ? session->GetControlledOwner() : nullptr;
    return player ? dynamic_cast<const CarrierBasic*>(player->GetCarrierBasic()) : nullptr;
}

// The radar sweep of the controlled side's carrier marker (null without one).
const StrategyRadarLine* ControlledRadarLine()
{
    const CarrierBasic* record = ControlledCarrierRecord();
    const auto* marker = record ? dynamic_cast<const Exquisite*>(record->GetMarker()) : nullptr;
    const CarrierTelemetry* telemetry = marker ? marker->GetCarrierTelemetry() : nullptr;
    return telemetry ? telemetry->GetRadarLine() : nullptr;
}

// The colour with its alpha byte set from a byte value (truncated, held to
// 0..255).
std::uint32_t WithAlphaByte(std::uint32_t argb, float alpha)
{
    const float a = std::clamp(Finite(alpha) ? alpha : 0.0f, 0.0f, 255.0f);
    return (argb & 0x00FFFFFFu) | (std::uint32_t(a) << 24);
}

qlr::Matrix43 Placed(float heading, float scale, const qlr::Vector3& at)
{
    qlr::Matrix43 m(true);
    m.SetRotationZ(heading);
    for (int i = 0; i < 3; ++i)
        m.m[i] = m.m[i] * scale;
    m.m[3] = at;
    return m;
}

} // namespace

Exquisite::Exquisite(const qlr::Class* cls, const qlr::EntitySource* source) : Colorizable(cls, source)
{
    SetFlags(1u, false);
    SetEventMask(8u);
}

Exquisite::~Exquisite()
{
    if (m_markerOwner)
        m_markerOwner->UnbindMarker();
}

void Exquisite::InitFromDefinition(int id, int variant)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CExquisiteDefTemplateList* list = store ? store->GetExquisiteDefList() : nullptr;
    const CExquisiteDefTemplate* record = list && id >= 0 ? list->GetById(id) : nullptr;
    SetDefinition(record && record->ID != -1 ? record : nullptr, 0xFFFFFFFFu, variant);
    ClearFlags(2u, false);
    SetFlags(1u, false);
    qlr::Entity::Update();
}

void Exquisite::SetDefinition(const CExquisiteDefTemplate* record, std::uint32_t colour, int variant)
{
    m_definition = record;
    if (record && !record->Rotate)
        m_flags |= FlagNoTurn;
    const CExquisiteObjectTemplate* object =
        record && variant >= 0 && variant <= 2 ? ExquisiteObjectForState(*record, variant) : nullptr;
    const int key = object && object->ID != -1 ? object->ID : -1;
    qlr::VObject* symbol = AttachPreloaded(*this, key);
    SetModel(symbol ? key : -1, symbol);
    SetBaseColour(colour);
}

void Exquisite::SetOwner(InteractiveEntity* owner)
{
    m_owner.Set(owner);
    if (!owner || m_kind == KindWayPoint)
        return;
    if (owner->IsUnit()) {
        m_flags |= FlagUnit;
        if (dynamic_cast<Carrier*>(owner)) {
            m_kind = KindCarrier;
            const UnitOwner* player = owner->GetHolderOwner();
            if (!m_carrierTelemetry && player && player->IsLocalOwner())
                CreateCarrierTelemetry(*player);
        } else {
            m_kind = dynamic_cast<Character*>(owner) ? KindCharacter : KindVehicle;
        }
        if (owner->IsCarrierUnit())
            CreateUnitTelemetry(owner, SelectionRadius(m_kind));
    } else {
        m_kind = dynamic_cast<Building*>(owner) ? KindBuilding : KindVehicle;
    }
    if (const UnitOwner* player = GetOwnerPlayer())
        SetBaseColour(player->GetColourEntry(0));
}

InteractiveEntity* Exquisite::GetFollowedEntity() const
{
    return m_owner.Get();
}

EntityBasic* Exquisite::GetSource() const
{
    return dynamic_cast<EntityBasic*>(m_markerOwner);
}

UnitOwner* Exquisite::GetOwnerPlayer() const
{
    if (InteractiveEntity* owner = m_owner.Get())
        return owner->GetHolderOwner();
    const EntityBasic* source = GetSource();
    return source ? source->GetPlayer() : nullptr;
}

void Exquisite::CreateCarrierTelemetry(const UnitOwner& player)
{
    m_carrierTelemetry = NewInWorld<CarrierTelemetry>(*this, "CarrierTelemetry");
    if (!m_carrierTelemetry)
        return;
    m_carrierTelemetry->CreateMeshes();
    m_carrierTelemetry->SetRange(player.GetCarrierTelemetryRange());
    m_carrierTelemetry->SetSecondRange(player.GetCarrierSecondRange());
}

void Exquisite::SetSource(EntityBasic& record)
{
    UnitOwner* player = record.GetPlayer();
    if (player)
        SetBaseColour(player->GetColourEntry(0));
    if (record.IsCarrier()) {
        if (!m_carrierTelemetry && player && player->IsLocalOwner())
            CreateCarrierTelemetry(*player);
        m_kind = KindCarrier;
    } else {
        m_kind = record.GetKind() == EntityBasic::KindBarque ? KindBarque : KindVehicle;
    }
    InteractiveEntity* unit = record.GetEntity();
    CreateUnitTelemetry(unit, SelectionRadius(m_kind));
    if (unit && m_kind == KindVehicle)
        SetOwner(unit);
    else
        m_flags |= FlagUnit;
}

void Exquisite::CreateUnitTelemetry(InteractiveEntity* unit, float radius)
{
    if (!unit || m_unitTelemetry)
        return;
    // A carrier unit of the controlled side shows the symbol of its slot
    // beside its ring (slots 1 to 9); the carrier's own ring has none.
    const UnitOwner* unitPlayer = unit->GetHolderOwner();
    int symbol = -1;
    if (unitPlayer && unitPlayer->IsLocalOwner() && unit->IsCarrierUnit()) {
        const EntityBasic* record = unit->GetAssembly();
        const int slot = record ? record->GetSlotIndex() : -1;
        if (slot >= 1 && slot <= 9)
            symbol = SatelliteSymbolBase + slot;
    }
    m_unitTelemetry = NewInWorld<UnitTelemetry>(*this, "UnitTelemetry");
    if (!m_unitTelemetry)
        return;
    m_unitTelemetry->CreateMesh(symbol != -1);
    m_unitTelemetry->SetRadius(radius);
    ResetSatellites();
    if (symbol != -1)
        SetMarker(1, symbol);
    const bool shown = (m_state & StateShown) != 0;
    for (Colorizable* satellite : m_satellites)
        if (satellite)
            satellite->SetVisible(shown);
    if (GetOwnerPlayer() && unitPlayer)
        SetBaseColour(unitPlayer->GetColourEntry(0));
}

void Exquisite::DeleteSatellites()
{
    for (Colorizable*& satellite : m_satellites)
        DeleteOwned(satellite);
    m_satellites.clear();
}

void Exquisite::ResetSatellites()
{
    DeleteSatellites();
    m_satellites.assign(SatelliteSlots, nullptr);
}

Colorizable* Exquisite::GetSatellite(int slot) const
{
    return slot >= 0 && slot < int(m_satellites.size()) ? m_satellites[size_t(slot)] : nullptr;
}

void Exquisite::SetMarker(int slot, int symbol)
{
    if (slot < 0 || slot >= int(m_satellites.size()))
        return;
    Colorizable*& satellite = m_satellites[size_t(slot)];
    if (!satellite)
        satellite = NewInWorld<Colorizable>(*this, "Colorizable");
    if (satellite)
        ShowPreloaded(*satellite, symbol);
}

void Exquisite::SetHighlight(bool on)
{
    if (!on) {
        DeleteOwned(m_highlight);
        return;
    }
    if (m_highlight)
        return;
    m_highlight = NewInWorld<Colorizable>(*this, "Colorizable");
    if (!m_highlight)
        return;
    ShowPreloaded(*m_highlight, HighlightSymbol);
    m_highlight->SetMatrix(IGetMatrix());
    if ((m_state & (StateWanted | StateShown)) != (StateWanted | StateShown))
        m_highlight->SetVisible(false);
}

void Exquisite::PlaceSatellites()
{
    StrategyTelemetry* ring = m_unitTelemetry ? static_cast<StrategyTelemetry*>(m_unitTelemetry)
                                              : static_cast<StrategyTelemetry*>(m_islandTelemetry);
    if (!ring)
        return;
    using strategymap::MapZoom;
    const float z = MapZoom::Ratio();
    const bool island = m_kind == KindIsland;
    const float k = island ? 1.0f : z;
    const float base = island ? MapZoom::Value(MapZoom::IconIsland) * 1.7f : MapZoom::Value(MapZoom::IconUnit) * 0.8f;
    const qlr::Vector3 at = IGetTranslation();
    for (size_t i = 0; i < m_satellites.size(); ++i) {
        Colorizable* satellite = m_satellites[i];
        if (!satellite)
            continue;
        float size = base * k;
        qlr::Vector2 v(0.0f, 0.0f);
        ring->GetAnchor(v, int(i));
        if (island) {
            if (z > IslandShrinkFrom) {
                const float f = 1.0f - std::clamp((z - IslandShrinkFrom) / IslandShrinkSpan, 0.0f, 1.0f);
                v = v * f;
                if (i == 0)
                    size *= f;
            }
        } else if (z > UnitSpreadFrom) {
            v = v * (1.0f + std::clamp((z - UnitSpreadFrom) / UnitSpreadSpan, 0.0f, 1.0f) * UnitSpreadSpan);
        }
        qlr::Matrix43 m(true);
        m.m[0] = qlr::Vector3(size, 0.0f, 0.0f);
        m.m[1] = qlr::Vector3(0.0f, size, 0.0f);
        m.m[2] = qlr::Vector3(0.0f, 0.0f, 1.0f);
        m.m[3] = qlr::Vector3(at.x + v.x, at.y + v.y, at.z);
        satellite->SetMatrix(m);
    }
}

void Exquisite::GetScreenAnchor(qlr::Vector2& out, int index)
{
    qlr::Vector3 p = m_position;
    if (index == 4) {
        p.y -= 32.0f;
    } else {
        qlr::Vector2 anchor(0.0f, 0.0f);
        if (m_unitTelemetry)
            m_unitTelemetry->GetAnchor(anchor, index);
        else if (m_islandTelemetry)
            m_islandTelemetry->GetAnchor(anchor, index);
        p.x += anchor.x;
        p.y += anchor.y + 480.0f;
    }
    p.z = 0.0f;
    const qlr::Vector3 screen = strategymap::MapZoom::Project(p);
    out = qlr::Vector2(screen.x, screen.y);
}

bool Exquisite::IsWithinCarrierRange() const
{
    const CarrierBasic* record = ControlledCarrierRecord();
    if (!record)
        return false;
    const float range = record->GetRadarRange();
    const qlr::Vector3& carrier = record->GetCenter();
    const float dx = m_position.x - carrier.x, dy = m_position.y - carrier.y;
    return range * range > dx * dx + dy * dy;
}

void Exquisite::CreateIslandTelemetry(float radius)
{
    if (m_islandTelemetry)
        return;
    m_islandTelemetry = NewInWorld<IslandTelemetry>(*this, "IslandTelemetry");
    if (!m_islandTelemetry)
        return;
    m_islandTelemetry->CreateMeshes();
    m_islandTelemetry->SetRadius(radius, 1.0f);
    m_islandTelemetry->SetVisible(false);
    ResetSatellites();
}

void Exquisite::SetPosition2D(float x, float y)
{
    SetPosition3D(qlr::Vector3(x, y, 0.0f));
}

void Exquisite::SetPosition3D(const qlr::Vector3& v)
{
    if (v.x != m_position.x || v.y != m_position.y || v.z != m_position.z)
        m_position = v;
}

void Exquisite::SetMarkerFlags(std::uint32_t bits)
{
    m_flags |= bits;
    if (m_flags & ColourModeFlags)
        RefreshSelection();
}

void Exquisite::ClearMarkerFlags(std::uint32_t bits)
{
    m_flags &= ~bits;
    if (bits & ColourModeFlags)
        RefreshSelection();
}

void Exquisite::RefreshSelection()
{
    const bool selected = (m_flags & FlagSelected) != 0;
    if (m_unitTelemetry)
        selected ? m_unitTelemetry->Select() : m_unitTelemetry->Deselect();
    if (m_islandTelemetry)
        selected ? m_islandTelemetry->Select() : m_islandTelemetry->Deselect();
    if (m_owner.Get())
        UpdateColour(1.0f);
}

void Exquisite::SetBaseColour(std::uint32_t argb)
{
    if (m_flags & FlagFrozen)
        return;
    m_baseColour = argb;
    if (m_kind == KindBuilding || m_kind == KindCharacter || m_kind == KindVehicle)
        ApplyColour(argb, 1.0f);
    else
        SetColor(argb);
    if (m_unitTelemetry)
        m_unitTelemetry->SetColor(argb);
    for (Colorizable* satellite : m_satellites)
        if (satellite)
            satellite->SetColor(argb);
}

void Exquisite::UpdateColour(float alpha)
{
    const UnitOwner* player = GetOwnerPlayer();
    if (!player || (m_flags & FlagFrozen))
        return;
    std::uint32_t first = player->GetColourEntry(0);
    std::uint32_t second = first;
    if (m_flags & FlagThirdColour) {
        first = second = player->GetColourEntry(2);
    } else if (m_flags & FlagSelected) {
        first = player->GetColourEntry(1);
        second = player->GetColourEntry(2);
    }
    first = WithAlpha(first, alpha);
    second = WithAlpha(second, alpha);
    SetBaseColour(first);
    SetColor(second);
    if (m_islandTelemetry)
        m_islandTelemetry->SetColor(second);
    if (m_satellites.empty())
        return;
    std::uint32_t satelliteColour = second;
    if (m_islandTelemetry && m_islandTelemetry->IsFlashing())
        satelliteColour = WithAlpha(m_islandTelemetry->FlashBlend(second), alpha);
    for (Colorizable* satellite : m_satellites)
        if (satellite)
            satellite->SetColor(satelliteColour);
}

void Exquisite::ApplyColour(std::uint32_t argb, float a)
{
    if ((m_flags & FlagFrozen) || m_carrierTelemetry)
        return;
    std::uint32_t colour = argb;
    // Brightened where the controlled carrier's radar sweep passed last.
    if (const StrategyRadarLine* sweep = ControlledRadarLine()) {
        const float w = sweep->SweepFactor(m_position, 0.25f);
        const float t = strategymap::SmoothBlend(0.0f, 1.0f, strategymap::PeakCurve(1.0f - w, 0.05f)) * 1.75f;
        auto brighten = [t](std::uint32_t byte) {
            const float c = float(byte & 0xFFu) / 255.0f;
            return std::uint32_t(std::clamp(c + 0.5f * t, 0.0f, 1.0f) * 255.0f);
        };
        colour = (colour & 0xFF000000u) | (brighten(colour >> 16) << 16) | (brighten(colour >> 8) << 8) |
                 brighten(colour);
    }
    colour = WithAlpha(colour, a);
    SetColor(colour);
    for (Colorizable* satellite : m_satellites)
        if (satellite)
            satellite->SetColor(colour);
    if (m_unitTelemetry)
        m_unitTelemetry->SetColor(colour);
}

void Exquisite::SetVisible(bool v)
{
    if (!(m_state & StateEnabled))
        return;
    const bool shown = v && (m_state & StateWanted);
    GameEntity::SetVisible(shown);
    if (m_unitTelemetry)
        m_unitTelemetry->SetVisible(shown);
    if (m_highlight)
        m_highlight->SetVisible(shown);
    for (Colorizable* satellite : m_satellites)
        if (satellite)
            satellite->SetVisible(shown);
    m_state = std::uint8_t(v ? m_state | StateShown : m_state & ~StateShown);
}

void Exquisite::SetVisibleFlag(bool v)
{
    if (v != ((m_state & StateWanted) != 0)) {
        m_state = std::uint8_t(v ? m_state | StateWanted : m_state & ~StateWanted);
        SetVisible(v && (m_state & StateShown));
        if (m_islandTelemetry)
            m_islandTelemetry->SetVisible(v);
    }
    if (!m_islandTelemetry && (m_flags & FlagIslandTelemetry))
        CreateIslandTelemetry(IslandTelemetryRadius);
}

void Exquisite::SetEnabled(bool e)
{
    if (!e)
        SetVisible(false);
    m_state = std::uint8_t(e ? m_state | StateEnabled : m_state & ~StateEnabled);
}

void Exquisite::SetShown(bool show)
{
    // Shown is the shown state that stays: a marker still fading out is
    // shown again when asked.
    const bool shown = (m_state & StateShown) && m_targetAlpha == 1.0f;
    if (!(m_state & StateEnabled) || show == shown)
        return;
    if (show) {
        UpdateColour(m_alpha);
        SetVisible(true);
        SetFlags(0x200u, false);
        m_targetAlpha = 1.0f;
    } else {
        ClearFlags(0x200u, false);
        m_targetAlpha = 0.0f;
    }
}

void Exquisite::FadeStep(float dt)
{
    if (m_targetAlpha == m_alpha || !Finite(dt))
        return;
    m_alpha = std::clamp(m_alpha + (m_targetAlpha - m_alpha) * 2.0f * dt, 0.0f, 1.0f);
    UpdateColour(m_alpha);
    if (m_alpha < HiddenAlpha)
        SetVisible(false);
}

float Exquisite::SelSize() const
{
    return m_definition ? m_definition->SelSize : DefaultPickRadius;
}

bool Exquisite::Rotate() const
{
    return !m_definition || m_definition->Rotate;
}

bool Exquisite::IsUnderCursor(const qlr::Vector2& p) const
{
    if (!(m_scale > 0.0f))
        return false;
    const float r = SelSize();
    const qlr::Vector3& at = IGetTranslation();
    const float dx = at.x - p.x, dy = at.y - p.y;
    return r * r > dx * dx + dy * dy;
}

void Exquisite::FollowOwner(float s)
{
    InteractiveEntity* owner = m_owner.Get();
    if (!owner)
        return;
    InteractiveSession* session = InteractiveSession::Get();
    const qlr::Vector3 map = session ? session->ActionToMap(owner->IGetTranslation()) : owner->IGetTranslation();
    SetPosition3D(map);
    if (m_flags & FlagNoTurn) {
        m_heading = 0.0f;
    } else {
        const qlr::Vector3& ahead = owner->IGetMatrix().m[0];
        m_heading = std::atan2(ahead.y, ahead.x) * 180.0f / 3.14159265f;
    }
    SetMatrix(Placed(m_heading, s, m_position));
    if (m_kind == KindCarrier || m_kind == KindWayPoint)
        qlr::Entity::Update();
}

void Exquisite::Update(float a, float b, float c, float scale, bool force)
{
    bool changed = scale != m_scale || force;
    std::uint32_t flags = m_flags;
    if ((flags & FlagKeepOrientationOwner) && !m_owner.Get())
        flags &= ~FlagKeepOrientationOwner;
    const qlr::Vector3& at = IGetTranslation();
    if (m_kind == KindCarrier && !changed)
        changed = at.x != m_position.x || at.y != m_position.y || at.z != m_position.z;
    if (changed || (flags & FlagRebuildAlways)) {
        if (flags & (FlagKeepOrientation | FlagKeepOrientationToo | FlagKeepOrientationOwner))
            SetMatrix(Placed(m_heading, scale, m_position));
        else if (m_owner.Get())
            FollowOwner(scale);
        else
            SetMatrix(Placed(m_heading, scale, m_position));
        m_scale = scale;
    }
    const UnitOwner* player = GetOwnerPlayer();
    const std::uint32_t first = player ? player->GetColourEntry(0) : m_baseColour;
    qlr::Matrix43 place(true);
    place.m[3] = m_position;
    if (m_carrierTelemetry) {
        // The ranges show only in the strategic control modes.
        InteractiveSession* session = InteractiveSession::Get();
        const float v = !session || session->IsStrategicControlMode() ? 1.0f : 0.0f;
        m_carrierTelemetry->Place(place);
        m_carrierTelemetry->SetColors(first, a * v, (1.0f - a) * v);
    }
    if (m_unitTelemetry) {
        m_unitTelemetry->Place(place);
        m_unitTelemetry->SetRadius(SelectionRadius(m_kind));
    }
    if (m_islandTelemetry && !(m_flags & FlagFrozen)) {
        m_islandTelemetry->Place(place);
        m_islandTelemetry->SetRadius(strategymap::MapZoom::Value(strategymap::MapZoom::ScaleIslandSize), 1.0f);
        m_islandTelemetry->SetColors(first, b * c, 1.0f - c);
        if (m_highlight) {
            m_highlight->SetMatrix(Placed(0.0f, HighlightScale, m_position));
            std::uint32_t colour = first;
            if (m_islandTelemetry->IsFlashing())
                colour = m_islandTelemetry->FlashBlend(colour);
            m_highlight->SetColor(WithAlphaByte(colour, (1.0f - c) * 80.0f));
        }
    }
    if (!m_satellites.empty())
        PlaceSatellites();
    if (m_kind == KindBuilding || m_kind == KindCharacter || m_kind == KindVehicle)
        ApplyColour(m_baseColour, a);
}

void Exquisite::StartFlash()
{
    if (m_islandTelemetry)
        m_islandTelemetry->StartFlash();
}

void Exquisite::StopFlash()
{
    if (m_islandTelemetry)
        m_islandTelemetry->StopFlash();
}

void Exquisite::WriteRecord(qlr::SerializeOutputAdapter& out) const
{
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(m_owner.Get()));
    const EntityBasic* source = GetSource();
    const UnitOwner* player = source ? source->GetPlayer() : nullptr;
    const int index = source && player ? source->GetSlotIndex() : -1;
    out.WriteInt32(index);
    if (index != -1)
        out.WriteUInt32(player->GetOwnerId());
    out.WriteUInt8(std::uint8_t(m_kind));
    out.WriteUInt32(m_flags);
    out.WriteVector3(m_position);
    out.WriteBool((m_state & StateWanted) != 0);
    out.WriteBool((m_state & StateShown) != 0);
    out.WriteBool((m_state & StateEnabled) != 0);
    out.WriteFloat(m_heading);
    out.WriteFloat(m_scale);
    out.WriteFloat(m_alpha);
    out.WriteFloat(m_targetAlpha);
}

bool Exquisite::ReadRecord(qlr::SerializeInputAdapter& in)
{
    void* owner = in.ReadTypedReference(qlr::Entity::INSTANCE_TAG);
    const int index = in.ReadInt32();
    const std::uint32_t playerId = index != -1 ? in.ReadUInt32() : 0u;
    const int kind = in.ReadUInt8();
    const std::uint32_t flags = in.ReadUInt32();
    qlr::Vector3 position;
    in.ReadVector3(position);
    const bool wanted = in.ReadBool();
    const bool shown = in.ReadBool();
    const bool enabled = in.ReadBool();
    const float heading = in.ReadFloat();
    const float scale = in.ReadFloat();
    const float alpha = in.ReadFloat();
    const float target = in.ReadFloat();
    if (in.HasReadError() || kind > KindIsland || !Finite(position.x) || !Finite(position.y) ||
        !Finite(position.z) || !Finite(heading) || !Finite(scale) || !(alpha >= 0.0f && alpha <= 1.0f) ||
        !(target >= 0.0f && target <= 1.0f))
        return false;
    // The source is asked of its player but not kept: the holder binds
    // the marker again.
    if (index != -1)
        if (InteractiveSession* session = InteractiveSession::Get())
            if (UnitOwner* player = session->FindPlayerById(playerId))
                (void)player->GetStorageRecord(unsigned(index));
    m_owner.Set(dynamic_cast<InteractiveEntity*>(static_cast<qlr::Entity*>(owner)));
    m_kind = kind;
    m_flags = flags;
    m_position = position;
    m_state = std::uint8_t((wanted ? StateWanted : 0) | (shown ? StateShown : 0) | (enabled ? StateEnabled : 0));
    m_heading = heading;
    m_scale = scale;
    m_alpha = alpha;
    m_targetAlpha = target;
    return true;
}

void Exquisite::Serialize(qlr::SerializeOutputAdapter& out)
{
    GameEntity::Serialize(out);
    WriteRecord(out);
}

void Exquisite::Serialize(qlr::SerializeInputAdapter& in)
{
    GameEntity::Serialize(in);
    if (!ReadRecord(in))
        qlr::LogSeamF(3, "!!! Exquisite: the marker's record is refused, the marker stays as it was");
}

void Exquisite::CleanUp()
{
    if (InteractiveSession* session = InteractiveSession::Get())
        session->RemoveMarkerFromLists(this);
    Colorizable::CleanUp();
    DeleteOwned(m_highlight);
    DeleteOwned(m_carrierTelemetry);
    DeleteOwned(m_islandTelemetry);
    DeleteOwned(m_unitTelemetry);
    DeleteSatellites();
    m_owner.Set(nullptr);
    m_definition = nullptr;
}

void Exquisite::OnDelete()
{
    CleanUp();
    Colorizable::OnDelete();
}

} // namespace game
