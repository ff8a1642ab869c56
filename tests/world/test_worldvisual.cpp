// The world's faces of visual objects and their instances: an object or
// instance that implements one is reached through it, one that does not
// answers as the neutral defaults (the world draws, lights and clips it as
// nothing special).
#include <gtest/gtest.h>

#include <cstdint>
#include <typeinfo>

#include "resources/qlr_vobject.h"
#include "world/qlr_brush.h"
#include "standins/qlr_clipmodelstandin.h"
#include "world/qlr_worldvisual.h"
#include "world/qlr_worldvisualinstance.h"
#include "support/identity.h"

using namespace qlr;

namespace {

TEST(WorldVisual, ObjectsWithoutAFaceAnswerTheDefaults)
{
    EXPECT_EQ(WorldVisual::Of(static_cast<VObject*>(nullptr)), nullptr);

    VObject object;
    WorldVisual* visual = WorldVisual::Of(&object);
    ASSERT_NE(visual, nullptr);
    // The neutral face again, of the same kind, answering the defaults.
    WorldVisual* again = WorldVisual::Of(&object);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(typeid(*again), typeid(*visual));
    EXPECT_FALSE(again->DecalsSupport());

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
    // The model is its own face, through either form of the call: a result
    // set in the model is read through each.
    EXPECT_TRUE(identity::IsSameByMember(dynamic_cast<const ClipModelStandIn*>(visual), &model,
                                         &ClipModelStandIn::m_iMoveResult));
    EXPECT_TRUE(identity::IsSameByMember(dynamic_cast<const ClipModelStandIn*>(
                                             WorldVisual::Of(static_cast<const VObject*>(object))),
                                         &model, &ClipModelStandIn::m_iMoveResult));
    BaseTrace trace;
    EXPECT_EQ(visual->ClipMovement(nullptr, &trace), 2);
    EXPECT_EQ(model.m_iMoveCalls, 1u);
    EXPECT_EQ(visual->TraceOccluders(nullptr, Vector3(0, 0, 0), Vector3(1, 0, 0), 1.0f), 0.25f);

    // A brush model takes no decals and draws nothing through its face.
    MModel brushes;
    brushes.CreateFromBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    ASSERT_NE(identity::SerialOf(&brushes), 0u);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const MModel*>(WorldVisual::Of(static_cast<VObject*>(&brushes)))),
              identity::SerialOf(&brushes));
}

class ScreenInstance : public VObjectInstance, public WorldVisualInstance {
public:
    using VObjectInstance::VObjectInstance;
    // A word of its own in place of a texture, to see the call reach it.
    Texture* GetRTTexture() override { return reinterpret_cast<Texture*>(mark); }
    std::uintptr_t mark = 0x5C2EE4;
};

TEST(WorldVisual, InstancesAreReachedThroughTheirFaceIfTheyHaveOne)
{
    VObject object;
    VObjectInstance plain(&object, nullptr);
    ScreenInstance screen(&object, nullptr);
    EXPECT_EQ(WorldVisualInstance::Of(nullptr), nullptr);
    EXPECT_EQ(WorldVisualInstance::Of(&plain), nullptr);
    VObjectInstance* instance = &screen;
    ASSERT_TRUE(identity::IsSameByCameraMask(dynamic_cast<const ScreenInstance*>(WorldVisualInstance::Of(instance)),
                                             &screen));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(WorldVisualInstance::Of(instance)->GetRTTexture()), screen.mark);
}

} // namespace
