// The base of everything the strategic map draws around islands and units
// (selection rings, island circles, carrier ranges, the radar sweep, island
// links, arcs): a colourable entity of the strategy world that shows one
// procedural mesh and owns it. Its screen scale makes a line width x the
// same on screen at every zoom: 32 x C117 x zoom ratio / screen height x x,
// C117 being the map's base height (constant 117, 240 until the constants
// are loaded). Each class gives SetScreenScale its line constant divided by
// the uniform scale it puts into its own matrix, so a mesh built once at
// radius 1000 and scaled keeps its line width.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/Colorizable.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/MapTelemetry.h"
#include "ZeveDed/Entities/TrackingLink.h"

namespace qlr {
class Matrix43;
class Vector2;
class VObject;
} // namespace qlr

namespace game {

class StrategyTelemetry : public Colorizable, public MapTelemetry {
public:
    // The line constants of the telemetry classes: the selection ring of a
    // unit and of a carrier; the island circle, its highlight and the
    // largest extent's circles; the carrier's own ring and its range ring;
    // an island link; a path.
    static constexpr float UnitRingLine = 0.325f;
    static constexpr float CarrierRingLine = 0.3f;
    static constexpr float IslandCircleLine = 0.075f;
    static constexpr float IslandHighlightLine = 0.06f;
    static constexpr float IslandMaxCircleLine = 0.15f;
    static constexpr float CarrierOwnRingLine = 0.022f;
    static constexpr float CarrierRangeRingLine = 0.0075f;
    static constexpr float LinkLine = 0.12f;
    static constexpr float PathLine = 0.04f;
    // The Constant row of the map's base height, and its value until the
    // table is loaded.
    static constexpr int BaseHeightConstant = 117;
    static constexpr float BaseHeightDefault = 240.0f;

    // Not solid, the event mask 8, no mesh. The source may be null; the
    // derived classes link to their source's parent themselves.
    StrategyTelemetry(const qlr::Class* cls, const qlr::EntitySource* source);
    ~StrategyTelemetry() override;

    // ---- the telemetry operations
    // Sets the entity's matrix.
    virtual void Place(const qlr::Matrix43& parent);
    // The derived classes make their meshes and child entities here.
    virtual void CreateMeshes() {}
    virtual void Select() {}
    virtual void Deselect() {}
    // The mesh's anchor point `index`: (0, 0) for a plain ring, a point on
    // the ring's middle line for a segmented ring, and (0, 0) without a
    // mesh that has anchors.
    virtual void GetAnchor(qlr::Vector2& out, int index);

    // Shows the mesh and takes over the reference given; a mesh shown
    // before is let go.
    void SetMesh(qlr::VObject* mesh);
    qlr::VObject* GetMesh() const { return m_mesh; }

    // The scale variable for a line width x in screen terms. Before the
    // renderer is set up (height 0) the scale stays as it was and one
    // warning tells it.
    void SetScreenScale(float x);
    // The factor SetScreenScale multiplies x by; 0 when the screen has no
    // height yet.
    static float ScreenScaleFactor();
    // The strategy camera's zoom ratio and a CameraZoom column's current
    // value, as the map's entities read them.
    static float GetZoomRatio();
    static float GetZoomValue(int column);

    // Switched on or off by the interactive entity it stands for: shown or
    // hidden.
    void SetEnabledState(bool on) override;
    // Becomes the telemetry of the interactive entity (null: of none); the
    // entity it stood for before lets it go. Its clean-up, or its going,
    // detaches it; an entity that goes first is simply forgotten.
    void AttachTo(InteractiveEntity* host);
    InteractiveEntity* GetHost() const { return m_host.Get(); }

    // Detaches and lets go of the mesh.
    void CleanUp() override;
    void OnDelete() override;

protected:
    // A new entity of the named class of this entity's module, made in
    // this entity's world (null without a module or when the class is not
    // a T); the caller owns it.
    template <class T> T* NewChild(const char* className)
    {
        qlr::Instance* made = NewInstanceOf(className);
        T* child = dynamic_cast<T*>(made);
        if (!child && made)
            made->Delete();
        return child;
    }
    // Deletes the child (when there is one) and clears the reference.
    template <class T> static void DeleteChild(T*& child)
    {
        T* gone = child;
        child = nullptr;
        if (gone)
            gone->Delete();
    }
    // The strategy world's time slice (0 outside a world).
    float GetTimeSlice() const;

private:
    qlr::Instance* NewInstanceOf(const char* className);

    void ReleaseMesh();
    void Detach();

    qlr::VObject* m_mesh = nullptr;
    TrackingRef<InteractiveEntity> m_host;
    bool m_warnedNoScreen = false;
};

} // namespace game
