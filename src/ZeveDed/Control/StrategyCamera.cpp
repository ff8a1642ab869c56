#include "ZeveDed/Control/StrategyCamera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ZeveDed/Shell/GameConstants.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"

namespace game {

namespace {

// The Constant rows of the height base and the camera altitude.
constexpr int HeightBaseConstant = 117;
constexpr float HeightBaseDefault = 240.0f;
constexpr int AltitudeConstant = 3862;
constexpr float AltitudeDefault = 10.0f;

bool Finite(float v)
{
    return std::isfinite(v);
}

bool Finite(const qlr::Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

float CameraAltitude()
{
    return 32.0f * GetGameConstants().Get(AltitudeConstant, AltitudeDefault);
}

} // namespace

StrategyCamera::StrategyCamera(const qlr::Class* cls, const qlr::EntitySource* source)
    : CameraController(cls, source)
{
}

StrategyCameraServices& StrategyCamera::Services()
{
    static StrategyCameraServices neutral;
    return s_services ? *s_services : neutral;
}

float StrategyCamera::HeightBase() const
{
    return GetGameConstants().Get(HeightBaseConstant, HeightBaseDefault);
}

const CCameraZoomTemplate* StrategyCamera::Level(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_levels.size()))
        return nullptr;
    return &m_levels[static_cast<size_t>(index)];
}

float StrategyCamera::ColumnValue(const CCameraZoomTemplate& level, int index)
{
    switch (index) {
    case ScaleBuilding: return level.ScaleBuilding;
    case ScaleCharacter: return level.ScaleCharacter;
    case ScaleCarrier: return level.ScaleCarrier;
    case ScaleVehicle: return level.ScaleVehicle;
    case ScaleBarque: return level.ScaleBarque;
    case ScaleDockPoint: return level.ScaleDockPoint;
    case ScaleWayPoint: return level.ScaleWayPoint;
    case IconIsland: return level.IconIsland;
    case IconUnit: return level.IconUnit;
    case ScaleIslandSize: return level.ScaleIslandSize;
    case ScaleUnitSelection: return level.ScaleUnitSelection;
    case ScaleCarrierSelection: return level.ScaleCarrierSelection;
    case ScaleIsland: return level.ScaleIsland;
    case IslandA: return level.IslandA;
    case IslandB: return level.IslandB;
    case IslandC: return level.IslandC;
    case ScaleIslandSelection: return level.ScaleIslandSelection;
    case ScrollLimit: return level.ScrollLimit;
    case ScrollSpeed: return level.ScrollSpeed;
    default: return 1.0f;
    }
}

// Seven levels from close over an island to the whole world: the units
// selectable on the three closest, the islands on all but the farthest,
// the scroll box off, the scales at their natural size.
std::vector<CCameraZoomTemplate> StrategyCamera::BuiltInLevels()
{
    static constexpr float Heights[] = {1500.0f, 3000.0f, 6000.0f, 10000.0f, 16000.0f, 24000.0f, 32000.0f};
    std::vector<CCameraZoomTemplate> levels;
    int id = 0;
    for (const float height : Heights) {
        CCameraZoomTemplate level;
        level.ID = id;
        level.Name = "ZOOM_" + std::to_string(id);
        level.Zoom = height;
        level.Scroll = 32000.0f;
        level.ScrollSpeed = 100.0f;
        level.ScrollLimit = 0.0f;
        level.IslandA = 1.0f;
        level.IslandB = 1.0f;
        level.IslandC = 1.0f;
        level.CanSelectIsland = id < 6;
        level.CanSelectUnit = id < 3;
        level.CenterToIsland = false;
        level.UnitInfo = id < 3;
        level.IconIsland = level.IconUnit = 1.0f;
        level.ScaleVehicle = level.ScaleCarrier = level.ScaleBarque = level.ScaleCharacter = 1.0f;
        level.ScaleBuilding = level.ScaleDockPoint = level.ScaleWayPoint = level.ScaleIsland = 1.0f;
        level.ScaleIslandSelection = level.ScaleCarrierSelection = level.ScaleUnitSelection = 1.0f;
        level.ScaleIslandSize = 1.0f;
        levels.push_back(std::move(level));
        ++id;
    }
    return levels;
}

