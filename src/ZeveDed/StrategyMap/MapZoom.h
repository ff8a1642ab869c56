// What the strategic map's entities read of the strategy camera: its zoom
// ratio (the camera's height over the map's base height) and its current
// values of the CameraZoom columns, blended between its zoom levels, and
// where a map point shows on the screen. The game's set-up chooses the
// camera's side; while none is chosen the map draws at ratio 1, every
// column reads 1 and a point projects to itself.
#pragma once

#include "math/qlr_vector.h"

namespace strategymap {

class MapZoom {
public:
    // The columns the map's entities read, by the camera's index of its
    // blended values (a marker's kind is the index of its scale).
    static constexpr int IconIsland = 7;
    static constexpr int IconUnit = 8;
    static constexpr int ScaleIslandSize = 9;
    static constexpr int ScaleUnitSelection = 10;
    static constexpr int ScaleCarrierSelection = 11;
    static constexpr int ScaleIsland = 12;
    static constexpr int IslandA = 13;
    static constexpr int IslandB = 14;
    static constexpr int IslandC = 15;

    virtual ~MapZoom() = default;
    virtual float GetZoomRatio() const = 0;
    // A column by the strategy camera's index of its blended values.
    virtual float GetZoomValue(int column) const = 0;
    // The map point projected through the strategy camera (screen x and
    // y); a side without a view answers the point itself.
    virtual qlr::Vector3 ProjectPoint(const qlr::Vector3& point) const { return point; }

    // Null: the neutral answers.
    static void Choose(const MapZoom* zoom);
    static const MapZoom* Get();
    static float Ratio();
    static float Value(int column);
    static qlr::Vector3 Project(const qlr::Vector3& point);
};

} // namespace strategymap
