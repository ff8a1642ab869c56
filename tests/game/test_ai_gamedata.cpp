// The game's AI of a world and the world's key points: the points it keeps
// as the world's game data is read, the grid over them, and the grid cells
// of its units (none for type 7; type 1 only when added later).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "mappoint_bench.h"

namespace mappoint_test {
namespace {

class AIGameData : public MapPointTest {
protected:
    void TearDown() override
    {
        if (manager)
            for (Object* object : objects)
                manager->RemoveObject(object);
        for (Object* object : objects)
            object->ReleaseReference();
        objects.clear();
        tideai::AIManager::DestroyInstance();
        manager = nullptr;
        MapPointTest::TearDown();
    }
    // The world's entities of the file, known by name, and the game's AI of
    // the world, set up.
    void LoadWorld(const std::string& text)
    {
        for (game::GameEntity* entity : Load(text))
            world->InsertNamedEntity(qlr::CStr(entity->GetName()), entity);
        manager = static_cast<AI*>(AI::CreateInstance(world));
        ASSERT_TRUE(manager->Init());
    }
    // An object of the type at the point on the ground, added to the AI.
    Object& Add(int type, float x, float y)
    {
        auto* object = new Object(type, nullptr);
        object->SetPositionLocked(qlr::Vector3(x, y, 0.0f));
        objects.push_back(object);
        EXPECT_TRUE(manager->AddObject(object));
        return *object;
    }
    int Cell(const Object& object) const { return manager->GetGridCell(object).value_or(-99); }

    AI* manager = nullptr;
    std::vector<Object*> objects;
};

constexpr int kNone = -99;

TEST_F(AIGameData, TheKeyPointsMakeTheGridOnWhichTheUnitsArePlaced)
{
    LoadWorld("$ent KeyPoint West {\n coords \"-1000 -500 0\"\n}\n"
              "$ent WayPoint Watch {\n}\n"
              "$ent KeyPoint East {\n coords \"1000 500 0\"\n}\n");
    ASSERT_NE(manager, nullptr);
    // Before the game data there is no grid: nobody gets a cell.
    Object& walker = Add(2, 900.0f, 0.0f);
    Object& early = Add(AI::kLateGridCellType, -900.0f, 0.0f);
    Object& never = Add(AI::kNoGridCellType, -900.0f, 0.0f);
    Object& away = Add(3, 50000.0f, 0.0f);
    EXPECT_EQ(Cell(walker), kNone);

    game::GameAIManager shellAI;
    LogCapture log;
    shellAI.LoadGameDataFromWorld(world);
    const auto& points = manager->GetKeyPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points.at(0).name, "West");
    EXPECT_EQ(points.at(1).name, "East");
    EXPECT_NE(manager->GetKeyPointGrid(), nullptr);
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "0 AI key points: 2, a grid over them, 2 objects placed on it"),
              log.lines.end())
        << LogText();

    struct Case {
        const char* what;
        const Object* object;
        int cell;
    };
    for (const Case& c : {Case{"nearest the east point", &walker, 1},
                          Case{"type 1 waits until it is added later", &early, kNone},
                          Case{"type 7 never gets one", &never, kNone},
                          Case{"outside the grid", &away, -1}})
        EXPECT_EQ(Cell(*c.object), c.cell) << c.what;

    // Added after the game data: type 1 now gets its cell, type 7 still none.
    EXPECT_EQ(Cell(Add(AI::kLateGridCellType, -900.0f, 0.0f)), 0);
    EXPECT_EQ(Cell(Add(AI::kNoGridCellType, 900.0f, 0.0f)), kNone);

    // A unit that moves on is placed again by the next update; one that
    // leaves the AI loses its cell.
    walker.SetPositionLocked(qlr::Vector3(-900.0f, 0.0f, 0.0f));
    manager->Update(1, 0.02f);
    EXPECT_EQ(Cell(walker), 0);
    manager->RemoveObject(&walker);
    EXPECT_EQ(Cell(walker), kNone);
}

TEST_F(AIGameData, AWorldWithoutKeyPointsHasNoGridAndPlacesNobody)
{
    LoadWorld("$ent WayPoint Watch {\n}\n");
    ASSERT_NE(manager, nullptr);
    Object& walker = Add(2, 0.0f, 0.0f);
    game::GameAIManager shellAI;
    shellAI.LoadGameDataFromWorld(world);
    EXPECT_TRUE(manager->GetKeyPoints().empty());
    EXPECT_EQ(manager->GetKeyPointGrid(), nullptr);
    EXPECT_EQ(Cell(walker), kNone);
    EXPECT_EQ(Cell(Add(2, 10.0f, 0.0f)), kNone);
}

} // namespace
} // namespace mappoint_test
