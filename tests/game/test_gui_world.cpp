// The management screens' model preview world: its slots and their
// background model loads (nothing new while a model loads, one request for
// the same record or model, none with no re-fit hides the slot), the camera
// fitted to a model's size, and the spin of the models about their centres.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ZeveDed/Entities/Colorizable.h"
#include "ZeveDed/StrategyMap/GuiWorld.h"
#include "datalib/generated/TemplateRecords.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "strategy_mesh_fixture.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "world/qlr_camera.h"
#include "world/qlr_world.h"

namespace {

using strategymap::GuiWorld;

// A model the resource manager holds by its name, with the box given.
class PreviewModel : public qlr::VObject {
public:
    PreviewModel(const char* name, const qlr::AAB& box)
    {
        SetName(name);
        SetBoundingBox(box, 1.0f);
    }
};

// The background load of a model, ended by the test.
struct PendingLoad : qlr::LoadResource {
    explicit PendingLoad(qlr::ResourceRef* record) : LoadResource(record) {}
    ~PendingLoad() override { Finish(); }
    void Finish()
    {
        if (m_pResource && m_pResource->GetPendingRequest() == this)
            m_pResource->FinishLoading(this);
    }
    qlr::CStr GetName() override { return qlr::CStr("pending"); }
    bool DoLoad() override { return true; }
    void Apply() override {}
    qlr::uint GetDataSize() override { return 0; }
};

class GuiWorldTest : public strategy_mesh::MeshTest {
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        resources = new qlr::IResourceManager();
        resources->SetCurrent();
        drone = new PreviewModel("models/drone.xob", qlr::AAB(-10.0f, -20.0f, 0.0f, 30.0f, 20.0f, 10.0f));
        crate = new PreviewModel("models/crate.xob", qlr::AAB(-5.0f, -5.0f, -5.0f, 5.0f, 5.0f, 5.0f));
        ASSERT_TRUE(resources->AddVObject(drone));
        ASSERT_TRUE(resources->AddVObject(crate));
        droneRecord.ID = 5;
        droneRecord.Model = "Models/Drone.xob";
        sameModel.ID = 6;
        sameModel.Model = "models/drone.xob";
        crateRecord.ID = 7;
        crateRecord.Model = "models/crate.xob";
        world = std::make_unique<GuiWorld>();
        world->Setup(nullptr);
    }
    void TearDown() override
    {
        world.reset();
        resources->RemoveVObject(drone);
        resources->RemoveVObject(crate);
        drone->Release();
        crate->Release();
        delete resources;
        MeshTest::TearDown();
    }
    float CameraDistance() const
    {
        const qlr::Vector3& p = world->GetCamera(0).m_Camera[3];
        return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    }

    qlr::IResourceManager* resources = nullptr;
    PreviewModel* drone = nullptr;
    PreviewModel* crate = nullptr;
    CGuiObjectTemplate droneRecord, sameModel, crateRecord;
    std::unique_ptr<GuiWorld> world;
};

TEST_F(GuiWorldTest, TheSetUpGivesTheCameraItsFieldAndTheDistanceOfTheDefaultExtent)
{
    EXPECT_EQ(world->GetCamera(0).m_Type, qlr::PROJ_PERSPECTIVE);
    EXPECT_EQ(world->GetCamera(0).m_fFOV, 50.0f);
    EXPECT_NEAR(CameraDistance(), 0.0015f * 320.0f * 320.0f + 1.5f * 320.0f, 1e-2f);
    EXPECT_EQ(world->GetFitIndex(), -1);
    // Through a widget: its world, and the field of view of its aspect.
    qlr::RenderTargetWidget widget;
    widget.SetSize(400.0f, 300.0f, false);
    GuiWorld shown;
    shown.Setup(&widget);
    EXPECT_EQ(widget.GetWorld(), &shown);
    EXPECT_FLOAT_EQ(shown.GetCamera(0).m_fFOV, 300.0f / 400.0f * 50.0f);
    widget.SetWorld(nullptr, 0, nullptr);
}

TEST_F(GuiWorldTest, TheCameraDistanceGrowsWithTheSquareOfTheLargestExtent)
{
    const struct {
        qlr::Vector3 extent;
        float m;
    } cases[] = {{{100.0f, 300.0f, 200.0f}, 300.0f},
                 {{0.0f, 0.0f, 1000.0f}, 1000.0f},
                 {{-5.0f, -1.0f, -2.0f}, 0.0f}};
    for (const auto& c : cases) {
        world->FitCamera(c.extent);
        EXPECT_NEAR(CameraDistance(), 0.0015f * c.m * c.m + 1.5f * c.m, 1e-2f) << c.m;
    }
}