void StrategyCamera::InitFromSource(const qlr::EntitySource* source)
{
    CameraController::InitFromSource(source);
    m_levels.clear();
    for (const CCameraZoomTemplate* record : Services().GetZoomRecords()) {
        if (!record)
            continue;
        m_levels.push_back(*record);
        m_levels.back().EntityByCameraZoom.clear();
    }
    if (m_levels.empty()) {
        qlr::LogSeamF(3, "!!! StrategyCamera: the CameraZoom table has no rows; using the built-in zoom levels");
        m_levels = BuiltInLevels();
    }
    m_current = m_levels.size() >= 6 ? 5 : 0;
    m_previous = -1;
    m_height = m_levels[static_cast<size_t>(m_current)].Zoom;
    m_inputValue = Services().GetZoomPrevious();
    m_pending = 0.0f;
    m_blend = 1.0f;
    m_moved = true;
    m_skipOne = true;
    RefillValues();
    RunLevelChange(0.0f);
}

void StrategyCamera::CleanUp()
{
    CameraController::CleanUp();
    m_levels.clear();
    m_current = m_previous = -1;
}

void StrategyCamera::RefillValues()
{
    const CCameraZoomTemplate* current = Level(m_current);
    const CCameraZoomTemplate* previous = Level(m_previous);
    if (current) {
        for (int i = 0; i < ZoomValueCount; ++i) {
            Blended& value = m_values[i];
            value.current = value.from = value.to = ColumnValue(*current, i);
            if (previous)
                value.current = value.from = ColumnValue(*previous, i);
        }
    }
    StrategyCameraServices& services = Services();
    services.AllowUnitInfo(services.IsMapShown() && current && current->UnitInfo);
}

void StrategyCamera::RunLevelChange(float dt)
{
    const CCameraZoomTemplate* current = Level(m_current);
    if (!current)
        return;
    const CCameraZoomTemplate* previous = Level(m_previous);
    const float from = previous ? previous->Zoom : current->Zoom;
    const float to = current->Zoom;
    m_blend = std::min(m_blend + (std::fabs(m_pending * 5.0f) + 5.0f) * dt, 1.0f);
    for (Blended& value : m_values)
        value.current = value.from + (value.to - value.from) * m_blend;
    if (m_blend >= 1.0f)
        m_previous = -1;
    const float height = from + (to - from) * m_blend;
    if (height != m_height)
        m_moved = true;
    m_height = height;
}

void StrategyCamera::FinishLevelStep()
{
    m_zoomStart = m_position;
    Services().RefreshMapEntities();
}

void StrategyCamera::NextLevel(bool announce)
{
    const int last = static_cast<int>(m_levels.size()) - 1;
    if (m_current < 0 || m_current >= last) {
        m_pending = 0.0f;
        FinishLevelStep();
        return;
    }
    const int next = m_current + 1;
    m_blend = 0.0f;
    StrategyCameraServices& services = Services();
    // Beyond level 1 only in full control mode; the step is used up all
    // the same.
    if (services.IsControlModeFull() || next <= 1) {
        qlr::LogSeamF(0, "Strategy camera: level %d -> %d", m_current, next);
        m_previous = m_current;
        m_current = next;
    }
    RefillValues();
    m_pending -= 1.0f;
    if (announce)
        services.OnGameEvent("mapnextlevel");
    FinishLevelStep();
}

void StrategyCamera::PreviousLevel(bool announce)
{
    if (m_current > 0 && m_current < static_cast<int>(m_levels.size())) {
        m_blend = 0.0f;
        qlr::LogSeamF(0, "Strategy camera: level %d -> %d", m_current, m_current - 1);
        m_previous = m_current;
        m_current -= 1;
        RefillValues();
        m_pending += 1.0f;
        if (announce)
            Services().OnGameEvent("mapprevlevel");
    } else {
        m_pending = 0.0f;
    }
    FinishLevelStep();
}

void StrategyCamera::SetLevel(int index)
{
    if (index < 0 || index >= static_cast<int>(m_levels.size()))
        return;
    m_previous = 0;
    m_current = index;
    m_height = m_levels[0].Zoom;
    m_inputValue = Services().GetZoomPrevious();
    m_pending = 0.0f;
    m_blend = 1.0f;
    m_moved = true;
    m_skipOne = true;
    RefillValues();
    RunLevelChange(0.0f);
}

float StrategyCamera::GetZoomLevel(int index) const
{
    if (index < 0 || index >= ZoomValueCount)
        return 1.0f;
    return m_values[index].current;
}

