// The strategic view as the session drives it: its creation with the
// bridge world, the set-up of the strategic map, and the switch between the
// map and the action view; the strategic interface over the map (the island
// labels and the island information, the command bar, the interface's
// log). The session makes it through the game's parts and owns it.
#pragma once

#include <string>
#include <vector>

namespace qlr {
class Entity;
class Vector3;
} // namespace qlr

class StrategicView {
public:
    virtual ~StrategicView() = default;
    virtual bool Init(const char* bridgeWorld) = 0;
    virtual void SetUpMap() = 0;
    // Shows the map (true) or the action view (false).
    virtual void ShowMap(bool map) = 0;
    virtual bool IsMapShown() const = 0;
    // The strategic camera: centred on a point of the map, and its zoom
    // level chosen (answered).
    virtual void CenterCamera(const float point[3]) { (void)point; }
    virtual int SetZoomLevel(int level) { return level; }
    // Whether the camera's target lets a balloon tip show over the map.
    virtual bool TargetAllowsBalloonTip() const { return true; }
    // The strategic camera as the session's map frame drives it: made the
    // active camera, following an entity, reading its input and its own
    // update; its zoom levels (13 to 16) and zoom fraction, its
    // island-selection state, and the map plane's point under the pointer
    // at (x, y) pixels from the top-left corner of the map's view of
    // width x height pixels (false when the pointer's ray misses it).
    virtual void ActivateCamera() {}
    virtual void TrackEntity(qlr::Entity*) {}
    virtual void ReadCameraInput() {}
    virtual void UpdateCamera() {}
    virtual float GetZoomLevel(int) const { return 1.0f; }
    virtual float GetZoomFraction() const { return 0.0f; }
    virtual bool IsIslandSelection() const { return false; }
    virtual bool CursorToMap(float, float, float, float, qlr::Vector3&) const { return false; }
    virtual void CentreOn(qlr::Entity*) {}

    // The island labels shown or hidden, and marked for rebuilding; the
    // island information menu; the command bar and the live feed laid out
    // again.
    virtual void ShowIslandLabels(bool) {}
    virtual void MarkIslandLabelsDirty() {}
    virtual void ShowIslandInformation() {}
    virtual void RelayoutBars() {}
    // A line of the interface's log under its category (its arguments fill
    // the text's "%s" places).
    virtual void LogMessage(int, const char*, const std::vector<std::string>&) {}
    // The command bar: open, and what a saved game keeps of it and a load
    // restores: its state value (its selected button) and its selection,
    // and the bar opened.
    virtual bool IsCommandBarOpen() const { return false; }
    virtual unsigned GetCommandBarState() const { return 0; }
    virtual void SelectCommandBarButton(unsigned) {}
    virtual void OpenCommandBar() {}
    // The context menu's flag, which the tele-control sets.
    virtual void SetContextMenu(bool) {}
};
