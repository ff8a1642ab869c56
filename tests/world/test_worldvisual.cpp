// The world's faces of visual objects and their instances: an object or
// instance that implements one is reached through it, one that does not
// answers as the neutral defaults (the world draws, lights and clips it as
// nothing special).
#include <gtest/gtest.h>

#include "resources/qlr_vobject.h"
#include "world/qlr_brush.h"
#include "standins/qlr_clipmodelstandin.h"
#include "world/qlr_worldvisual.h"
#include "world/qlr_worldvisualinstance.h"

using namespace qlr;

namespace {

TEST(WorldVisual, ObjectsWithoutAFaceAnswerTheDefaults)
{
    EXPECT_EQ(WorldVisual::Of(static_cast<VObject*>(nullptr)), nullptr);

    VObject object;
    WorldVisual* visual = WorldVisual::Of(&object);
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(WorldVisual::Of(&object), visual); // one shared neutral face

    Matrix43 pivot(true);
    pivot.m[3] = Vector3(1, 2, 3);
    EXPECT_FALSE(visual->MultiplyPivot(nullptr, 0, pivot));
    EXPECT_EQ(pivot.m[3], Vector3(1, 2, 3));
    // The animation step clears the movement and answers 1.
    AnimMovement movement;
    movement.x = 4.0f;
    movement.angles[1] = 90.0f;
    EXPECT_EQ(visual->UpdateAnim(nullptr, nullptr, 0.5f, 0, &movement), 1);
    EXPECT_EQ(movement.x, 0.0f);
    EXPECT_EQ(movement.angles[1], 0.0f);
    EXPECT_EQ(visual->UpdateAnim(nullptr, nullptr, 0.5f, 0, nullptr), 1);
    EXPECT_TRUE(visual->MarkDLight(nullptr, nullptr, 0, 0));
    EXPECT_EQ(visual->ClipMovement(nullptr, nullptr), 0); // the world clips the box
    EXPECT_EQ(visual->ClipBox(nullptr, nullptr), 0);
    EXPECT_EQ(visual->TraceOccluders(nullptr, Vector3(0, 0, 0), Vector3(1, 0, 0), 1.0f), 0.0f);
    EXPECT_FALSE(visual->DecalsSupport());
}

TEST(WorldVisual, ObjectsWithAFaceAreReachedThroughIt)
{
    ClipModelStandIn model(AAB(-1, -1, -1, 1, 1, 1));
    model.m_iMoveResult = 2;
    model.m_fOcclusion = 0.25f;
    VObject* object = &model;
    WorldVisual* visual = WorldVisual::Of(object);
    EXPECT_EQ(visual, static_cast<WorldVisual*>(&model));
    EXPECT_EQ(WorldVisual::Of(static_cast<const VObject*>(object)), visual);
    BaseTrace trace;
    EXPECT_EQ(visual->ClipMovement(nullptr, &trace), 2);
    EXPECT_EQ(model.m_iMoveCalls, 1u);
    EXPECT_EQ(visual->TraceOccluders(nullptr, Vector3(0, 0, 0), Vector3(1, 0, 0), 1.0f), 0.25f);

    // A brush model takes no decals and draws nothing through its face.
    MModel brushes;
    brushes.CreateFromBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    EXPECT_EQ(WorldVisual::Of(static_cast<VObject*>(&brushes)), static_cast<WorldVisual*>(&brushes));
}

class ScreenInstance : public VObjectInstance, public WorldVisualInstance {
public:
    using VObjectInstance::VObjectInstance;
    Texture* GetRTTexture() override { return reinterpret_cast<Texture*>(this); }
};

TEST(WorldVisual, InstancesAreReachedThroughTheirFaceIfTheyHaveOne)
{
    VObject object;
    VObjectInstance plain(&object, nullptr);
    ScreenInstance screen(&object, nullptr);
    EXPECT_EQ(WorldVisualInstance::Of(nullptr), nullptr);
    EXPECT_EQ(WorldVisualInstance::Of(&plain), nullptr);
    VObjectInstance* instance = &screen;
    ASSERT_EQ(WorldVisualInstance::Of(instance), static_cast<WorldVisualInstance*>(&screen));
    EXPECT_EQ(WorldVisualInstance::Of(instance)->GetRTTexture(), reinterpret_cast<Texture*>(&screen));
}

} // namespace
