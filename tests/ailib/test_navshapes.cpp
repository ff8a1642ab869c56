#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/AIScriptGlobals.h"
#include "AILib/CellCollector.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/Pathfinding/HeightGrid.h"
#include "../world/plain_world.h"

namespace navshapetest {

using qlr::AAB;
using qlr::Vector3;

constexpr float kTile = 16000.0f;

// A world of 4 x 4 index cells of 16000 units.
void BuildPlainWorld(ObjectIndex& index)
{
    index.Build(AAB(0.0f, 0.0f, 0.0f, 4 * kTile, 4 * kTile, 0.0f), {}, ObjectIndex::kWorldCellSize,
                ObjectIndex::kRefinementCellSize);
}

// A shape that answers a fixed hit fraction (none when not below 1) and a
// fixed height, counting the asks; it tells a shared counter when it goes.
class ScriptedShape : public NavShape {
public:
    ScriptedShape(const AAB& box, bool global, float fraction, float height, bool answers = true,
                  int* destroyed = nullptr)
        : m_box(box), m_global(global), m_fraction(fraction), m_height(height), m_answers(answers),
          m_destroyed(destroyed)
    {
    }
    ~ScriptedShape() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

    void Stamp(qlr::Entity*, const AAB&, bool) override {}
    void StampEntity(qlr::Entity*, bool) override {}
    void StampEntityLowered(qlr::Entity*, float) override {}
    bool GetHeight(const Vector3&, float& height, const NavUnit*) const override
    {
        ++heightAsks;
        EXPECT_EQ(height, 0.0f) << "the out value is reset before each ask";
        height = m_height;
        return m_answers;
    }
    void IntersectSegment(SegmentHit& hit, const Vector3& from, const Vector3& to) const override
    {
        ++casts;
        hit = SegmentHit();
        if (m_fraction < 1.0f) {
            hit.fraction = m_fraction;
            hit.point = from + (to - from) * m_fraction;
            hit.normal = Vector3(0.0f, 0.0f, m_fraction);
        }
    }
    bool IsGlobal() const override { return m_global; }
    AAB GetWorldBox() const override { return m_box; }

