// The debug-shape natives through scripts: the shape kinds of AddDShape
// with the sphere and cylinder made from two corners, line and triangle
// lists checked against their arrays, the colour of wireframe triangles,
// the "Shape" methods, and nothing made without a current collection.
#include <cmath>

#include "scriptapi_fixture.h"
#include "support/render_fixture.h"
#include "world/qlr_shapes.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kDecls =
    "class Shape\n{\n"
    " proto native void Destroy();\n"
    " proto native void SetColor(int colour);\n"
    " proto native void SetFlags(int flags);\n"
    " proto native void SetMatrix(vector m[4]);\n"
    "}\n"
    "proto native Shape AddDShape(int type, int colour, int flags, vector a, vector b);\n"
    "proto native Shape AddDSphere(int colour, int flags, vector centre, float radius);\n"
    "proto native Shape AddDCylinder(int colour, int flags, vector centre, float radius, float height);\n"
    "proto native Shape AddDLines(int colour, int flags, vector points[], int count);\n"
    "proto native Shape AddDTris(int colour, int flags, vector points[], int count);\n"
    "Shape s; Shape t; Shape u; Shape w; Shape x; vector pts[3] = {\"0 0 0\", \"1 0 0\", \"0 1 0\"};\n"
    "vector m[4] = {\"1 0 0\", \"0 1 0\", \"0 0 1\", \"4 5 6\"}; vector shortm[2];\n";

class ShapeNativesTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        // Spheres and cylinders are meshes on the card.
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
        world = new PlainWorld();
        world->SetCurrent();
        ASSERT_NE(ShapeCollection::m_pCurrent, nullptr);
    }
    void TearDown() override
    {
        world->Release();
        renderer->Release();
        ScriptAPITest::TearDown();
    }
    bool LoadFunctions(const std::string& functions)
    {
        errors.reports.clear();
        return Load(std::string(kDecls) + functions);
    }
    Shape* ShapeOf(const char* name) { return static_cast<Shape*>(static_cast<Instance*>(Global(name)->value.p)); }
    bool Call(const char* function)
    {
        errors.reports.clear();
        return Run(function);
    }

    PlainWorld* world = nullptr;
    Renderer* renderer = nullptr;
};

