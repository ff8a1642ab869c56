#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Control/StrategyCamera.h"
#include "support/bench_world.h"
#include "support/log_capture.h"
#include "script/qlr_scriptcontext.h"
#include "support/memory_save.h"
#include "world/qlr_camera.h"

namespace strategy_camera_test {

// The game as the strategy camera sees it: the CameraZoom rows, the
// control mode, one island, the carriers, the cursor over an 800 x 600
// view and the wheel.
class FakeMap : public game::StrategyCameraServices {
public:
    std::vector<const CCameraZoomTemplate*> GetZoomRecords() const override
    {
        std::vector<const CCameraZoomTemplate*> records;
        for (const CCameraZoomTemplate& row : rows)
            records.push_back(&row);
        return records;
    }
    bool IsControlModeFull() const override { return full; }
    bool IsLoadingGame() const override { return loadingGame; }
    int FindNearestIsland(const qlr::Vector3&) const override { return island ? 0 : -1; }
    bool GetIsland(int area, qlr::Vector3& position, float& size) const override
    {
        if (!island || area != 0)
            return false;
        position = islandPosition;
        size = areaSize;
        return true;
    }
    bool GetOwnCarrierPosition(qlr::Vector3& position) const override
    {
        position = ownCarrier;
        return true;
    }
    qlr::Vector2 GetCursorPos() const override { return cursor; }
    bool IsMapInputAllowed() const override { return true; }
    bool GetViewSize(float& w, float& h) const override
    {
        w = 800.0f;
        h = 600.0f;
        return true;
    }
    float TakeZoomSteps() override
    {
        const float s = steps;
        steps = 0.0f;
        return s;
    }
    void OnGameEvent(const char* name) override { events.push_back(name); }

    std::vector<CCameraZoomTemplate> rows;
    bool full = true;
    bool loadingGame = false;
    bool island = false;
    qlr::Vector3 islandPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float areaSize = 1.0f;
    qlr::Vector3 ownCarrier = qlr::Vector3(-20000.0f, 0.0f, 0.0f);
    qlr::Vector2 cursor = qlr::Vector2(400.0f, 300.0f);
    float steps = 0.0f;
    std::vector<std::string> events;
};

// Rows whose heights climb by 2000 from 1000; ScrollLimit as given.
std::vector<CCameraZoomTemplate> ZoomRows(int count, float scrollLimit = 0.0f)
{
    std::vector<CCameraZoomTemplate> rows;
    for (int i = 0; i < count; ++i) {
        CCameraZoomTemplate row;
        row.ID = i + 1;
        row.Name = "ZOOM_" + std::to_string(i);
        row.Zoom = 1000.0f + 2000.0f * static_cast<float>(i);
        row.ScrollSpeed = 10.0f;
        row.ScrollLimit = scrollLimit;
        row.ScaleIsland = static_cast<float>(i);
        rows.push_back(row);
    }
    return rows;
}

// A world whose bounds the test sets.
class MapWorld : public BenchWorld {
public:
    void SetBounds(const qlr::AAB& bounds) { m_BoundBox = bounds; }
};

class StrategyCameraTest : public ::testing::Test {
protected:
    // The script context the entities' memory comes from outlives them.
    StrategyCameraTest() : context(new qlr::ScriptContext(scriptPool.get())) {}
    ~StrategyCameraTest() override
    {
        if (qlr::ScriptContext::m_pCurrent == context)
            qlr::ScriptContext::m_pCurrent = nullptr;
        delete context;
    }
    void SetUp() override
    {
        qlr::ScriptContext::m_pCurrent = context;
        world.SetCurrent();
        game::StrategyCamera::SetServices(&map);
    }
    void TearDown() override
    {
        for (game::StrategyCamera* camera : cameras) {
            if (qlr::BaseWorld* in = camera->GetWorld())
                in->RemoveEntity(camera);
            delete camera;
        }
        game::StrategyCamera::SetServices(nullptr);
    }
    game::StrategyCamera* Make()
    {
        auto* camera = new game::StrategyCamera(nullptr, nullptr);
        camera->InitFromSource(nullptr);
        cameras.push_back(camera);
        return camera;
    }
    // Frames until the running level change has ended and settled.
    static void Settle(game::StrategyCamera* camera)
    {
        for (int i = 0; i < 20; ++i)
            camera->Update(0.05f);
    }
    // The map point under a screen point of the 800 x 600 view.
    static qlr::Vector2 UnderCursor(const game::StrategyCamera* camera, const qlr::Vector2& p)
    {
        const float h = camera->GetZoomHeight();
        const float aspect = 800.0f / 600.0f;
        return qlr::Vector2(camera->GetPosition().x + (p.x - 400.0f) * h * aspect / 800.0f,
                            camera->GetPosition().y - (p.y - 300.0f) * h / 600.0f);
    }