float StrategyCamera::GetZoomFraction() const
{
    const float base = HeightBase();
    return base > 0.0f ? m_height / base : 1.0f;
}

float StrategyCamera::GetHeightAboveBase() const
{
    return m_height - 32.0f * HeightBase();
}

float StrategyCamera::ZoomInterpolate(float a, float b) const
{
    return a - (a - b) * (HeightSpan - (m_height - HeightBase())) / HeightSpan;
}

float StrategyCamera::ZoomRamp(float a, float b) const
{
    const float h = m_height - HeightBase();
    if (a > h)
        return 0.0f;
    if (h > b)
        return 1.0f;
    return (h - a) / (b - a);
}

float StrategyCamera::ZoomClip(float x) const
{
    const float h = m_height - HeightBase();
    return x < h ? 1.0f : h / x;
}

bool StrategyCamera::CanSelectIsland() const
{
    const CCameraZoomTemplate* level = Level(m_current);
    return level && level->CanSelectIsland;
}

bool StrategyCamera::CanSelectUnit() const
{
    const CCameraZoomTemplate* level = Level(m_current);
    return level && level->CanSelectUnit;
}

void StrategyCamera::MoveTo(const qlr::Vector3& position, bool altitude)
{
    if (Services().IsLoadingGame())
        return;
    Place(position, altitude);
}

void StrategyCamera::CenterOn(const qlr::Vector3& position)
{
    Place(position, true);
}

void StrategyCamera::Place(const qlr::Vector3& position, bool altitude)
{
    StrategyCameraServices& services = Services();
    if (services.IsActionWorldLoading() || !IsFinite(position))
        return;
    m_position = position;
    if (altitude) {
        m_position.z = CameraAltitude();
        services.ResetZoomInput();
        m_moved = true;
        m_skipOne = true;
    }
}

bool StrategyCamera::TrackEntity(qlr::Entity* entity)
{
    if (!entity)
        return false;
    MoveTo(entity->IGetTranslation(), true);
    return true;
}

bool StrategyCamera::SetCameraMatrix(const qlr::Matrix43& matrix)
{
    if (!IsFinite(matrix))
        return false;
    MoveTo(matrix[3], true);
    return true;
}

void StrategyCamera::SetWorldRectangle(const qlr::Vector2& min, const qlr::Vector2& max)
{
    m_rectMin = min;
    m_rectMax = max;
}

qlr::Vector2 StrategyCamera::ScreenToMap(const qlr::Vector2& p, float height, float w, float h)
{
    const float aspect = w / h;
    return qlr::Vector2((p.x - w / 2.0f) * height * aspect / w, -(p.y - h / 2.0f) * height / h);
}

qlr::Vector2 StrategyCamera::ScreenToMap(const qlr::Vector2& p, float height) const
{
    float w = 0.0f, h = 0.0f;
    if (!Services().GetViewSize(w, h) || !(w > 0.0f) || !(h > 0.0f))
        return qlr::Vector2(0.0f, 0.0f);
    return ScreenToMap(p, height, w, h);
}

bool StrategyCamera::CursorToMap(float x, float y, float width, float height, qlr::Vector3& point) const
{
    if (!(width > 0.0f) || !(height > 0.0f))
        return false;
    const qlr::Vector2 offset = ScreenToMap(qlr::Vector2(x, y), m_height, width, height);
    point = qlr::Vector3(m_position.x + offset.x, m_position.y + offset.y, 0.0f);
    return true;
}

qlr::Vector2 StrategyCamera::MapOffset(const qlr::Vector2& cursor, float height, const qlr::Vector2& previous,
                                       float previousHeight) const
{
    return ScreenToMap(cursor, height) - ScreenToMap(previous, previousHeight);
}

void StrategyCamera::Update()
{
    qlr::BaseWorld* world = GetWorld();
    Update(world ? static_cast<float>(world->GetTimeSlice()) : 0.0f);
}