TEST_F(ShapeNativesTest, ShapeKindsFromTwoCorners)
{
    ASSERT_TRUE(LoadFunctions("void main()\n{\n"
                              " s = AddDShape(SHAPE_SPHERE, 255, 0, \"0 0 0\", \"2 0 0\");\n"
                              " t = AddDShape(3, 255, 0, \"0 0 0\", \"2 0 0\");\n"
                              " u = AddDShape(SHAPE_BBOX, 255, 0, \"0 0 0\", \"2 3 4\");\n"
                              " w = AddDShape(SHAPE_CYLINDER, 255, 0, \"0 0 0\", \"4 0 8\");\n"
                              " x = AddDShape(SHAPE_LINE, 255, 0, \"0 0 0\", \"1 1 1\");\n"
                              "}\n"))
        << LogText();
    const uint before = ShapeCollection::m_pCurrent->GetCount();
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(ShapeOf("t"), nullptr); // no such kind, nothing made
    EXPECT_EQ(ShapeCollection::m_pCurrent->GetCount(), before + 4);

    // The sphere: centre (1, 0, 0), radius 1.
    ASSERT_NE(ShapeOf("s"), nullptr);
    EXPECT_EQ(ShapeOf("s")->GetMatrix().m[3], Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(ShapeOf("s")->GetAABB().max.x, 1.0f);

    ASSERT_NE(ShapeOf("u"), nullptr);
    EXPECT_EQ(ShapeOf("u")->GetAABB().max, Vector3(2.0f, 3.0f, 4.0f));
    // The cylinder: centre (2, 0, 4), radius (4 - 0) / 2.
    ASSERT_NE(ShapeOf("w"), nullptr);
    const AAB& cylinder = ShapeOf("w")->GetAABB();
    EXPECT_FLOAT_EQ(cylinder.min.x, 0.0f);
    EXPECT_FLOAT_EQ(cylinder.max.x, 4.0f);
    EXPECT_NEAR((cylinder.min.z + cylinder.max.z) * 0.5f, 4.0f, 1e-4f);
    ASSERT_NE(ShapeOf("x"), nullptr);
    EXPECT_EQ(ShapeOf("x")->GetKind(), SHAPEKIND_LINES);
}

// Counts past the array, or below zero, make nothing; triangles take the
// colour as outline colour when drawn as wireframe; every shape lands in
// the collection.
TEST_F(ShapeNativesTest, ListsAreCheckedAgainstTheirArrays)
{
    ASSERT_TRUE(LoadFunctions("void main()\n{\n"
                              " s = AddDLines(65280, 0, pts, 3);\n"
                              " t = AddDLines(65280, 0, pts, 4);\n"
                              " u = AddDTris(255, SS_WIREFRAME, pts, 1);\n"
                              " w = AddDTris(255, 0, pts, 2);\n"
                              " x = AddDTris(255, 0, pts, -1);\n"
                              "}\n"
                              "void Filled()\n{\n u = AddDTris(255, 0, pts, 1);\n"
                              " w = AddDLines(65280, 0, pts, -2);\n x = AddDLines(65280, 1048576, pts, 2);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    ASSERT_NE(ShapeOf("s"), nullptr);
    EXPECT_EQ(ShapeOf("s")->GetKind(), SHAPEKIND_LINES);
    EXPECT_EQ(ShapeOf("t"), nullptr);
    EXPECT_EQ(ShapeOf("w"), nullptr);
    EXPECT_EQ(ShapeOf("x"), nullptr);
    ASSERT_NE(ShapeOf("u"), nullptr);
    EXPECT_EQ(ShapeOf("u")->GetKind(), SHAPEKIND_TRIANGLES);
    EXPECT_EQ(ShapeOf("u")->GetOutlineColor(), 255u);
    EXPECT_EQ(ShapeOf("u")->GetAABB().max, Vector3(1.0f, 1.0f, 0.0f));

    ASSERT_TRUE(Call("Filled")) << LogText();
    ASSERT_NE(ShapeOf("u"), nullptr);
    EXPECT_EQ(ShapeOf("u")->GetColor(), 255u);
    EXPECT_EQ(ShapeOf("w"), nullptr);
    // Bit 20 would keep the shape out of every collection, where nobody
    // frees it: scripts cannot ask for it.
    ASSERT_NE(ShapeOf("x"), nullptr);
    // Its collection is the current one: the shape in its slot there, and
    // in the collection it names, is this one (a colour set through each is
    // read in it).
    Shape* x = ShapeOf("x");
    ASSERT_GE(x->GetSlot(), 0);
    auto holds = [x](const ShapeCollection* collection) {
        Shape* held = collection ? collection->GetShape(uint(x->GetSlot())) : nullptr;
        if (!held)
            return false;
        const uint kept = x->GetColor();
        held->SetColor(~kept);
        const bool seen = x->GetColor() == ~kept;
        x->SetColor(kept);
        return seen;
    };
    EXPECT_TRUE(holds(ShapeCollection::m_pCurrent));
    EXPECT_TRUE(holds(x->GetCollection()));
}

TEST_F(ShapeNativesTest, ShapeMethodsAndNoCollection)
{
    ASSERT_TRUE(LoadFunctions("void main()\n{\n"
                              " s = AddDSphere(255, 0, \"1 2 3\", 2);\n"
                              " s.SetColor(1122867);\n s.SetFlags(SS_NOZBUFFER);\n s.SetMatrix(m);\n"
                              " t = AddDCylinder(255, 0, \"1 2 3\", 2, 4);\n"
                              "}\n"
                              "void Gone()\n{\n t.Destroy();\n}\n"
                              "void ShortMatrix()\n{\n s.SetMatrix(shortm);\n}\n"
                              "void Orphans()\n{\n u = AddDShape(SHAPE_BBOX, 0, 0, \"0 0 0\", \"1 1 1\");\n"
                              " w = AddDSphere(0, 0, \"0 0 0\", 1);\n"
                              " x = AddDTris(0, 0, pts, 1);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    Shape* s = ShapeOf("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetColor(), 1122867u);
    EXPECT_NE(s->GetFlags() & SS_NOZBUFFER, 0u);
    EXPECT_EQ(s->GetMatrix().m[3], Vector3(4.0f, 5.0f, 6.0f));

    const uint count = ShapeCollection::m_pCurrent->GetCount();
    ASSERT_TRUE(Call("Gone")) << LogText();
    EXPECT_EQ(ShapeCollection::m_pCurrent->GetCount(), count - 1);

    // Only a whole matrix is taken.
    Call("ShortMatrix");
    EXPECT_EQ(errors.First(), ScriptContext::RTE_WrongParameterValue);
    EXPECT_EQ(s->GetMatrix().m[3], Vector3(4.0f, 5.0f, 6.0f));

    ShapeCollection* current = ShapeCollection::m_pCurrent;
    ShapeCollection::m_pCurrent = nullptr;
    ASSERT_TRUE(Call("Orphans")) << LogText();
    ShapeCollection::m_pCurrent = current;
    for (const char* name : {"u", "w", "x"})
        EXPECT_EQ(ShapeOf(name), nullptr) << name;
}

// Methods called through a shape that went, however it went, and through a
// "Shape" the script made itself: the interpreter still finds the method,
// the method finds no live shape and does nothing, without an error.
TEST_F(ShapeNativesTest, MethodsThroughAShapeThatWentDoNothing)
{
    ASSERT_TRUE(LoadFunctions("void Make()\n{\n s = AddDSphere(255, 0, \"1 2 3\", 2); t = s;\n}\n"
                              "void MakeOnce()\n{\n s = AddDSphere(255, SS_ONCE, \"1 2 3\", 2); t = s;\n}\n"
                              "void Later()\n{\n t.SetColor(5); t.SetFlags(SS_NOZBUFFER);\n"
                              " t.SetMatrix(m); t.Destroy();\n}\n"
                              "void ByDestroy()\n{\n s.Destroy();\n Later();\n}\n"
                              "void ByDelete()\n{\n delete s;\n Later();\n delete t;\n}\n"
                              "void Own()\n{\n t = new Shape;\n Later();\n delete t;\n}\n"))
        << LogText();
    enum How { DESTROY, DELETE, FLUSH, COLLECTION, OWN };
    const struct {
        const char* name;
        How how;
    } cases[] = {
        {"Destroy", DESTROY},
        {"delete, twice", DELETE},
        {"the flush of one-frame shapes", FLUSH},
        {"the end of its collection", COLLECTION},
        {"made by the script", OWN},
    };
    for (const auto& c : cases) {
        ShapeCollection* collection = ShapeCollection::m_pCurrent;
        ShapeCollection* own = nullptr;
        if (c.how == COLLECTION) {
            own = new ShapeCollection();
            own->SetCurrent();
        }
        ASSERT_TRUE(Call(c.how == FLUSH ? "MakeOnce" : "Make")) << c.name << LogText();
        ASSERT_NE(ShapeOf("t"), nullptr) << c.name;
        const uint count = collection->GetCount();
        switch (c.how) {
        case DESTROY:
            ASSERT_TRUE(Call("ByDestroy")) << c.name;
            EXPECT_EQ(collection->GetCount(), count - 1) << c.name;
            break;
        case DELETE:
            ASSERT_TRUE(Call("ByDelete")) << c.name;
            EXPECT_EQ(collection->GetCount(), count - 1) << c.name;
            break;
        case FLUSH:
            collection->FlushShapes();
            EXPECT_EQ(collection->GetCount(), count - 1) << c.name;
            ASSERT_TRUE(Call("Later")) << c.name;
            break;
        case COLLECTION:
            delete own;
            ShapeCollection::m_pCurrent = collection;
            ASSERT_TRUE(Call("Later")) << c.name;
            break;
        case OWN:
            ASSERT_TRUE(Call("Own")) << c.name;
            EXPECT_EQ(collection->GetCount(), count) << c.name;
            break;
        }
        EXPECT_TRUE(errors.reports.empty()) << c.name << ": " << errors.First();
        EXPECT_EQ(collection->GetCount(), count - (c.how == DESTROY || c.how == DELETE || c.how == FLUSH ? 1 : 0))
            << c.name;
    }
}

// A shape a script destroyed but still holds does not lend its memory to
// the next shape made: what the script does through its old handle leaves
// the new shape alone.
TEST_F(ShapeNativesTest, TheNextShapeIsNotMadeWhereAShapeAScriptHoldsWent)
{
    ASSERT_TRUE(LoadFunctions("void main()\n{\n s = AddDSphere(255, 0, \"1 2 3\", 2); t = s; s.Destroy();\n"
                              " u = AddDSphere(255, 0, \"1 2 3\", 2); u.SetColor(7);\n"
                              " t.SetColor(5); t.Destroy();\n}\n"))
        << LogText();
    const uint count = ShapeCollection::m_pCurrent->GetCount();
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    Shape* next = Shape::FromInstance(ShapeOf("u"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetColor(), 7u);
    EXPECT_EQ(ShapeCollection::m_pCurrent->GetCount(), count + 1);
    EXPECT_EQ(Shape::FromInstance(ShapeOf("t")), nullptr);
}

} // namespace