    MemorySave pool; // the string pool the saves intern into
    std::unique_ptr<qlr::StaticBuffer> scriptPool{qlr::CreateStaticBuffer(1 << 20, 0)};
    qlr::ScriptContext* context;
    MapWorld world;
    FakeMap map;
    std::vector<game::StrategyCamera*> cameras;
};

TEST_F(StrategyCameraTest, TheStartingLevelDependsOnTheRowCount)
{
    struct Case {
        int rows;
        int level;
    };
    for (const Case c : {Case{8, 5}, Case{6, 5}, Case{5, 0}, Case{1, 0}}) {
        map.rows = ZoomRows(c.rows);
        LogCapture log;
        game::StrategyCamera* camera = Make();
        EXPECT_EQ(camera->GetCurrentLevel(), c.level) << c.rows;
        EXPECT_EQ(camera->GetZoomHeight(), map.rows[static_cast<size_t>(c.level)].Zoom) << c.rows;
        EXPECT_EQ(camera->GetZoomLevel(game::StrategyCamera::ScaleIsland), static_cast<float>(c.level)) << c.rows;
        EXPECT_EQ(camera->GetPreviousLevel(), -1) << c.rows;
        EXPECT_TRUE(log.lines.empty()) << c.rows;
    }
}

TEST_F(StrategyCameraTest, WithoutRowsTheBuiltInLevelsServeAndOneWarningIsLogged)
{
    LogCapture log;
    game::StrategyCamera* camera = Make();
    ASSERT_GE(camera->GetLevels().size(), 6u);
    EXPECT_EQ(camera->GetCurrentLevel(), 5);
    EXPECT_GT(camera->GetZoomHeight(), 0.0f);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("3 !!! ", 0), 0u) << log.lines[0];

    // The built-in levels zoom like table rows do.
    Settle(camera);
    map.steps = -1.0f;
    Settle(camera);
    EXPECT_EQ(camera->GetCurrentLevel(), 4);
    EXPECT_EQ(camera->GetZoomHeight(), camera->GetLevels()[4].Zoom);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1], "0 Strategy camera: level 5 -> 4");
}

