// The marker of an object on the strategic map (a unit, the carrier, a
// barque, a building, an island, a dock point, a waypoint): its symbol is
// the visual object of its ExquisiteDef row for a variant, it scales with
// the zoom value of its kind, takes its owner player's colours, fades in
// and out, and owns the telemetry that belongs to its object (the unit's
// ring, the island's circles, the carrier's ranges), the small satellite
// symbols about its ring and an island's highlight. Its owner is the entity
// it follows; its holder (a unit record) lets go of it when it goes.
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/Entities/Colorizable.h"
#include "ZeveDed/Entities/MarkerOwner.h"
#include "ZeveDed/Entities/TrackingLink.h"
#include "math/qlr_vector.h"

struct CExquisiteDefTemplate;

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class CarrierTelemetry;
class EntityBasic;
class InteractiveEntity;
class IslandTelemetry;
class UnitOwner;
class UnitTelemetry;

class Exquisite : public Colorizable {
public:
    // What the marker stands for; also the CameraZoom column of its scale.
    static constexpr int KindBuilding = 0;
    static constexpr int KindCharacter = 1;
    static constexpr int KindCarrier = 2;
    static constexpr int KindVehicle = 3;
    static constexpr int KindBarque = 4;
    static constexpr int KindDockPoint = 5;
    static constexpr int KindWayPoint = 6;
    static constexpr int KindIsland = 12;

    // Flag bits.
    static constexpr std::uint32_t FlagKeepOrientation = 0x1;
    static constexpr std::uint32_t FlagFrozen = 0x2;
    static constexpr std::uint32_t FlagKeepOrientationToo = 0x4;
    static constexpr std::uint32_t FlagKeepOrientationOwner = 0x10;
    static constexpr std::uint32_t FlagRebuildNear = 0x20;
    static constexpr std::uint32_t FlagRebuildAlways = 0x40;
    static constexpr std::uint32_t FlagIslandTelemetry = 0x100;
    static constexpr std::uint32_t FlagAlwaysRelevant = 0x200;
    static constexpr std::uint32_t FlagNoTurn = 0x400;
    static constexpr std::uint32_t FlagUnit = 0x800;
    static constexpr std::uint32_t FlagThirdColour = 0x100000;
    static constexpr std::uint32_t FlagSelected = 0x200000;
    static constexpr std::uint32_t FlagColourGroup = 0x400000;
    static constexpr std::uint32_t ColourModeFlags = 0x700000;

    // State bits.
    static constexpr std::uint8_t StateWanted = 0x1;
    static constexpr std::uint8_t StateShown = 0x2;
    static constexpr std::uint8_t StateEnabled = 0x4;

    // The picking radius of a marker without a definition, the island
    // telemetry's radius, and the alpha below which a fading marker hides.
    static constexpr float DefaultPickRadius = 32.0f;
    static constexpr float IslandTelemetryRadius = 640.0f;
    static constexpr float HiddenAlpha = 0.001f;
    // The satellite slots about the ring, the preloaded symbols of a
    // carrier unit's slot n (base + n, slots 1 to 9), the island
    // highlight's symbol and its size.
    static constexpr int SatelliteSlots = 4;
    static constexpr int SatelliteSymbolBase = 11960;
    static constexpr int HighlightSymbol = 13679;
    static constexpr float HighlightScale = 70.0f;
    // An island's satellites close in and its first one shrinks away from
    // this zoom ratio over the span after it; other satellites move out
    // from ratio 1.25 over 3.75, up to 4.75 times their anchor.
    static constexpr float IslandShrinkFrom = 67.0f;
    static constexpr float IslandShrinkSpan = 66.0f;
    static constexpr float UnitSpreadFrom = 1.25f;
    static constexpr float UnitSpreadSpan = 3.75f;