TEST_F(GuiWorldTest, ALoadingModelShowsOnlyOnceLoadedAndTheSameRecordAsksOnce)
{
    {
        // The slots join the preview world, whichever world is current.
        qlr::World other;
        other.SetCurrent();
        const qlr::uint before = world->GetNumEntities();
        world->AddSlots(2, true);
        EXPECT_EQ(world->GetNumEntities(), before + 2);
        EXPECT_EQ(other.GetNumEntities(), 0u);
        world->SetCurrent();
    }
    game::Colorizable* first = world->GetSlotEntity(0);
    game::Colorizable* second = world->GetSlotEntity(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->GetParent(), first);
    EXPECT_EQ(first->GetVars().color0, 0xFFCC8E60u);
    EXPECT_EQ(first->GetVars().color1, 0x000F0F0Fu);

    const int refs = drone->RefCount();
    PendingLoad load(drone);
    ASSERT_TRUE(drone->IsLoading());
    world->SetSlotModel(0, &droneRecord, qlr::Vector3(1.0f, 2.0f, 3.0f), true);
    EXPECT_EQ(world->GetPendingModel(0), drone);
    EXPECT_EQ(drone->RefCount(), refs + 1);
    EXPECT_EQ(first->GetVObject(), nullptr) << "nothing new while it loads";
    EXPECT_EQ(first->IGetTranslation().z, 3.0f);
    EXPECT_EQ(world->GetFitIndex(), 0);
    world->PollSlot(0);
    world->SpinAll(0.5f);
    EXPECT_EQ(first->GetVObject(), nullptr);

    // The same record, or another with the model already loading, asks for
    // nothing more.
    world->SetSlotModel(0, &droneRecord, qlr::Vector3(1.0f, 2.0f, 3.0f), true);
    world->SetSlotModel(0, &sameModel, qlr::Vector3(1.0f, 2.0f, 3.0f), true);
    EXPECT_EQ(drone->RefCount(), refs + 1);
    std::int32_t shownId = 0;
    ASSERT_TRUE(world->GetShownRecord(0, shownId));
    EXPECT_EQ(shownId, 5);

    load.Finish();
    world->PollSlot(0);
    EXPECT_EQ(first->GetVObject(), drone);
    ASSERT_NE(first->GetInstance(), nullptr);
    EXPECT_TRUE(first->GetInstance()->IsFlagSet(4));
    EXPECT_TRUE(first->GetFlags() & qlr::TFL_VISIBLE);
    EXPECT_EQ(world->GetPendingModel(0), nullptr);
    // The entity's own reference stays; the pending one is gone. The camera
    // fitted the model's size once: 40 by 40 by 10.
    EXPECT_EQ(world->GetFitIndex(), -1);
    EXPECT_NEAR(CameraDistance(), 0.0015f * 40.0f * 40.0f + 1.5f * 40.0f, 1e-3f);
}

TEST_F(GuiWorldTest, NoRecordWithoutARefitHidesTheSlotAndWithOneKeepsTheModel)
{
    world->AddSlots(1, false);
    game::Colorizable* entity = world->GetSlotEntity(0);
    world->SetSlotModel(0, &crateRecord, qlr::Vector3(0.0f, 0.0f, 0.0f), false);
    ASSERT_EQ(entity->GetVObject(), crate) << "a loaded model shows at once";

    world->SetSlotModel(0, nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(entity->GetVObject(), crate) << "a re-fit keeps what the slot shows";

    world->SetSlotModel(0, nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f), false);
    EXPECT_EQ(entity->GetVObject(), nullptr);
    EXPECT_FALSE(entity->GetFlags() & qlr::TFL_VISIBLE);
    std::int32_t id = 0;
    EXPECT_FALSE(world->GetShownRecord(0, id));
    // Polled again, an empty slot stays as it is.
    world->PollSlot(0);
    EXPECT_EQ(entity->GetVObject(), nullptr);
    // Slots out of range are ignored.
    world->SetSlotModel(3, &crateRecord, qlr::Vector3(0.0f, 0.0f, 0.0f), false);
    world->PollSlot(-1);
}

TEST_F(GuiWorldTest, ModelsSpinAboutTheirOwnCentres)
{
    world->AddSlots(2, false);
    world->SetSlotModel(0, &droneRecord, qlr::Vector3(0.0f, 0.0f, 0.0f), false);
    world->SetSlotModel(1, &crateRecord, qlr::Vector3(0.0f, 0.0f, 0.0f), false);
    world->SpinAll(1.0f);
    world->SpinAll(2.0f);
    EXPECT_FLOAT_EQ(world->GetSpinAngle(), 90.0f);
    // The drone's centre (10, 0, 5) stays at the entity's place.
    const qlr::Matrix43& m = world->GetSlotEntity(0)->IGetMatrix();
    const qlr::Vector3 centre = m[0] * 10.0f + m[1] * 0.0f + m[2] * 5.0f + m[3];
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-4f);
    // A quarter turn of the angles (0, 0, 90): the first axis stays, the
    // second turns onto the third.
    EXPECT_NEAR(m[0].x, 1.0f, 1e-4f);
    EXPECT_NEAR(m[1].y, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(m[1].z), 1.0f, 1e-4f);

    world->SpinFirst(1.0f);
    EXPECT_FLOAT_EQ(world->GetSpinAngle(), 120.0f);
}

} // namespace