TEST_F(StrategyCameraTest, ThePointUnderAnOffCentreCursorStaysWhileZooming)
{
    map.rows = ZoomRows(8);
    map.cursor = qlr::Vector2(700.0f, 120.0f);
    game::StrategyCamera* camera = Make();
    camera->MoveTo(qlr::Vector3(1500.0f, -700.0f, 0.0f), false);
    // Zooms one level either way, each checked frame by frame: the first
    // right at the start, with the wheel turned before the camera's first
    // frame read the cursor; after it zooms in a row, zooms right after a
    // chosen level and after a move to an altitude.
    const struct Step {
        const char* name;
        float step;
        std::function<void()> before;
    } steps[] = {
        {"from the start", -1.0f, [] {}},
        {"in again", -1.0f, [] {}},
        {"out", 1.0f, [] {}},
        {"in once more", -1.0f, [] {}},
        {"after a chosen level", 1.0f, [&] { camera->SetLevel(5); }},
        {"after a move to the altitude", -1.0f, [&] { camera->MoveTo(qlr::Vector3(-400.0f, 900.0f, 0.0f), true); }},
    };
    for (const Step& s : steps) {
        s.before();
        const qlr::Vector2 before = UnderCursor(camera, map.cursor);
        const float height = camera->GetZoomHeight();
        map.steps = s.step;
        bool changed = false;
        for (int i = 0; i < 20; ++i) {
            camera->Update(0.05f);
            changed = changed || camera->GetZoomHeight() != height;
            const qlr::Vector2 now = UnderCursor(camera, map.cursor);
            EXPECT_NEAR(now.x, before.x, 0.05f) << s.name << " frame " << i;
            EXPECT_NEAR(now.y, before.y, 0.05f) << s.name << " frame " << i;
        }
        EXPECT_TRUE(changed) << s.name;
    }
    // A zoom about the centre keeps the position.
    map.cursor = qlr::Vector2(400.0f, 300.0f);
    Settle(camera);
    const qlr::Vector3 centred = camera->GetPosition();
    map.steps = 1.0f;
    Settle(camera);
    EXPECT_FLOAT_EQ(camera->GetPosition().x, centred.x);
    EXPECT_FLOAT_EQ(camera->GetPosition().y, centred.y);
}

TEST_F(StrategyCameraTest, WheelStepsQueueReverseAndStopAtLevelOneOutsideFullControl)
{
    map.rows = ZoomRows(8);
    game::StrategyCamera* camera = Make();
    camera->SetLevel(2);
    Settle(camera);
    ASSERT_EQ(camera->GetCurrentLevel(), 2);

    map.steps = 1.0f;
    camera->Update(0.05f); // level 3 begins
    map.steps = 1.0f;
    camera->Update(0.05f);
    map.steps = 1.0f;
    camera->Update(0.05f);
    EXPECT_EQ(camera->GetCurrentLevel(), 3);
    EXPECT_EQ(camera->GetPendingSteps(), 2.0f);
    // The wheel the other way: one step back replaces the queue (added to
    // it, the queue would still step forward).
    map.steps = -1.0f;
    camera->Update(0.05f);
    EXPECT_EQ(camera->GetCurrentLevel(), 2);
    EXPECT_EQ(camera->GetPendingSteps(), 0.0f);
    Settle(camera);
    EXPECT_EQ(camera->GetCurrentLevel(), 2);
    EXPECT_EQ(camera->GetPendingSteps(), 0.0f);
    EXPECT_EQ(map.events, (std::vector<std::string>{"mapnextlevel", "mapprevlevel"}));

    // Outside full control mode the map stays at level 1 and the step is
    // used up.
    map.full = false;
    camera->SetLevel(1);
    Settle(camera);
    map.steps = 1.0f;
    Settle(camera);
    EXPECT_EQ(camera->GetCurrentLevel(), 1);
    EXPECT_EQ(camera->GetPendingSteps(), 0.0f);
    camera->SetLevel(0);
    Settle(camera);
    map.steps = 1.0f;
    Settle(camera);
    EXPECT_EQ(camera->GetCurrentLevel(), 1);

    // Past the last level the queue empties.
    map.full = true;
    camera->SetLevel(7);
    Settle(camera);
    map.steps = 1.0f;
    Settle(camera);
    EXPECT_EQ(camera->GetCurrentLevel(), 7);
    EXPECT_EQ(camera->GetPendingSteps(), 0.0f);
}