    Exquisite(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Exquisite() override;

    // The ExquisiteDef row `id` of the loaded tables (none: no symbol), in
    // white, for the variant (0 intact, 1 destroyed, 2 carrier).
    void InitFromDefinition(int id, int variant);
    void SetDefinition(const CExquisiteDefTemplate* record, std::uint32_t colour, int variant);
    const CExquisiteDefTemplate* GetDefinition() const { return m_definition; }

    // The entity the marker follows (a unit or a building, tracked: one
    // that goes leaves the marker without an owner): its kind, the unit
    // flag and the telemetry it owns follow from what the entity is.
    void SetOwner(InteractiveEntity* owner);
    InteractiveEntity* GetFollowedEntity() const;
    // The marker of a unit record (its holder): the record's player's
    // colour, the kind of the record (carrier, barque, other), the
    // carrier's ranges for the controlled side's carrier, and the ring and
    // owner of the record's unit when it has one.
    void SetSource(EntityBasic& record);
    // The record of the unit the marker stands for: its holder when the
    // holder is a unit record.
    EntityBasic* GetSource() const;
    // The owner's side; without an owner, the source record's.
    UnitOwner* GetOwnerPlayer() const;

    void SetPosition2D(float x, float y);
    void SetPosition3D(const qlr::Vector3& v);
    const qlr::Vector3& GetPosition() const { return m_position; }

    void SetMarkerFlags(std::uint32_t bits);
    void ClearMarkerFlags(std::uint32_t bits);
    std::uint32_t GetMarkerFlags() const { return m_flags; }

    // Colours: the base colour given (nothing while frozen), the owner
    // player's colours for the flags at an alpha, and a colour applied at
    // an alpha to the symbol and the unit ring.
    void SetBaseColour(std::uint32_t argb);
    void UpdateColour(float alpha);
    void ApplyColour(std::uint32_t argb, float a);

    // Visibility: the engine's visibility (ignored while disabled), the
    // wanted visibility, enabling, and showing with a fade.
    void SetVisible(bool v) override;
    void SetVisibleFlag(bool v);
    void SetEnabled(bool e);
    void SetShown(bool show);
    bool IsShown() const { return (m_state & StateShown) != 0; }
    void FadeStep(float dt);

    // The picking radius: the definition's SelSize, 32 without one.
    float SelSize() const;
    // Whether the definition lets the symbol turn with its owner (true
    // without one).
    bool Rotate() const;
    bool IsUnderCursor(const qlr::Vector2& p) const;

    // One frame: a, b, c are the zoom values IslandA, IslandB, IslandC,
    // scale the zoom value of the marker's kind.
    void Update(float a, float b, float c, float scale, bool force);
    // The matrix from the owner's map position and heading at a scale.
    void FollowOwner(float s);

    void StartFlash();
    void StopFlash();

    // The island highlight: made at the marker's matrix (shown while the
    // marker is wanted and shown), or deleted.
    void SetHighlight(bool on);
    Colorizable* GetHighlight() const { return m_highlight; }
    // The symbol of a satellite slot (one within the slots the marker
    // has): the slot's entity is made when empty.
    void SetMarker(int slot, int symbol);
    int GetSatelliteSlots() const { return int(m_satellites.size()); }
    // Null for an empty slot or one the marker does not have.
    Colorizable* GetSatellite(int slot) const;
    // Each filled slot at its ring's anchor, sized by the icon zoom value.
    void PlaceSatellites();

    // The screen point of anchor i: 32 below the marker for 4, otherwise
    // the ring's anchor (the unit ring's before the island's) lifted by
    // 480, projected through the strategy camera.
    void GetScreenAnchor(qlr::Vector2& out, int index);
    // Within the first range of the controlled side's carrier record.
    bool IsWithinCarrierRange() const;

    // The record after the entity's: owner, source index (and its
    // player's id), kind, flags, position, state bits and the four floats.
    void WriteRecord(qlr::SerializeOutputAdapter& out) const;
    // False when the record is cut short or carries a kind outside the
    // table or a value that is no number; the marker is then unchanged.
    bool ReadRecord(qlr::SerializeInputAdapter& in);
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    void CleanUp() override;
    // A marker deleted deletes what it owns.
    void OnDelete() override;

    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    bool IsCarrier() const { return m_kind == KindCarrier; }
    bool IsBarque() const { return m_kind == KindBarque; }
    bool IsFading() const { return m_targetAlpha != m_alpha; }
    bool IsSelectable() const { return (m_flags & FlagFrozen) == 0; }
    std::uint8_t GetState() const { return m_state; }
    std::uint32_t GetBaseColour() const { return m_baseColour; }
    float GetHeading() const { return m_heading; }
    float GetScale() const { return m_scale; }
    float GetAlpha() const { return m_alpha; }
    float GetTargetAlpha() const { return m_targetAlpha; }
    UnitTelemetry* GetUnitTelemetry() const { return m_unitTelemetry; }
    IslandTelemetry* GetIslandTelemetry() const { return m_islandTelemetry; }
    CarrierTelemetry* GetCarrierTelemetry() const { return m_carrierTelemetry; }

    // The holder that keeps the marker (null: none).
    MarkerOwner* m_markerOwner = nullptr;

private:
    void RefreshSelection();
    void CreateIslandTelemetry(float radius);
    void CreateUnitTelemetry(InteractiveEntity* unit, float radius);
    void CreateCarrierTelemetry(const UnitOwner& player);
    void ResetSatellites();
    void DeleteSatellites();

    int m_kind = KindVehicle;
    std::uint32_t m_flags = 0;
    CarrierTelemetry* m_carrierTelemetry = nullptr;
    UnitTelemetry* m_unitTelemetry = nullptr;
    IslandTelemetry* m_islandTelemetry = nullptr;
    std::vector<Colorizable*> m_satellites;
    Colorizable* m_highlight = nullptr;
    std::uint32_t m_baseColour = 0xFFFFFFFFu;
    qlr::Vector3 m_position{0.0f, 0.0f, 0.0f};
    const CExquisiteDefTemplate* m_definition = nullptr;
    TrackingRef<InteractiveEntity> m_owner;
    float m_heading = 0.0f;
    float m_scale = 1.0f;
    float m_alpha = 0.0f;
    float m_targetAlpha = 0.0f;
    std::uint8_t m_state = StateWanted | StateEnabled;
};

} // namespace game
