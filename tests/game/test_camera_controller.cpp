// The camera controller: the engine camera and projection it takes from its
// entity source, the matrix and position it pushes into that camera (never
// without a world, never a matrix that is not finite), its placement, and
// its save record, which leaves the camera index to the source.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "camera_fixture.h"
#include "support/identity.h"

namespace camera_test {
namespace {

TEST_F(CameraTest, TheSourceChoosesTheEngineCameraAndAnExactlyNamedProjection)
{
    const struct {
        const char* camNumber;
        const char* type;
        int index, projection;
    } cases[] = {
        {nullptr, nullptr, 0, 1},       {"3", "orthographic", 3, 2}, {"1", "perspective", 1, 1},
        {"2", "Orthographic", 2, 1},    {nullptr, "ORTHOGRAPHIC", 0, 1}, {"5", "", 5, 1},
        {"4", "orthographic ", 4, 1},
    };
    for (const auto& c : cases) {
        CameraSource source;
        source.Set(c.camNumber, c.type);
        auto camera = Make<game::CameraController>(&source.source);
        EXPECT_EQ(camera->GetCameraIndex(), c.index) << (c.type ? c.type : "(no type)");
        EXPECT_EQ(camera->GetProjectionType(), c.projection) << (c.type ? c.type : "(no type)");
        EXPECT_TRUE(camera->IsEnabled());
        EXPECT_NE(camera->GetEventMask() & game::CameraController::InitEventBit, 0u);
    }
    auto unsourced = Make<game::CameraController>();
    EXPECT_EQ(unsourced->GetCameraIndex(), 0);
    EXPECT_EQ(unsourced->GetProjectionType(), 1);
    EXPECT_EQ(unsourced->GetEntityTemplateId(), 2926);
    EXPECT_EQ(unsourced->GetViewType(), 2);
}

TEST_F(CameraTest, MatricesReachTheEngineCameraOnlyInAWorldAndOnlyWhenFinite)
{
    CameraSource source;
    source.Set("2", nullptr);
    auto camera = Make<game::CameraController>(&source.source);
    ASSERT_NE(camera->GetWorld(), nullptr);
    ASSERT_EQ(identity::SerialOf(camera->GetWorld()), world.GetSerial());
    const qlr::Matrix43 placed = Placed(qlr::Vector3(30.0f, 10.0f, 0.0f), qlr::Vector3(100.0f, 200.0f, 300.0f));
    EXPECT_TRUE(camera->SetCameraMatrix(placed));
    EXPECT_EQ(WorldCamera(2), placed);
    EXPECT_EQ(camera->IGetMatrix(), placed);
    EXPECT_EQ(camera->GetCameraPosition(), placed.m[3]);
    EXPECT_EQ(camera->GetCameraAxis(), placed.m[0]);

    // Refused: the previous matrix stays on the camera and the entity.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const qlr::Matrix43& bad :
         {Placed(qlr::Vector3(0, 0, 0), qlr::Vector3(nan, 0, 0)), Placed(qlr::Vector3(0, 0, 0), qlr::Vector3(0, inf, 0)),
          [&] {
              qlr::Matrix43 m = placed;
              m.m[1].z = nan;
              return m;
          }()}) {
        EXPECT_FALSE(camera->SetCameraMatrix(bad));
        EXPECT_EQ(WorldCamera(2), placed);
        EXPECT_EQ(camera->IGetMatrix(), placed);
    }
    EXPECT_FALSE(camera->SetCameraPosition(qlr::Vector3(0.0f, nan, 0.0f)));
    EXPECT_EQ(WorldCamera(2), placed);