void StrategyCamera::Update(float dt)
{
    StrategyCameraServices& services = Services();
    if (m_levels.empty())
        return;
    const float base = HeightBase();

    float ax = 0.0f, ay = 0.0f;
    services.TakeMapAxes(ax, ay);
    const float dx = ax * GetZoomLevel(ScrollSpeed);
    const float dy = ay * GetZoomLevel(ScrollSpeed);
    const float zoomPrevious = services.GetZoomPrevious();
    const float speed = (m_height - base) * 59.7f / HeightSpan + 0.3f;
    const float heightBefore = m_height;

    if (!m_moved)
        m_cursor = services.GetCursorPos();
    const bool mapInput = services.IsMapInputAllowed();
    services.CheckMapCursor();

    // Dragging the map pans it under the cursor.
    if (services.IsMapDragging() && mapInput &&
        (m_cursor.x != m_previousCursor.x || m_cursor.y != m_previousCursor.y)) {
        const qlr::Vector2 offset = MapOffset(m_cursor, m_height, m_previousCursor, m_height);
        m_position.x -= offset.x;
        m_position.y -= offset.y;
    }

    // The wheel: a turn the other way replaces the queued steps.
    const float steps = services.TakeZoomSteps();
    const float s = steps > 0.0f ? 1.0f : (steps < 0.0f ? -1.0f : 0.0f);
    if (s != 0.0f)
        m_pending = m_pending * s < 0.0f ? s : m_pending + s;

    if (m_previous >= 0)
        RunLevelChange(dt);
    if (m_pending > 0.0f && m_blend == 0.0f)
        NextLevel(true);
    else if (m_pending < 0.0f && m_blend == 0.0f)
        PreviousLevel(true);

    float r = GetZoomLevel(ScrollLimit);
    const float limit = r;
    float threshold = 0.0f;

    const qlr::Vector3 cursorPoint = services.GetMapCursorPoint();
    const int candidate = services.FindNearestIsland(cursorPoint);
    if (!(r != 0.0f && r < 32000.0f && m_trackedIsland >= 0 && services.IsControlModeFull()))
        m_trackedIsland = candidate;

    qlr::Vector3 own(0.0f, 0.0f, 0.0f), enemy(0.0f, 0.0f, 0.0f);
    services.GetOwnCarrierPosition(own);
    services.GetEnemyCarrierPosition(enemy);

    qlr::Vector3 anchor = own;
    qlr::Vector3 islandPosition(0.0f, 0.0f, 0.0f);
    float areaSize = 0.0f;
    if (m_trackedIsland >= 0 && services.GetIsland(m_trackedIsland, islandPosition, areaSize)) {
        threshold = m_levels[static_cast<size_t>(m_current)].ScrollLimit;
        // A large island widens its box: area size 4 doubles it.
        if (areaSize > 2.0f) {
            const float u = (areaSize - 2.0f) / 2.0f + 1.0f;
            r *= u;
            threshold *= u;
        }
        anchor = islandPosition;
    } else {
        m_trackedIsland = -1;
    }

    qlr::Vector3 focus = anchor;
    services.GetCurrentUnitPosition(focus);

    if (m_height != heightBefore) {
        // After a jump (the start, a chosen level, a move with the
        // altitude) the previous cursor is not where the pointer was when
        // this height was shown: the first correction after it keeps the
        // map point under the cursor as it is now, and the point stays put
        // from the zoom's first frame on.
        const qlr::Vector2 previousCursor = m_skipOne ? m_cursor : m_previousCursor;
        m_skipOne = false;
        if (m_levels[static_cast<size_t>(m_current)].CenterToIsland && m_height < heightBefore) {
            const qlr::Vector2 c(cursorPoint.x, cursorPoint.y);
            const float toAnchor = qlr::Vector2::DistanceSq(qlr::Vector2(anchor.x, anchor.y), c);
            const float toOwn = qlr::Vector2::DistanceSq(qlr::Vector2(own.x, own.y), c);
            const qlr::Vector3& target = toAnchor <= toOwn ? anchor : own;
            m_position.x = m_zoomStart.x + (target.x - m_zoomStart.x) * m_blend;
            m_position.y = m_zoomStart.y + (target.y - m_zoomStart.y) * m_blend;
        } else {
            // The map point under the cursor stays under it.
            const qlr::Vector2 offset = MapOffset(m_cursor, m_height, previousCursor, heightBefore);
            m_position.x -= offset.x;
            m_position.y -= offset.y;
            m_zoomStart = m_position;
        }
        if (m_blend >= 1.0f)
            m_blend = 0.0f;
        m_moved = true;
    } else {
        m_moved = false;
        m_blend = 0.0f;
    }

    m_previousCursor = m_cursor;

    if ((dx != 0.0f || dy != 0.0f) && mapInput) {
        m_position.x = std::clamp(m_position.x + dx * speed * dt, m_rectMin.x, m_rectMax.x);
        m_position.y = std::clamp(m_position.y + dy * speed * dt, m_rectMin.y, m_rectMax.y);
        qlr::Vector3 island(0.0f, 0.0f, 0.0f);
        float scroll = 0.0f;
        if (services.GetCurrentUnitScrollBox(island, scroll) && scroll >= 0.0f) {
            m_position.x = std::clamp(m_position.x, island.x - scroll, island.x + scroll);
            m_position.y = std::clamp(m_position.y, island.y - scroll, island.y + scroll);
        }
    }

    m_inputValue = zoomPrevious;

    if (r == 0.0f || r > threshold)
        return;
    ApplyScrollLimit(r, limit, threshold, own, enemy, focus, anchor);
}

