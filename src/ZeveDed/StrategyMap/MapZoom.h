// What the strategic map's entities read of the strategy camera: its zoom
// ratio (the camera's height over the map's base height) and its current
// values of the CameraZoom columns, blended between its zoom levels. The
// game's set-up chooses the camera's side; while none is chosen the map
// draws at ratio 1 and every column reads 1.
#pragma once

namespace strategymap {

class MapZoom {
public:
    // The columns the map's entities read, by the camera's index of its
    // blended values (a marker's kind is the index of its scale).
    static constexpr int ScaleIslandSize = 9;
    static constexpr int ScaleUnitSelection = 10;
    static constexpr int ScaleCarrierSelection = 11;
    static constexpr int ScaleIsland = 12;

    virtual ~MapZoom() = default;
    virtual float GetZoomRatio() const = 0;
    // A column by the strategy camera's index of its blended values.
    virtual float GetZoomValue(int column) const = 0;

    // Null: the neutral answers.
    static void Choose(const MapZoom* zoom);
    static const MapZoom* Get();
    static float Ratio();
    static float Value(int column);
};

} // namespace strategymap
