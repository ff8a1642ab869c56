// Environment volumes and the environment registry.
#include "sound_fixture.h"

#include "sound/qlr_xenvironmentvolume.h"

using namespace qlr;
using soundtest::SoundTest;

namespace {

// An axis-aligned box.
struct BoxVolume : XEnvironmentVolume {
    BoxVolume(Vector3 low, Vector3 high, uint environment) : lo(low), hi(high) { SetEnvironment(environment); }
    bool IsInside(const Vector3& p) const override
    {
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    Vector3 lo, hi;
};

// The environments of a volume's children in their order: each node of a
// test carries an environment of its own, which tells it apart.
std::vector<uint> Children(const XEnvironmentVolume& v)
{
    std::vector<uint> list;
    for (const XEnvironmentVolume* c = v.GetChildren(); c; c = c->GetSibling())
        list.push_back(c->GetEnvironment());
    return list;
}

uint EnvironmentOf(const XEnvironmentVolume* v)
{
    return v ? v->GetEnvironment() : 0xFFFFFFFFu;
}

} // namespace

TEST(EnvironmentVolume, NestedBoxesAnswerTheInnermostEnvironment)
{
    XEnvironmentVolume world;
    world.SetEnvironment(0);
    BoxVolume harbour({0, 0, 0}, {100, 100, 50}, 1);
    BoxVolume hall({10, 10, 0}, {40, 40, 20}, 2);
    BoxVolume cellar({20, 20, 0}, {30, 30, 5}, 3);
    BoxVolume shed({60, 60, 0}, {70, 70, 10}, 4);
    world.AddChild(&harbour);
    harbour.AddChild(&hall);
    harbour.AddChild(&shed);
    hall.AddChild(&cellar);
    struct Case {
        Vector3 point;
        uint environment;
    } cases[] = {{{-5, 0, 0}, 0}, {{5, 5, 5}, 1}, {{15, 15, 10}, 2}, {{25, 25, 2}, 3},
                 {{25, 25, 10}, 2}, {{65, 65, 5}, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(world.GetEnvironmentAt(c.point), c.environment) << c.point.x << "," << c.point.y << "," << c.point.z;
    harbour.RemoveChild(&hall);
    hall.RemoveChild(&cellar);
    harbour.RemoveChild(&shed);
    world.RemoveChild(&harbour);
}

TEST(EnvironmentVolume, ChildrenKeepTheirOrderAndMoveBetweenParents)
{
    XEnvironmentVolume fresh;
    EXPECT_FALSE(fresh.IsInside({0, 0, 0}));
    EXPECT_EQ(fresh.GetEnvironment(), 0xFFFFFFFFu);

    XEnvironmentVolume a, b, x, y, z, grandchild;
    enum : uint { A = 1, B, X, Y, Z, GRANDCHILD };
    a.SetEnvironment(A);
    b.SetEnvironment(B);
    x.SetEnvironment(X);
    y.SetEnvironment(Y);
    z.SetEnvironment(Z);
    grandchild.SetEnvironment(GRANDCHILD);
    a.AddChild(&x);
    a.AddChild(&y);
    a.AddChild(&z);
    y.AddChild(&grandchild);
    EXPECT_EQ(Children(a), (std::vector<uint>{X, Y, Z}));

    XEnvironmentVolume other;
    a.RemoveChild(&other); // not a child: nothing changes
    EXPECT_EQ(Children(a).size(), 3u);

    b.AddChild(&x);
    b.AddChild(&y);
    EXPECT_EQ(Children(a), (std::vector<uint>{Z}));
    EXPECT_EQ(Children(b), (std::vector<uint>{X, Y}));
    EXPECT_EQ(EnvironmentOf(y.GetParent()), B);
    EXPECT_EQ(Children(y), (std::vector<uint>{GRANDCHILD})) << "a moved node keeps its children";

    // A node never becomes its own descendant's child.
    grandchild.AddChild(&b);
    y.AddChild(&y);
    EXPECT_EQ(b.GetParent(), nullptr);
    EXPECT_EQ(Children(y), (std::vector<uint>{GRANDCHILD}));

    b.RemoveChild(&x);
    EXPECT_EQ(x.GetParent(), nullptr);
    EXPECT_EQ(x.GetSibling(), nullptr);
    EXPECT_EQ(Children(b), (std::vector<uint>{Y}));
}

TEST_F(SoundTest, EnvironmentsAreFoundByNameWithoutCase)
{
    EXPECT_EQ(system->AddEnvironment(new XSoundEnv("Hangar")), 0u);
    EXPECT_EQ(system->AddEnvironment(new XSoundEnv("cave")), 1u);
    EXPECT_EQ(system->GetNumEnvironment(), 2u);
    EXPECT_EQ(system->FindEnvironment("HANGAR"), 0u);
    EXPECT_EQ(system->FindEnvironment("Cave"), 1u);
    EXPECT_EQ(system->FindEnvironment("sea"), 0xFFFFFFFFu);
    EXPECT_STREQ(system->GetEnvironment(1).cstr(), "cave");
    XSoundEnv env("x");
    EXPECT_TRUE(env.HasType(8540) && env.HasType(0));
}