StrategyCamera::Box StrategyCamera::BoxAround(const qlr::Vector3& centre, float half)
{
    return Box{qlr::Vector2(centre.x - half, centre.y - half), qlr::Vector2(centre.x + half, centre.y + half)};
}

bool StrategyCamera::Box::Contains(const qlr::Vector2& p) const
{
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

bool StrategyCamera::Box::Overlaps(const Box& other) const
{
    return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y && other.min.y <= max.y;
}

void StrategyCamera::Box::Cover(const Box& other)
{
    min = qlr::Vector2(std::min(min.x, other.min.x), std::min(min.y, other.min.y));
    max = qlr::Vector2(std::max(max.x, other.max.x), std::max(max.y, other.max.y));
}

qlr::Vector2 StrategyCamera::Box::Clamp(const qlr::Vector2& p) const
{
    return qlr::Vector2(std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y));
}

void StrategyCamera::ApplyScrollLimit(float r, float s, float, const qlr::Vector3& own, const qlr::Vector3& enemy,
                                      const qlr::Vector3& focus, const qlr::Vector3& anchor)
{
    Box island = BoxAround(anchor, r);
    Box ownBox = BoxAround(own, s);
    Box enemyBox = BoxAround(enemy, s);
    Box focusBox = BoxAround(focus, s / 2.0f);
    if (ownBox.Overlaps(island))
        ownBox.Cover(island);
    const bool enemyNear = Services().IsEnemyNear();
    if (enemyNear && enemyBox.Overlaps(island))
        enemyBox.Cover(island);
    focusBox.Cover(ownBox);
    if (enemyNear)
        focusBox.Cover(enemyBox);

    const qlr::Vector2 p(m_position.x, m_position.y);
    if (island.Contains(p) || ownBox.Contains(p) || (enemyNear && enemyBox.Contains(p)) || focusBox.Contains(p)) {
        m_region = island.Contains(p) ? RegionIsland : (focusBox.Contains(p) ? RegionFocus : RegionOwn);
        return;
    }
    if (m_region == RegionNone)
        m_region = RegionFocus;
    const Box& box = m_region == RegionIsland ? island : (m_region == RegionOwn ? ownBox : focusBox);
    const qlr::Vector2 clamped = box.Clamp(p);
    m_position.x = clamped.x;
    m_position.y = clamped.y;
}

void StrategyCamera::ApplyCamera()
{
    qlr::BaseWorld* world = GetWorld();
    if (!world)
        return;
    const qlr::AAB& bounds = world->GetBoundBox();
    // A world without extent (no bounds set) does not hold the camera.
    if (bounds.min.x < bounds.max.x && bounds.min.y < bounds.max.y) {
        m_position.x = std::clamp(m_position.x, bounds.min.x, bounds.max.x);
        m_position.y = std::clamp(m_position.y, bounds.min.y, bounds.max.y);
    }
    const qlr::Matrix43 matrix(0.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, m_position.x, m_position.y,
                               m_position.z);
    const qlr::uint index = static_cast<qlr::uint>(GetCameraIndex());
    world->SetCameraVerticalFOV(index, m_height);
    world->SetCamera(index, matrix);
}

void StrategyCamera::SetupWorldCamera()
{
    qlr::BaseWorld* world = GetWorld();
    if (!world)
        return;
    const qlr::uint index = static_cast<qlr::uint>(GetCameraIndex());
    qlr::CameraParams params = world->GetCamera(index);
    params.m_Type = qlr::PROJ_ORTHOGRAPHIC;
    params.m_fNearPlane = NearPlane;
    params.m_fFarPlane = FarPlane;
    m_position = qlr::Vector3(0.0f, 0.0f, CameraAltitude());
    params.m_Camera = qlr::Matrix43(0.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, m_position.x,
                                    m_position.y, m_position.z);
    params.m_fFOV = m_height;
    world->SetCamera(index, params);
}

