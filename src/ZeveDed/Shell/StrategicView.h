// The strategic view as the session drives it: its creation with the
// bridge world, the set-up of the strategic map, and the switch between the
// map and the action view; the strategic interface over the map (the island
// labels and the island information, the command bar). The session makes
// it through the game's parts and owns it.
#pragma once

class StrategicView {
public:
    virtual ~StrategicView() = default;
    virtual bool Init(const char* bridgeWorld) = 0;
    virtual void SetUpMap() = 0;
    // Shows the map (true) or the action view (false).
    virtual void ShowMap(bool map) = 0;
    virtual bool IsMapShown() const = 0;
    // Whether the camera's target lets a balloon tip show over the map.
    virtual bool TargetAllowsBalloonTip() const { return true; }

    // The island labels shown or hidden, and marked for rebuilding; the
    // island information menu; the command bar and the live feed laid out
    // again.
    virtual void ShowIslandLabels(bool) {}
    virtual void MarkIslandLabelsDirty() {}
    virtual void ShowIslandInformation() {}
    virtual void RelayoutBars() {}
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
