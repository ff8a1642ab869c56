// The camera of the strategic map: an orthographic view straight down on
// the strategy world whose visible height is the zoom. The zoom moves in
// the levels of the CameraZoom table; between two levels the height and 19
// display values of the levels (the scales the map's entities draw at, the
// island thresholds, the scroll limit and speed) blend from one level to
// the other. The camera scrolls with the map axes, pans when the map is
// dragged, zooms about the cursor (or towards the focus island), and keeps
// within a scroll box around the island under the cursor and the carriers.
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/Control/CameraController.h"
#include "ZeveDed/Control/StrategyCameraServices.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

class StrategyCamera : public CameraController {
public:
    static constexpr int ViewTypeStrategy = 5;
    static constexpr int ZoomValueCount = 19;
    // Indices of the blended level values.
    enum ZoomValue : int {
        ScaleBuilding = 0,
        ScaleCharacter,
        ScaleCarrier,
        ScaleVehicle,
        ScaleBarque,
        ScaleDockPoint,
        ScaleWayPoint,
        IconIsland,
        IconUnit,
        ScaleIslandSize,
        ScaleUnitSelection,
        ScaleCarrierSelection,
        ScaleIsland,
        IslandA,
        IslandB,
        IslandC,
        ScaleIslandSelection,
        ScrollLimit,
        ScrollSpeed,
    };
    // The span of heights the interpolations run over: the built-in top
    // (32000) less the built-in base (240); the loaded constants do not
    // change it.
    static constexpr float HeightSpan = 32000.0f - 240.0f;
    static constexpr float NearPlane = 32.0f;
    static constexpr float FarPlane = 3200000.0f;
    static constexpr std::uint32_t NoIndex = 0xFFFFFFFFu;
    // The regions of the scroll limit.
    static constexpr int RegionNone = 0;
    static constexpr int RegionIsland = 1;
    static constexpr int RegionOwn = 2;
    static constexpr int RegionFocus = 3;

    StrategyCamera(const qlr::Class* cls, const qlr::EntitySource* source);
    ~StrategyCamera() override = default;

    // The game's set-up gives the camera what it asks of the game (null:
    // the neutral answers).
    static void SetServices(StrategyCameraServices* services) { s_services = services; }

    // The per-frame update with the world's time slice (none without a
    // world), and with a given one.
    void Update();
    void Update(float dt);
    // Writes the world camera: the orthographic view straight down at the
    // position, the height as its visible height.
    void ApplyCamera();

    // ---- the zoom values the map's entities read
    float GetZoomLevel(int index) const;
    float GetZoomFraction() const;
    float GetHeightAboveBase() const;
    float ZoomInterpolate(float a, float b) const;
    float ZoomRamp(float a, float b) const;
    float ZoomClip(float x) const;
    bool CanSelectIsland() const;
    bool CanSelectUnit() const;
    // The map point (z = 0) under the pixel (x, y) from the top-left corner
    // of a map view of width x height pixels at the present height: the
    // view's middle shows the camera's position. False for an empty view.
    bool CursorToMap(float x, float y, float width, float height, qlr::Vector3& point) const;

    // ---- moving and zooming
    // With the flag the camera also takes its altitude and the zoom input
    // starts afresh. Ignored while an action world or a saved game loads.
    void MoveTo(const qlr::Vector3& position, bool altitude);
    // As MoveTo with the flag, whether or not a saved game loads.
    void CenterOn(const qlr::Vector3& position);
    // False without an entity.
    bool TrackEntity(qlr::Entity* entity);
    void SetLevel(int index);
    void NextLevel(bool announce);
    void PreviousLevel(bool announce);

    // ---- the camera's operations
    bool SetCameraMatrix(const qlr::Matrix43& matrix) override;
    void SetupWorldCamera() override;
    int GetViewType() const override { return ViewTypeStrategy; }
    void TakeControl() override;
    void CleanUp() override;
    void InitFromSource(const qlr::EntitySource* source) override;

