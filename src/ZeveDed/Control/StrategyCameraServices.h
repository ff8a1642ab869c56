// What the strategy camera asks of the game, the UI manager and the local
// player's map and zoom input records. The game's set-up gives the camera
// one; each answer here is the neutral one of a game without a strategic
// session (no islands, no carriers, no input), so a camera without its
// game stands still.
#pragma once

#include <vector>

#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_vector.h"

namespace game {

class StrategyCameraServices {
public:
    virtual ~StrategyCameraServices() = default;

    // ---- the game
    // The CameraZoom rows in table order.
    virtual std::vector<const CCameraZoomTemplate*> GetZoomRecords() const { return {}; }
    virtual bool IsControlModeFull() const { return false; }
    // The map camera is held still while the action world loads, and while
    // a saved game loads.
    virtual bool IsActionWorldLoading() const { return false; }
    virtual bool IsLoadingGame() const { return false; }
    virtual bool IsMapShown() const { return false; }
    virtual void OnGameEvent(const char*) {}
    virtual void RefreshMapEntities() {}
    // The map point under the cursor (z = 0).
    virtual qlr::Vector3 GetMapCursorPoint() const { return qlr::Vector3(0.0f, 0.0f, 0.0f); }
    // The enabled island nearest a map point in the map plane, by its area
    // number; -1 for none.
    virtual int FindNearestIsland(const qlr::Vector3&) const { return -1; }
    // An island by its area number: its position and area size; false for
    // none.
    virtual bool GetIsland(int, qlr::Vector3&, float&) const { return false; }
    // The controlled player's carrier and the second player's.
    virtual bool GetOwnCarrierPosition(qlr::Vector3&) const { return false; }
    virtual bool GetEnemyCarrierPosition(qlr::Vector3&) const { return false; }
    // The controlled player's carrier record's enemy-near test.
    virtual bool IsEnemyNear() const { return false; }
    // The controlled player's current unit.
    virtual bool GetCurrentUnitPosition(qlr::Vector3&) const { return false; }
    // With a current unit: the position of the game's current island and
    // the Scroll of the CameraZoom row the unit's entity template names.
    virtual bool GetCurrentUnitScrollBox(qlr::Vector3&, float&) const { return false; }

    // ---- the UI manager
    virtual qlr::Vector2 GetCursorPos() const { return qlr::Vector2(0.0f, 0.0f); }
    virtual bool IsMapInputAllowed() const { return false; }
    virtual void CheckMapCursor() {}
    // The strategic interface's unit information panel may show.
    virtual void AllowUnitInfo(bool) {}
    // The map view's size in pixels; false without a view.
    virtual bool GetViewSize(float&, float&) const { return false; }

    // ---- the map and zoom input records
    // The two map axes (each its scroll value, consumed, with its heading).
    virtual void TakeMapAxes(float& x, float& y)
    {
        x = 0.0f;
        y = 0.0f;
    }
    virtual bool IsMapDragging() const { return false; }
    // The zoom record's previous level, and its step total (consumed).
    virtual float GetZoomPrevious() const { return 0.0f; }
    virtual float TakeZoomSteps() { return 0.0f; }
    // The zoom record's previous level, level, level before the step and
    // blend set to 0.
    virtual void ResetZoomInput() {}
};

} // namespace game