    mutable int casts = 0;
    mutable int heightAsks = 0;
    int tag = 0; // tells the test's shapes apart

private:
    AAB m_box;
    bool m_global;
    float m_fraction;
    float m_height;
    bool m_answers;
    int* m_destroyed;
};

// Adds a shape and answers it as the registry holds it.
ScriptedShape* AddShape(NavShapeRegistry& registry, std::unique_ptr<ScriptedShape> shape)
{
    return static_cast<ScriptedShape*>(registry.Add(std::move(shape)));
}

// How many cells of the index list the shape.
int CellsHolding(ObjectIndex& index, const NavShape* shape)
{
    CellCollector cells;
    index.Query(AAB(0.0f, 0.0f, 0.0f, 4 * kTile, 4 * kTile, 0.0f), &cells);
    int holding = 0;
    for (int i = 0; i < cells.GetResultCount(); ++i)
        holding += cells.GetResult(i)->GetNavShapes().Find(const_cast<NavShape*>(shape)) >= 0 ? 1 : 0;
    return holding;
}

// Along y = 8000 through the first three cells of the bottom row.
const AAB kThreeCells(1000.0f, 7000.0f, 0.0f, 47000.0f, 9000.0f, 100.0f);

TEST(NavShapeRegistry, APositionalShapeInThreeCellsIsAskedOncePerCast)
{
    ObjectIndex index;
    BuildPlainWorld(index);
    NavShapeRegistry registry(&index);
    ScriptedShape* shape = AddShape(registry, std::make_unique<ScriptedShape>(kThreeCells, false, 0.5f, 10.0f));
    EXPECT_EQ(CellsHolding(index, shape), 3);
    const Vector3 from(500.0f, 8000.0f, 50.0f), to(47500.0f, 8000.0f, 50.0f);
    SegmentHit hit = registry.IntersectSegment(from, to);
    EXPECT_EQ(shape->casts, 1);
    EXPECT_FLOAT_EQ(hit.fraction, 0.5f);
    hit = registry.IntersectSegment(from, to);
    EXPECT_EQ(shape->casts, 2) << "a new cast asks it again";
    // A segment in the top row reaches none of its cells.
    hit = registry.IntersectSegment(Vector3(500.0f, 60000.0f, 0.0f), Vector3(60000.0f, 60000.0f, 0.0f));
    EXPECT_FALSE(hit.IsHit());
    EXPECT_EQ(hit.fraction, 1.0f);
    EXPECT_EQ(shape->casts, 2);
    // A vertical segment asks the shapes of the cell that holds it.
    hit = registry.IntersectSegment(Vector3(20000.0f, 8000.0f, 100.0f), Vector3(20000.0f, 8000.0f, -100.0f));
    EXPECT_TRUE(hit.IsHit());
    EXPECT_EQ(shape->casts, 3);
    hit = registry.IntersectSegment(Vector3(20000.0f, 40000.0f, 100.0f), Vector3(20000.0f, 40000.0f, -100.0f));
    EXPECT_FALSE(hit.IsHit());
    EXPECT_EQ(shape->casts, 3);
}

TEST(NavShapeRegistry, TheSmallerFractionWinsWhateverTheOrder)
{
    const struct {
        bool firstGlobal, secondGlobal;
        float first, second;
    } cases[] = {
        {false, false, 0.25f, 0.75f}, {false, false, 0.75f, 0.25f}, {true, false, 0.25f, 0.75f},
        {true, false, 0.75f, 0.25f},  {true, true, 0.75f, 0.25f},   {false, true, 0.25f, 1.0f},
        {false, true, 1.0f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstGlobal << c.secondGlobal << " " << c.first << " " << c.second);
        ObjectIndex index;
        BuildPlainWorld(index);
        NavShapeRegistry registry(&index);
        AddShape(registry, std::make_unique<ScriptedShape>(kThreeCells, c.firstGlobal, c.first, 0.0f));
        AddShape(registry, std::make_unique<ScriptedShape>(kThreeCells, c.secondGlobal, c.second, 0.0f));
        const SegmentHit hit = registry.IntersectSegment(Vector3(500, 8000, 0), Vector3(47500, 8000, 0));
        EXPECT_FLOAT_EQ(hit.fraction, 0.25f);
        EXPECT_FLOAT_EQ(hit.normal.z, 0.25f) << "the winner's whole record";
    }
}

TEST(NavShapeRegistry, GetHeightTakesTheHighestTrueAnswerAboveTheStart)
{
    ObjectIndex index;
    BuildPlainWorld(index);
    NavShapeRegistry registry(&index);
    const Vector3 inside(20000.0f, 8000.0f, 0.0f);
    EXPECT_EQ(registry.GetHeight(inside, -3200.0f, nullptr, false), -3200.0f) << "no shape: the start value";
    ScriptedShape* global = AddShape(registry, std::make_unique<ScriptedShape>(kThreeCells, true, 1.0f, 900.0f));
    ScriptedShape* positional =
        AddShape(registry, std::make_unique<ScriptedShape>(kThreeCells, false, 1.0f, 400.0f));
    ScriptedShape* silent =
        AddShape(registry, std::make_unique<ScriptedShape>(kThreeCells, false, 1.0f, 5000.0f, false));
    EXPECT_EQ(registry.GetHeight(inside, -3200.0f, nullptr, false), 900.0f);
    EXPECT_EQ(registry.GetHeight(inside, -3200.0f, nullptr, true), 400.0f) << "skip-global";
    EXPECT_EQ(global->heightAsks, 1);
    EXPECT_EQ(positional->heightAsks, 2);
    EXPECT_EQ(silent->heightAsks, 2);
    EXPECT_EQ(registry.GetHeight(inside, 1480.0f, nullptr, false), 1480.0f) << "nothing above the start";
    // Away from the positional shapes' cells only the global one answers.
    EXPECT_EQ(registry.GetHeight(Vector3(60000.0f, 60000.0f, 0.0f), 0.0f, nullptr, true), 0.0f);
    EXPECT_EQ(registry.GetHeight(Vector3(60000.0f, 60000.0f, 0.0f), 0.0f, nullptr, false), 900.0f);
    EXPECT_EQ(positional->heightAsks, 3);
}

TEST(NavShapeRegistry, RemoveHandsTheShapeBackAndTheRegistryDestroysTheRest)
{
    ObjectIndex index;
    BuildPlainWorld(index);
    int destroyed = 0;
    std::unique_ptr<NavShape> back;
    {
        NavShapeRegistry registry(&index);
        ScriptedShape* kept =
            AddShape(registry, std::make_unique<ScriptedShape>(kThreeCells, false, 0.5f, 1.0f, true, &destroyed));
        ScriptedShape* taken =
            AddShape(registry, std::make_unique<ScriptedShape>(kThreeCells, false, 0.5f, 1.0f, true, &destroyed));
        AddShape(registry, std::make_unique<ScriptedShape>(kThreeCells, true, 0.5f, 1.0f, true, &destroyed));
        kept->tag = 1;
        taken->tag = 2;
        EXPECT_EQ(registry.GetPositionalCount(), 2);
        EXPECT_EQ(registry.GetGlobalCount(), 1);
        back = registry.Remove(taken);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(static_cast<const ScriptedShape&>(*back).tag, 2) << "the removed shape is handed back";
        EXPECT_EQ(CellsHolding(index, taken), 0);
        EXPECT_EQ(registry.Remove(taken), nullptr) << "not registered any more";
        registry.IntersectSegment(Vector3(500, 8000, 0), Vector3(47500, 8000, 0));
        EXPECT_EQ(taken->casts, 0);
        EXPECT_EQ(kept->casts, 1);
        EXPECT_EQ(CellsHolding(index, kept), 3);
        EXPECT_EQ(registry.Add(nullptr), nullptr);
    }
    EXPECT_EQ(destroyed, 2) << "the registered ones go with the registry";
    EXPECT_EQ(CellsHolding(index, back.get()), 0);
    CellCollector cells;
    index.Query(AAB(0.0f, 0.0f, 0.0f, 4 * kTile, 4 * kTile, 0.0f), &cells);
    for (int i = 0; i < cells.GetResultCount(); ++i)
        EXPECT_EQ(cells.GetResult(i)->GetNavShapes().Count(), 0u) << "no cell keeps a shape that went";
    back.reset();
    EXPECT_EQ(destroyed, 3);
}

TEST(NavShapeRegistry, TheScriptsHeightIsZeroOverTheOpenSeaAndTheGridsOverLand)
{
    qlr::PlainWorld world;
    new tideai::AIManager(&world);
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(AIScriptGlobals::GetHeight(Vector3(100, 100, 0)), 0.0f) << "no manager set up: no shapes";
    ASSERT_TRUE(manager->Init());
    ASSERT_NE(manager->GetNavShapes(), nullptr);
    BuildPlainWorld(*manager->GetObjectIndex());
    EXPECT_EQ(AIScriptGlobals::GetHeight(Vector3(100, 100, 0)), 0.0f) << "open sea";
    // An island's grid: one cell raised to 3 steps of 160, the rest under
    // the sea.
    auto grid = std::make_unique<HeightGrid>(AAB(0.0f, 0.0f, -100.0f, 2048.0f, 2048.0f, 100.0f), 512.0f, 160.0f);
    for (int r = 0; r < grid->GetRows(); ++r)
        for (int c = 0; c < grid->GetColumns(); ++c)
            grid->SetCell(c, r, -1);
    grid->SetCell(2, 2, 3);
    const Vector3 peak = grid->CellCentre(2, 2);
    manager->GetNavShapes()->Add(std::move(grid));
    EXPECT_NEAR(AIScriptGlobals::GetHeight(peak), 480.0f, 0.01f);
    EXPECT_EQ(AIScriptGlobals::GetHeight(Vector3(100, 100, 0)), 0.0f) << "below the sea: the start value";
    EXPECT_EQ(AIScriptGlobals::GetHeight(Vector3(30000, 30000, 0)), 0.0f);
    tideai::AIManager::DestroyInstance();
}

} // namespace navshapetest