TEST_F(StrategyCameraTest, TheScrollBoxFollowsTheIslandsAreaAndTheLimit)
{
    struct Case {
        float scrollLimit;
        float areaSize;
        float x;
    };
    const Case cases[] = {
        {1000.0f, 1.0f, 1000.0f}, {1000.0f, 2.0f, 1000.0f}, {1000.0f, 3.0f, 1500.0f}, {1000.0f, 4.0f, 2000.0f},
        // A limit of 0 or of 32000 and more lets the camera roam.
        {0.0f, 4.0f, 5000.0f},    {40000.0f, 1.0f, 5000.0f},
    };
    for (const Case& c : cases) {
        map.rows = ZoomRows(8, c.scrollLimit);
        map.island = true;
        map.areaSize = c.areaSize;
        game::StrategyCamera* camera = Make();
        camera->MoveTo(qlr::Vector3(0.0f, 0.0f, 0.0f), false);
        Settle(camera);
        if (c.scrollLimit == 1000.0f)
            EXPECT_EQ(camera->GetRegion(), game::StrategyCamera::RegionIsland) << c.areaSize;
        EXPECT_EQ(camera->GetTrackedIsland(), 0);
        camera->MoveTo(qlr::Vector3(5000.0f, 0.0f, 0.0f), false);
        camera->Update(0.05f);
        EXPECT_FLOAT_EQ(camera->GetPosition().x, c.x) << c.scrollLimit << " " << c.areaSize;
        EXPECT_FLOAT_EQ(camera->GetPosition().y, 0.0f);
    }
}

TEST_F(StrategyCameraTest, TheWorldCameraLooksStraightDown)
{
    map.rows = ZoomRows(8);
    game::StrategyCamera* camera = Make();
    ASSERT_NE(camera->GetWorld(), nullptr);
    camera->SetupWorldCamera();
    const qlr::CameraParams& setup = world.GetCamera(0);
    EXPECT_EQ(setup.m_Type, qlr::PROJ_ORTHOGRAPHIC);
    EXPECT_EQ(setup.m_fNearPlane, 32.0f);
    EXPECT_EQ(setup.m_fFarPlane, 3200000.0f);
    EXPECT_EQ(setup.m_fFOV, camera->GetZoomHeight());
    EXPECT_EQ(camera->GetPosition().z, 320.0f);

    camera->MoveTo(qlr::Vector3(120.0f, -40.0f, 0.0f), true);
    camera->ApplyCamera();
    const qlr::CameraParams& applied = world.GetCamera(0);
    const qlr::Vector3 rows[] = {qlr::Vector3(0.0f, 0.0f, 1.0f), qlr::Vector3(-1.0f, 0.0f, 0.0f),
                                 qlr::Vector3(0.0f, -1.0f, 0.0f), qlr::Vector3(120.0f, -40.0f, 320.0f)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(applied.m_Camera[i].x, rows[i].x) << i;
        EXPECT_EQ(applied.m_Camera[i].y, rows[i].y) << i;
        EXPECT_EQ(applied.m_Camera[i].z, rows[i].z) << i;
    }
    EXPECT_EQ(applied.m_fFOV, camera->GetZoomHeight());

    // The world's bounds hold the camera.
    world.SetBounds(qlr::AAB(-100.0f, -100.0f, 0.0f, 100.0f, 100.0f, 50.0f));
    camera->MoveTo(qlr::Vector3(500.0f, -40.0f, 0.0f), true);
    camera->ApplyCamera();
    EXPECT_EQ(world.GetCamera(0).m_Camera[3].x, 100.0f);
    EXPECT_EQ(world.GetCamera(0).m_Camera[3].y, -40.0f);
}