void StrategyCamera::TakeControl()
{
    Services().CheckMapCursor();
    if (PlayerController* controller = GetPlayerController())
        controller->SetViewTarget(ViewTypeStrategy);
}

void StrategyCamera::WriteCameraTail(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(m_trackedIsland >= 0 ? static_cast<std::uint32_t>(m_trackedIsland) : NoIndex);
    out.WriteUInt32(static_cast<std::uint32_t>(m_region));
    out.WriteVector3(m_position);
    out.WriteVector3(m_zoomStart);
    out.WriteVector2(m_previousCursor);
    out.WriteFloat(m_height);
    out.WriteFloat(m_inputValue);
    out.WriteFloat(m_pending);
    out.WriteFloat(m_blend);
    out.WriteVector2(m_rectMin);
    out.WriteVector2(m_rectMax);
    out.WriteBool(m_moved);
    out.WriteBool(m_skipOne);
    out.WriteUInt32(m_current >= 0 ? static_cast<std::uint32_t>(m_current) : NoIndex);
    out.WriteUInt32(m_previous >= 0 ? static_cast<std::uint32_t>(m_previous) : NoIndex);
}

bool StrategyCamera::ReadCameraTail(qlr::SerializeInputAdapter& in)
{
    Tail t;
    const std::uint32_t island = in.ReadUInt32();
    const std::uint32_t region = in.ReadUInt32();
    in.ReadVector3(t.position);
    in.ReadVector3(t.zoomStart);
    in.ReadVector2(t.previousCursor);
    t.height = in.ReadFloat();
    t.inputValue = in.ReadFloat();
    t.pending = in.ReadFloat();
    t.blend = in.ReadFloat();
    in.ReadVector2(t.rectMin);
    in.ReadVector2(t.rectMax);
    t.moved = in.ReadBool();
    t.skipOne = in.ReadBool();
    const std::uint32_t current = in.ReadUInt32();
    const std::uint32_t previous = in.ReadUInt32();
    if (in.HasReadError())
        return false;
    const std::uint32_t count = static_cast<std::uint32_t>(m_levels.size());
    if (region > static_cast<std::uint32_t>(RegionFocus) || current >= count ||
        (previous != NoIndex && previous >= count) || (island != NoIndex && island > 0x7FFFFFFFu))
        return false;
    if (!IsFinite(t.position) || !IsFinite(t.zoomStart) || !Finite(t.previousCursor) || !Finite(t.height) ||
        !Finite(t.inputValue) || !Finite(t.pending) || !Finite(t.blend) || !Finite(t.rectMin) ||
        !Finite(t.rectMax) || t.rectMin.x > t.rectMax.x || t.rectMin.y > t.rectMax.y)
        return false;
    t.trackedIsland = island == NoIndex ? -1 : static_cast<int>(island);
    t.region = static_cast<int>(region);
    t.current = static_cast<int>(current);
    t.previous = previous == NoIndex ? -1 : static_cast<int>(previous);
    m_read = t;
    return true;
}

void StrategyCamera::TakeCameraTail()
{
    const Tail& t = m_read;
    qlr::Vector3 position(0.0f, 0.0f, 0.0f);
    float areaSize = 0.0f;
    m_trackedIsland = t.trackedIsland >= 0 && Services().GetIsland(t.trackedIsland, position, areaSize)
                          ? t.trackedIsland
                          : -1;
    m_region = t.region;
    m_position = t.position;
    m_zoomStart = t.zoomStart;
    m_previousCursor = t.previousCursor;
    m_height = t.height;
    m_inputValue = t.inputValue;
    m_pending = t.pending;
    m_blend = t.blend;
    m_rectMin = t.rectMin;
    m_rectMax = t.rectMax;
    m_moved = t.moved;
    m_skipOne = t.skipOne;
    m_current = t.current;
    m_previous = t.previous;
    // The saved level shows at once.
    m_moved = true;
    if (m_previous < 0)
        m_previous = m_current;
    m_blend = 1.0f;
    RefillValues();
    RunLevelChange(0.0f);
}

} // namespace game
