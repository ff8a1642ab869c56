// Decals on the terrain: the triangles under a decal's box go to the
// world's builder (triangle 2 of a quad before triangle 1, holes left out,
// each side of the diagonal only when the box reaches it), and the decal
// joins the list of the block under its position.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "terrain/qlr_terraindecalbuilder.h"
#include "terrain_fixture.h"

using namespace terrain_test;

namespace {

// Records the triangles; refuses more after `limit`; "builds" a decal of
// its own when it has any.
class RecordingDecalBuilder : public TerrainDecalBuilder {
public:
    RecordingDecalBuilder(const Vector3& position, const AAB& box) : position(position), box(box)
    {
        matrix.SetIdentity();
    }
    Vector3 GetDecalPosition() const override { return position; }
    AAB GetDecalBox() const override { return box; }
    const Matrix43& GetEntityMatrix() const override { return matrix; }
    bool AddTriangle(const Vector3 (&corners)[3]) override
    {
        triangles.push_back({corners[0], corners[1], corners[2]});
        return triangles.size() < limit;
    }
    void* BuildAndLink(void** list) override
    {
        if (triangles.empty())
            return nullptr;
        linkedTo = list;
        *list = &decal;
        return &decal;
    }

    Vector3 position;
    AAB box;
    Matrix43 matrix;
    size_t limit = 100000;
    std::vector<std::array<Vector3, 3>> triangles;
    void** linkedTo = nullptr;
    int decal = 0;
};

// 64 x 64 unit quads at the origin, raw height 32800: the local frame's
// ground lies at z = 32.
HeightGrid Ground()
{
    return HeightGrid(nullptr, 64, 64, 1.0f, 0.0f, 0.0f, 32800);
}

} // namespace

TEST(TerrainDecalTest, ABoxOverSeveralBlocksLinksToTheBlockUnderItsPosition)
{
    HeightGrid grid = Ground();
    RecordingDecalBuilder builder(Vector3(30, 10, 32), AAB(28, 8, 20, 36, 12, 40));
    // The decal made is the builder's: written through the answer, seen there.
    void* made = grid->AddDecal(builder);
    ASSERT_NE(made, nullptr);
    *static_cast<int*>(made) = 41;
    ASSERT_EQ(builder.decal, 41);
    // Quads 28 ... 36 by 8 ... 12, both triangles each: flat ground inside
    // the height range.
    EXPECT_EQ(builder.triangles.size(), 9u * 5u * 2u);
    // The builder linked into the first block's list, which now starts with
    // the builder's decal: each written through one and read through the
    // other.
    TerrainBlock* first = grid->GetBlock(0u, 0u);
    ASSERT_NE(builder.linkedTo, nullptr);
    ASSERT_NE(first->GetDecals(), nullptr);
    builder.decal = 43;
    EXPECT_EQ(*static_cast<const int*>(first->GetDecals()), 43);
    int other = 57;
    *builder.linkedTo = &other;
    EXPECT_EQ(*static_cast<const int*>(first->GetDecals()), 57);
    *builder.linkedTo = &builder.decal;
    EXPECT_EQ(grid->GetBlock(1u, 0u)->GetDecals(), nullptr);
    // Triangle 2 of the first quad, then its triangle 1, in the local frame.
    const auto& t2 = builder.triangles[0];
    EXPECT_EQ(t2[0], Vector3(29, 9, 32));
    EXPECT_EQ(t2[1], Vector3(28, 8, 32));
    EXPECT_EQ(t2[2], Vector3(28, 9, 32));
    const auto& t1 = builder.triangles[1];
    EXPECT_EQ(t1[0], Vector3(29, 8, 32));
    EXPECT_EQ(t1[1], Vector3(28, 8, 32));
    EXPECT_EQ(t1[2], Vector3(29, 9, 32));
    // Some triangles come from block (1, 0).
    EXPECT_EQ(builder.triangles.back()[0].x, 37.0f);
}

TEST(TerrainDecalTest, HolesHeightsAndTheDiagonalChooseTheTriangles)
{
    HeightGrid grid = Ground();
    grid->SetHolesLoaded(true);
    grid->SetHole(30.5f, 10.5f);
    {
        RecordingDecalBuilder builder(Vector3(30, 10, 32), AAB(28, 8, 20, 36, 12, 40));
        ASSERT_NE(grid->AddDecal(builder), nullptr);
        EXPECT_EQ(builder.triangles.size(), 9u * 5u * 2u - 2u);
        for (const auto& t : builder.triangles)
            EXPECT_FALSE(t[1] == Vector3(30, 10, 32) && t[0].x == 31.0f && t[0].y == 11.0f);
    }
    struct Case {
        const char* name;
        Vector3 position;
        AAB box;
        size_t triangles;
    };
    const Case cases[] = {
        // Wholly above, wholly below the ground.
        {"above", Vector3(10, 10, 50), AAB(8, 8, 40, 12, 12, 60), 0},
        {"below", Vector3(10, 10, 0), AAB(8, 8, -10, 12, 12, 20), 0},
        // Within one quad, below its diagonal: only triangle 1.
        {"below the diagonal", Vector3(10.7f, 10.2f, 32), AAB(10.6f, 10.1f, 20, 10.9f, 10.3f, 40), 1},
        {"above the diagonal", Vector3(10.2f, 10.7f, 32), AAB(10.1f, 10.6f, 20, 10.3f, 10.9f, 40), 1},
        // Off the terrain, and a box beside it.
        {"position off the terrain", Vector3(-5, 10, 32), AAB(-8, 8, 20, 2, 12, 40), 0},
        {"box beside the terrain", Vector3(1, 10, 32), AAB(64, 8, 20, 70, 12, 40), 0},
    };
    for (const Case& c : cases) {
        RecordingDecalBuilder builder(c.position, c.box);
        void* decal = grid->AddDecal(builder);
        EXPECT_EQ(builder.triangles.size(), c.triangles) << c.name;
        EXPECT_EQ(decal != nullptr, c.triangles != 0) << c.name;
    }
    RecordingDecalBuilder below(Vector3(10.7f, 10.2f, 32), AAB(10.6f, 10.1f, 20, 10.9f, 10.3f, 40));
    grid->AddDecal(below);
    ASSERT_EQ(below.triangles.size(), 1u);
    EXPECT_EQ(below.triangles[0][0], Vector3(11, 10, 32));
    // A builder that is full stops the cutting.
    RecordingDecalBuilder full(Vector3(10, 10, 32), AAB(0, 0, 20, 30, 30, 40));
    full.limit = 10;
    grid->AddDecal(full);
    EXPECT_EQ(full.triangles.size(), 10u);
}