TEST_F(StrategyCameraTest, MovesAreRefusedWhileAGameLoadsButCentringIsNot)
{
    map.rows = ZoomRows(8);
    game::StrategyCamera* camera = Make();
    map.loadingGame = true;
    camera->MoveTo(qlr::Vector3(10.0f, 20.0f, 0.0f), true);
    EXPECT_EQ(camera->GetPosition().x, 0.0f);
    EXPECT_TRUE(camera->SetCameraMatrix(qlr::Matrix43(true)));
    camera->CenterOn(qlr::Vector3(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(camera->GetPosition().x, 10.0f);
    EXPECT_EQ(camera->GetPosition().z, 320.0f);
    EXPECT_FALSE(camera->TrackEntity(nullptr));
}

TEST_F(StrategyCameraTest, TheRecordRoundTripsAndABadOneChangesNothing)
{
    map.rows = ZoomRows(8);
    map.island = true;
    map.cursor = qlr::Vector2(500.0f, 200.0f);
    game::StrategyCamera* saved = Make();
    saved->SetLevel(3);
    saved->MoveTo(qlr::Vector3(300.0f, 400.0f, 0.0f), false);
    Settle(saved);
    map.steps = 1.0f;
    saved->Update(0.05f);
    saved->Update(0.05f);
    ASSERT_EQ(saved->GetCurrentLevel(), 4);
    ASSERT_EQ(saved->GetPreviousLevel(), 3);
    const std::vector<unsigned char> bytes = MemorySave::WriteRecord(*saved);
    ASSERT_FALSE(bytes.empty());

    game::StrategyCamera* loaded = Make();
    ASSERT_TRUE(MemorySave::ReadRecord(*loaded, bytes));
    EXPECT_EQ(loaded->GetTrackedIsland(), 0);
    EXPECT_EQ(loaded->GetRegion(), saved->GetRegion());
    EXPECT_EQ(loaded->GetPosition().x, saved->GetPosition().x);
    EXPECT_EQ(loaded->GetPosition().y, saved->GetPosition().y);
    EXPECT_EQ(loaded->GetPendingSteps(), saved->GetPendingSteps());
    EXPECT_EQ(loaded->GetInputValue(), saved->GetInputValue());
    // The saved level shows at once.
    EXPECT_EQ(loaded->GetCurrentLevel(), 4);
    EXPECT_EQ(loaded->GetPreviousLevel(), -1);
    EXPECT_EQ(loaded->GetZoomHeight(), map.rows[4].Zoom);
    EXPECT_EQ(loaded->GetZoomLevel(game::StrategyCamera::ScaleIsland), 4.0f);

    // A camera with fewer levels than the record names refuses it whole.
    map.rows = ZoomRows(3);
    game::StrategyCamera* small = Make();
    small->MoveTo(qlr::Vector3(-5.0f, -6.0f, 0.0f), false);
    EXPECT_FALSE(MemorySave::ReadRecord(*small, bytes));
    EXPECT_EQ(small->GetCurrentLevel(), 0);
    EXPECT_EQ(small->GetPosition().x, -5.0f);
    EXPECT_EQ(small->GetZoomHeight(), map.rows[0].Zoom);

    // A cut record likewise.
    const std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 12);
    game::StrategyCamera* other = Make();
    EXPECT_FALSE(MemorySave::ReadRecord(*other, cut));
    EXPECT_EQ(other->GetPosition().x, 0.0f);
}

TEST_F(StrategyCameraTest, TheZoomHelpersRunOverTheFixedSpan)
{
    map.rows = ZoomRows(8);
    game::StrategyCamera* camera = Make();
    camera->SetLevel(0); // height 1000, 760 above the base of 240
    const float h = 1000.0f - 240.0f;
    EXPECT_FLOAT_EQ(camera->ZoomInterpolate(10.0f, 2.0f), 10.0f - 8.0f * (31760.0f - h) / 31760.0f);
    EXPECT_FLOAT_EQ(camera->ZoomRamp(800.0f, 900.0f), 0.0f);
    EXPECT_FLOAT_EQ(camera->ZoomRamp(100.0f, 700.0f), 1.0f);
    EXPECT_FLOAT_EQ(camera->ZoomRamp(560.0f, 960.0f), 0.5f);
    EXPECT_FLOAT_EQ(camera->ZoomClip(100.0f), 1.0f);
    EXPECT_FLOAT_EQ(camera->ZoomClip(1520.0f), 0.5f);
    EXPECT_FLOAT_EQ(camera->GetZoomFraction(), 1000.0f / 240.0f);
    EXPECT_FLOAT_EQ(camera->GetHeightAboveBase(), 1000.0f - 32.0f * 240.0f);
}

} // namespace strategy_camera_test
