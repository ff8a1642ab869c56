// The strategic view as the session drives it: its creation with the
// bridge world, the set-up of the strategic map, and the switch between the
// map and the action view. The session makes it through the game's parts
// and owns it.
#pragma once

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
};