    // A new position keeps the rotation.
    EXPECT_TRUE(camera->SetCameraPosition(qlr::Vector3(7.0f, 8.0f, 9.0f)));
    EXPECT_EQ(WorldCamera(2).m[0], placed.m[0]);
    EXPECT_EQ(WorldCamera(2).m[3], qlr::Vector3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(camera->IGetTranslation(), qlr::Vector3(7.0f, 8.0f, 9.0f));

    // Another camera copies the engine camera this one holds.
    auto copy = Make<game::CameraController>();
    copy->CopyFromCamera(camera.get());
    EXPECT_EQ(WorldCamera(0), WorldCamera(2));
    copy->CopyFromCamera(nullptr);
    EXPECT_EQ(WorldCamera(0), WorldCamera(2));
}

TEST_F(CameraTest, OutsideAnyWorldNothingChanges)
{
    qlr::BaseWorld::MakeCurrent(nullptr);
    auto camera = Make<game::CameraController>();
    ASSERT_EQ(camera->GetWorld(), nullptr);
    const qlr::Matrix43 before = camera->IGetMatrix();
    EXPECT_FALSE(camera->SetCameraMatrix(Placed(qlr::Vector3(10, 0, 0), qlr::Vector3(1, 2, 3))));
    EXPECT_FALSE(camera->SetCameraPosition(qlr::Vector3(1, 2, 3)));
    EXPECT_EQ(camera->IGetMatrix(), before);
    EXPECT_EQ(camera->GetCameraPosition(), qlr::Vector3(0, 0, 0));

    // A camera outside a world gives nothing to copy.
    world.SetCurrent();
    auto inWorld = Make<game::CameraController>();
    const qlr::Matrix43 placed = Placed(qlr::Vector3(0, 20, 0), qlr::Vector3(4, 5, 6));
    ASSERT_TRUE(inWorld->SetCameraMatrix(placed));
    inWorld->CopyFromCamera(camera.get());
    EXPECT_EQ(inWorld->IGetMatrix(), placed);
}

TEST_F(CameraTest, EnablingFollowsTheFrameEventAndApplyingPlacesTheEngineCamera)
{
    CameraSource source;
    source.Set("1", "orthographic");
    auto camera = Make<game::CameraController>(&source.source);
    camera->Disable();
    EXPECT_FALSE(camera->IsEnabled());
    EXPECT_EQ(camera->GetEventMask() & game::CameraController::EnabledEventBit, 0u);
    camera->Enable();
    EXPECT_TRUE(camera->IsEnabled());
    EXPECT_NE(camera->GetEventMask() & game::CameraController::EnabledEventBit, 0u);

    camera->SetStoredPlacement(qlr::Vector3(10.0f, 20.0f, 30.0f), qlr::Vector3(45.0f, 0.0f, 0.0f));
    camera->ApplyToWorld();
    EXPECT_EQ(world.GetCamera(1).m_Type, qlr::PROJ_ORTHOGRAPHIC);
    EXPECT_EQ(world.GetCamera(1).m_Camera.m[3], qlr::Vector3(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(camera->IGetTranslation(), qlr::Vector3(10.0f, 20.0f, 30.0f));
}

TEST_F(CameraTest, TheSaveRecordRoundTripsAndTheIndexComesFromTheSource)
{
    CameraSource first;
    first.Set("3", "orthographic");
    auto camera = Make<game::CameraController>(&first.source);
    camera->Disable();
    camera->SetStoredPlacement(qlr::Vector3(1.5f, -2.0f, 3.0f), qlr::Vector3(10.0f, 20.0f, -30.0f));
    const std::vector<unsigned char> bytes = MemorySave::WriteRecord(*camera);
    ASSERT_FALSE(bytes.empty());

    CameraSource second;
    second.Set("1", nullptr);
    auto back = Make<game::CameraController>(&second.source);
    ASSERT_TRUE(MemorySave::ReadRecord(*back, bytes));
    EXPECT_FALSE(back->IsEnabled());
    EXPECT_EQ(back->GetProjectionType(), 2);
    EXPECT_EQ(back->GetStoredOrigin(), qlr::Vector3(1.5f, -2.0f, 3.0f));
    EXPECT_EQ(back->GetStoredAngles(), qlr::Vector3(10.0f, 20.0f, -30.0f));
    EXPECT_EQ(back->GetCameraIndex(), 1) << "the index is the source's";
    EXPECT_EQ(MemorySave::WriteRecord(*back), bytes);
}

TEST_F(CameraTest, ARefusedRecordChangesNothing)
{
    CameraSource perspective;
    perspective.Set(nullptr, "perspective");
    auto camera = Make<game::CameraController>(&perspective.source);
    camera->Disable();
    camera->SetStoredPlacement(qlr::Vector3(1.0f, 2.0f, 3.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));
    const std::vector<unsigned char> good = MemorySave::WriteRecord(*camera);
    ASSERT_FALSE(good.empty());

    // The type byte is where the record of an orthographic camera that is
    // otherwise the same differs from it.
    std::vector<unsigned char> badType = good, nanOrigin = good, shortRecord = good;
    CameraSource orthoSource;
    orthoSource.Set(nullptr, "orthographic");
    auto orthoCamera = Make<game::CameraController>(&orthoSource.source);
    orthoCamera->Disable();
    orthoCamera->SetStoredPlacement(qlr::Vector3(1.0f, 2.0f, 3.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));
    const std::vector<unsigned char> orthoBytes = MemorySave::WriteRecord(*orthoCamera);
    ASSERT_EQ(orthoBytes.size(), good.size());
    size_t typeAt = good.size();
    for (size_t i = 0; i < good.size(); ++i)
        if (good[i] == 1 && orthoBytes[i] == 2)
            typeAt = i;
    ASSERT_LT(typeAt, good.size());
    badType[typeAt] = 7;
    // The origin's x: the float 1.0 after the type.
    const unsigned char one[4] = {0x00, 0x00, 0x80, 0x3F};
    size_t originAt = good.size();
    for (size_t i = typeAt; i + 4 <= good.size(); ++i)
        if (std::equal(one, one + 4, good.begin() + long(i))) {
            originAt = i;
            break;
        }
    ASSERT_LT(originAt, good.size());
    nanOrigin[originAt + 2] = 0xC0;
    nanOrigin[originAt + 3] = 0x7F;
    shortRecord.resize(typeAt + 1);

    for (const auto& [name, bytes] : {std::pair<const char*, const std::vector<unsigned char>&>{"type 7", badType},
                                      {"NaN origin", nanOrigin},
                                      {"cut after the type", shortRecord}}) {
        CameraSource source;
        source.Set("2", "orthographic");
        auto target = Make<game::CameraController>(&source.source);
        target->SetStoredPlacement(qlr::Vector3(9.0f, 9.0f, 9.0f), qlr::Vector3(5.0f, 5.0f, 5.0f));
        EXPECT_FALSE(MemorySave::ReadRecord(*target, bytes)) << name;
        EXPECT_TRUE(target->IsEnabled()) << name;
        EXPECT_EQ(target->GetProjectionType(), 2) << name;
        EXPECT_EQ(target->GetStoredOrigin(), qlr::Vector3(9.0f, 9.0f, 9.0f)) << name;
    }
}

} // namespace
} // namespace camera_test