    // ---- state
    // The level list: the CameraZoom rows, or the built-in levels when the
    // table has none.
    const std::vector<CCameraZoomTemplate>& GetLevels() const { return m_levels; }
    int GetCurrentLevel() const { return m_current; }
    int GetPreviousLevel() const { return m_previous; }
    int GetRegion() const { return m_region; }
    int GetTrackedIsland() const { return m_trackedIsland; }
    const qlr::Vector3& GetPosition() const { return m_position; }
    float GetZoomHeight() const { return m_height; }
    float GetPendingSteps() const { return m_pending; }
    float GetBlend() const { return m_blend; }
    float GetInputValue() const { return m_inputValue; }
    bool HasMoved() const { return m_moved; }
    // The bounds of the position.
    void SetWorldRectangle(const qlr::Vector2& min, const qlr::Vector2& max);

protected:
    void WriteCameraTail(qlr::SerializeOutputAdapter& out) const override;
    bool ReadCameraTail(qlr::SerializeInputAdapter& in) override;
    void TakeCameraTail() override;

private:
    struct Blended {
        float current = 1.0f, from = 1.0f, to = 1.0f;
    };
    struct Box {
        qlr::Vector2 min, max;
        bool Contains(const qlr::Vector2& p) const;
        bool Overlaps(const Box& other) const;
        void Cover(const Box& other);
        qlr::Vector2 Clamp(const qlr::Vector2& p) const;
    };
    // The record read and checked, kept until the take.
    struct Tail {
        int trackedIsland = -1;
        int region = RegionNone;
        qlr::Vector3 position, zoomStart;
        qlr::Vector2 previousCursor;
        float height = 0.0f, inputValue = 0.0f, pending = 0.0f, blend = 1.0f;
        qlr::Vector2 rectMin, rectMax;
        bool moved = false, skipOne = false;
        int current = -1, previous = -1;
    };

    static StrategyCameraServices& Services();
    static float ColumnValue(const CCameraZoomTemplate& level, int index);
    static std::vector<CCameraZoomTemplate> BuiltInLevels();
    static Box BoxAround(const qlr::Vector3& centre, float half);
    float HeightBase() const;
    const CCameraZoomTemplate* Level(int index) const;
    // MoveTo without the saved-game test.
    void Place(const qlr::Vector3& position, bool altitude);
    void RefillValues();
    void RunLevelChange(float dt);
    void FinishLevelStep();
    // The map point of a screen point at a height, relative to the camera.
    qlr::Vector2 ScreenToMap(const qlr::Vector2& p, float height) const;
    static qlr::Vector2 ScreenToMap(const qlr::Vector2& p, float height, float w, float h);
    qlr::Vector2 MapOffset(const qlr::Vector2& cursor, float height, const qlr::Vector2& previous,
                           float previousHeight) const;
    void ApplyScrollLimit(float r, float s, float threshold, const qlr::Vector3& own, const qlr::Vector3& enemy,
                          const qlr::Vector3& focus, const qlr::Vector3& anchor);

    static inline StrategyCameraServices* s_services = nullptr;

    int m_region = RegionNone;
    int m_trackedIsland = -1;
    qlr::Vector3 m_position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_zoomStart = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector2 m_cursor = qlr::Vector2(0.0f, 0.0f);
    qlr::Vector2 m_previousCursor = qlr::Vector2(0.0f, 0.0f);
    float m_height = 0.0f;
    float m_inputValue = 0.0f;
    float m_pending = 0.0f;
    float m_blend = 1.0f;
    qlr::Vector2 m_rectMin = qlr::Vector2(-32000.0f, -32000.0f);
    qlr::Vector2 m_rectMax = qlr::Vector2(32000.0f, 32000.0f);
    bool m_moved = false;
    bool m_skipOne = false;
    std::vector<CCameraZoomTemplate> m_levels;
    Blended m_values[ZoomValueCount];
    int m_current = -1;
    int m_previous = -1;
    Tail m_read;
};

} // namespace game
