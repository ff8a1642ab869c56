// The action camera: free flight from the owner player's input (its time
// compensation, the pitch limit, the wrap of the heading, the freeze while a
// cutscene or a menu holds the input), the zoom, the shakes that turn the
// view and tint it, the camera message of the network game, and its save
// record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/CameraDroneServices.h"
#include "ZeveDed/Control/CameraUnitServices.h"
#include "ZeveDed/Entities/StandIns/StandInDroneServices.h"
#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"
#include "camera_fixture.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matsmartgamma.h"
#include "net/net_packet.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "support/identity.h"
#include "support/log_capture.h"

namespace camera_test {
namespace {

TEST(ActionCameraTime, TheCompensationGrowsLessThanTheSlowdown)
{
    const struct {
        float scale, k;
    } cases[] = {{1.0f, 1.0f}, {2.0f, 0.5f}, {0.5f, 2.0f * (1.066f - 0.02f)}, {0.25f, 4.0f * (1.066f - 0.04f)},
                 {0.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(game::ActionCamera::TimeCompensation(c.scale), c.k) << c.scale;
    EXPECT_NEAR(game::ActionCamera::TimeCompensation(0.5f), 2.092f, 1e-6f);
}

class ActionCameraTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        camera = MakeActionCamera();
        ASSERT_NE(camera->GetWorld(), nullptr);
        ASSERT_EQ(identity::SerialOf(camera->GetWorld()), world.GetSerial());
    }
    // One frame of the free camera.
    void Fly(game::CameraLookInput look = {}, game::CameraMotionInput motion = {})
    {
        host.look = look;
        host.motion = motion;
        camera->EOnPostFrame(nullptr, 0);
    }
    Owned<game::ActionCamera> camera;
};

TEST_F(ActionCameraTest, RegistersAsTheGamesCameraUntilCleanedUp)
{
    ASSERT_NE(host.currentCamera, nullptr);
    EXPECT_EQ(identity::SerialOf(host.currentCamera), camera->GetSerial());
    ASSERT_NE(game::ActionCamera::GetCurrent(), nullptr);
    EXPECT_EQ(identity::SerialOf(game::ActionCamera::GetCurrent()), camera->GetSerial());
    EXPECT_EQ(camera->GetViewType(), 1);
    EXPECT_FLOAT_EQ(camera->GetFlySpeed(), 2500.0f) << "the initial speed is not clamped";
    camera->CleanUp();
    EXPECT_EQ(host.currentCamera, nullptr);
    EXPECT_EQ(game::ActionCamera::GetCurrent(), nullptr);
}

TEST_F(ActionCameraTest, FreeFlightTurnsWithinThePitchLimitAndWrapsTheHeading)
{
    // dt 0.05 at time scale 1: a delta of d turns 40 x 0.05 x d = 2d degrees.
    const struct {
        float yaw, pitch; // look deltas
        float flyYaw, flyPitch; // after the frame
    } steps[] = {
        {10.0f, 0.0f, 20.0f, 0.0f},    {0.0f, -10.0f, 20.0f, 20.0f},   {0.0f, -25.0f, 20.0f, 70.0f},
        {0.0f, -10.0f, 20.0f, 80.0f},  {0.0f, -5.0f, 20.0f, 80.0f},    {0.0f, 100.0f, 20.0f, -80.0f},
        {0.0f, 30.0f, 20.0f, -80.0f},  {80.0f, 0.0f, 180.0f, -80.0f},  {10.0f, 0.0f, -160.0f, -80.0f},
        {-100.0f, 0.0f, 0.0f, -80.0f}, {-10.0f, 0.0f, -20.0f, -80.0f},
    };
    for (const auto& s : steps) {
        Fly({s.yaw, s.pitch});
        EXPECT_NEAR(camera->GetFlyYaw(), s.flyYaw, 1e-3f) << s.yaw << " " << s.pitch;
        EXPECT_NEAR(camera->GetFlyPitch(), s.flyPitch, 1e-3f) << s.yaw << " " << s.pitch;
        EXPECT_EQ(WorldCamera(), camera->GetCameraMatrixBeforeShakes()) << "no shakes: the matrix as flown";
    }
}

TEST_F(ActionCameraTest, FreeFlightMovesAlongTheViewWithTheSprintBoostAndTheTimeCompensation)
{
    camera->SetOrigin(qlr::Vector3(100.0f, 0.0f, 0.0f));
    game::CameraMotionInput forward;
    forward.keyForward = 1.0f;
    Fly({}, forward);
    // Heading 0, level: forward is +x; step = 2500 x 0.05 x (1 + 1).
    EXPECT_NEAR(camera->IGetTranslation().x, 100.0f + 250.0f, 1e-2f);
    forward.sprint = true;
    Fly({}, forward);
    EXPECT_NEAR(camera->IGetTranslation().x, 350.0f + 625.0f, 1e-2f) << "sprinting: (4 + 1)";
    // The pad wins over the stick and keys; the axes are clamped.
    game::CameraMotionInput pad;
    pad.padForward = -0.5f;
    pad.keyForward = 1.0f;
    pad.analogUp = 3.0f;
    host.timeScale = 0.5f;
    const qlr::Vector3 before = camera->IGetTranslation();
    Fly({}, pad);
    const float step = 2500.0f * 0.05f * 2.0f * 2.092f;
    EXPECT_NEAR(camera->IGetTranslation().x, before.x - 0.5f * step, 1e-1f);
    EXPECT_NEAR(camera->IGetTranslation().z, before.z + step, 1e-1f);
}

TEST_F(ActionCameraTest, HeldInputFreezesTheCameraButTheWorldCameraIsStillWritten)
{
    camera->SetOrigin(qlr::Vector3(100.0f, 200.0f, 300.0f));
    Fly({5.0f, 5.0f});
    const qlr::Matrix43 flown = camera->GetCameraMatrixBeforeShakes();
    game::CameraMotionInput motion;
    motion.keyForward = 1.0f;
    motion.keySide = 1.0f;
    for (const char* why : {"cutscene", "menu"}) {
        host.cutscene = std::string(why) == "cutscene";
        host.held = !host.cutscene;
        world.SetCamera(0, Placed(qlr::Vector3(0, 0, 0), qlr::Vector3(-1, -1, -1)));
        Fly({30.0f, 30.0f}, motion);
        EXPECT_EQ(camera->GetCameraMatrixBeforeShakes(), flown) << why;
        EXPECT_EQ(WorldCamera(), flown) << why << ": written all the same";
    }
    host.cutscene = host.held = false;
    Fly({}, motion);
    EXPECT_NE(camera->GetCameraMatrixBeforeShakes().m[3], flown.m[3]);
}

TEST_F(ActionCameraTest, FlySpeedStepsStayWithinTheirLimits)
{
    camera->FlySlower();
    EXPECT_FLOAT_EQ(camera->GetFlySpeed(), 1100.0f) << "2500 x 0.67 above the maximum";
    for (int i = 0; i < 10; ++i)
        camera->FlySlower();
    EXPECT_FLOAT_EQ(camera->GetFlySpeed(), 200.0f);
    camera->FlyFaster();
    EXPECT_FLOAT_EQ(camera->GetFlySpeed(), 300.0f);
}

TEST_F(ActionCameraTest, AnAttachedCameraTakesTheSubjectsViewAndRefusesOneThatIsNotFinite)
{
    auto subject = Make<game::CameraController>();
    host.subjectView = Placed(qlr::Vector3(0.0f, 90.0f, 0.0f), qlr::Vector3(5.0f, 6.0f, 7.0f));
    camera->UpdateFor(subject.get());
    EXPECT_FALSE(camera->IsFreeCamera());
    EXPECT_EQ(WorldCamera(), host.subjectView);
    EXPECT_NEAR(camera->GetYaw(), 90.0f, 1e-3f);
    const qlr::Matrix43 good = host.subjectView;
    host.subjectView.m[3].x = std::numeric_limits<float>::infinity();
    camera->UpdateFor(subject.get());
    EXPECT_EQ(WorldCamera(), good);

    // A camera of another world is left alone.
    host.world = nullptr;
    host.subjectView = Placed(qlr::Vector3(0, 0, 0), qlr::Vector3(1, 1, 1));
    camera->UpdateFor(subject.get());
    EXPECT_EQ(WorldCamera(), good);
}

// Two shake records of colour weight 0.5 and 0.25 over the smart-gamma
// material's default colour.
class ShakeTest : public ActionCameraTest {
protected:
    void SetUp() override
    {
        materials = qlr::CreateMaterialSystem(nullptr, nullptr, false);
        cls = new qlr::MatSmartGamma(materials);
        materials->AddMaterialClass(cls);
        live = materials->GetMaterial(qlr::CStr(game::ActionCamera::SmartGammaMaterial));
        ASSERT_TRUE(live->SetMaterialClass(cls));
        live->Finalize();
        live->SetColor(qlr::MatSmartGamma::MV_COLORIZE, qlr::FColor{0.5f, 0.6f, 0.8f, 0.25f});
        live->SetScalar(qlr::MatSmartGamma::MV_CHROMA_POWER, 0.2f);
        ActionCameraTest::SetUp();
    }
    void TearDown() override
    {
        camera.reset();
        ActionCameraTest::TearDown();
        delete materials;
    }
    qlr::FColor Colour() const { return live->GetColor(qlr::MatSmartGamma::MV_COLORIZE); }
    float Chroma() const { return live->GetScalarDef(qlr::MatSmartGamma::MV_CHROMA_POWER, -1.0f); }

    qlr::MaterialSystem* materials = nullptr;
    qlr::MaterialClass* cls = nullptr;
    qlr::Material* live = nullptr;
};

TEST_F(ShakeTest, TwoColouredShakesSubtractTheSecondsGreenAndBlueAndTheMapShowsNoTint)
{
    game::ShakeEntry first, second;
    first.time = second.time = 1.0f;
    first.power = second.power = 2.0f;
    first.speed = second.speed = 3.0f;
    first.blood = 0.5f;
    second.blood = 0.25f;
    first.chroma = 1.0f;
    camera->ApplyShakes({&first, &second}, true);
    // After 0.05 s: remaining 0.95, w1 = 0.475, w2 = 0.2375.
    const float w1 = 0.5f * 0.95f, w2 = 0.25f * 0.95f;
    const qlr::FColor c = Colour();
    EXPECT_NEAR(c.r, 1.0f, 1e-5f) << "two reds summed, clamped";
    EXPECT_NEAR(c.g, std::max(0.0f, 0.6f * (1 - w1) - 0.6f * (1 - w2)), 1e-5f);
    EXPECT_NEAR(c.b, std::max(0.0f, 0.8f * (1 - w1) - 0.8f * (1 - w2)), 1e-5f);
    EXPECT_FLOAT_EQ(c.a, 0.25f);
    EXPECT_NEAR(Chroma(), 0.2f + 0.8f * 0.95f, 1e-5f);
    // The offset swings with the phase and fades with progress.
    EXPECT_NEAR(first.offset.x, std::sin(0.15f) * 0.95f * 2.0f, 1e-5f);
    EXPECT_NEAR(first.offset.y, std::cos(0.15f) * 0.95f * 2.0f, 1e-5f);

    // On the strategic map: the default red, green and blue, the default
    // chroma.
    host.mapShown = true;
    camera->ApplyShakes({&first}, true);
    EXPECT_NEAR(Colour().r, 0.5f, 1e-6f);
    EXPECT_NEAR(Colour().g, 0.6f, 1e-6f);
    EXPECT_NEAR(Chroma(), 0.2f, 1e-6f);

    // No shake: the defaults; a spent shake is inactive.
    host.mapShown = false;
    camera->ApplyShakes({}, true);
    EXPECT_NEAR(Colour().b, 0.8f, 1e-6f);
    first.elapsed = 0.99f;
    camera->ApplyShakes({&first}, false);
    EXPECT_FALSE(first.active);
    EXPECT_FLOAT_EQ(first.elapsed, 1.0f);
    EXPECT_FLOAT_EQ(first.offset.x, 0.0f);
}

game::StandInUnitServices& UnitStandIns()
{
    return static_cast<game::StandInUnitServices&>(
        static_cast<game::CameraUnitServices&>(game::UnitServices::Get()).GetRest());
}

// A unit's shakes reach the game's action camera through the units'
// services: the controlled unit's tint the view, another's only advance;
// the reset brings the default colour back. Without a camera the entries
// still advance.
TEST_F(ShakeTest, AUnitsShakesReachTheActionCameraThroughTheUnitServices)
{
    ASSERT_NE(game::ActionCamera::GetCurrent(), nullptr);
    ASSERT_EQ(identity::SerialOf(game::ActionCamera::GetCurrent()), camera->GetSerial());
    game::UnitServices& units = game::UnitServices::Get();
    const unsigned handedOver = UnitStandIns().shakeHandovers;
    game::ShakeEntry shake;
    shake.time = 1.0f;
    shake.power = 2.0f;
    shake.blood = 0.5f;
    units.TakeShakes({&shake}, false);
    EXPECT_FLOAT_EQ(shake.elapsed, 0.05f);
    EXPECT_NEAR(Colour().r, 0.5f, 1e-6f) << "another unit's shake tints nothing";
    units.TakeShakes({&shake}, true);
    EXPECT_FLOAT_EQ(shake.elapsed, 0.1f);
    EXPECT_GT(Colour().r, 0.5f + 1e-3f) << "the controlled unit's shake tints the view";
    units.ResetShakeState();
    EXPECT_NEAR(Colour().r, 0.5f, 1e-6f);
    EXPECT_NEAR(Chroma(), 0.2f, 1e-6f);
    EXPECT_EQ(UnitStandIns().shakeHandovers, handedOver) << "the camera answered";

    camera.reset();
    EXPECT_EQ(game::ActionCamera::GetCurrent(), nullptr);
    units.TakeShakes({&shake}, true);
    EXPECT_FLOAT_EQ(shake.elapsed, 0.15f);
    EXPECT_EQ(UnitStandIns().shakeHandovers, handedOver + 1u);
}

// The drone's view material reaches the camera's smart gamma, and the empty
// name gives the view's own colouring back.
TEST_F(ShakeTest, TheDronesPostProcessChoosesTheSmartGammaMaterial)
{
    qlr::Material* drone = materials->GetMaterial(qlr::CStr("postprocess/drone"));
    ASSERT_TRUE(drone->SetMaterialClass(cls));
    drone->Finalize();
    drone->SetScalar(qlr::MatSmartGamma::MV_CHROMA_POWER, 0.9f);
    game::DroneServices& drones = game::DroneServices::Get();
    auto& standIns =
        static_cast<game::StandInDroneServices&>(static_cast<game::CameraDroneServices&>(drones).GetRest());
    const std::size_t noted = standIns.postProcess.size();
    drones.SetCameraPostProcess("postprocess/drone", 1.0f);
    EXPECT_EQ(camera->GetChosenSmartGamma(), drone);
    EXPECT_NEAR(Chroma(), 0.9f, 1e-6f);
    drones.SetCameraPostProcess("", 0.0f);
    EXPECT_EQ(camera->GetChosenSmartGamma(), nullptr);
    EXPECT_NEAR(Chroma(), 0.2f, 1e-6f);
    EXPECT_EQ(standIns.postProcess.size(), noted);
}

// A controlled unit's death turns the camera to the unit's death view from
// the centre of its box; a view that is not finite is refused.
TEST_F(ActionCameraTest, ADeathViewTurnsTheCameraAndOneThatIsNotFiniteIsRefused)
{
    auto unit = Make<game::CameraController>();
    const qlr::AAB box = unit->GetBBox();
    const qlr::Vector3 centre = (box.min + box.max) * 0.5f;
    game::UnitServices& units = game::UnitServices::Get();
    const std::size_t noted = UnitStandIns().deathViews.size();

    host.deathViewGiven = true;
    host.deathView = Placed(qlr::Vector3(0.0f, 45.0f, 0.0f), qlr::Vector3(10.0f, 20.0f, 30.0f));
    units.ShowDeathView(unit.get());
    EXPECT_EQ(host.deathStart, centre);
    EXPECT_EQ(WorldCamera(), host.deathView);
    EXPECT_EQ(camera->GetCameraMatrixBeforeShakes(), host.deathView);

    const qlr::Matrix43 shown = host.deathView;
    const struct {
        bool given;
        float x;
    } refused[] = {{true, std::numeric_limits<float>::quiet_NaN()}, {true, std::numeric_limits<float>::infinity()},
                   {false, 1.0f}};
    for (const auto& c : refused) {
        host.deathViewGiven = c.given;
        host.deathView.m[3].x = c.x;
        EXPECT_FALSE(camera->ShowDeathView(unit.get())) << c.x;
        EXPECT_EQ(WorldCamera(), shown) << c.x;
    }
    EXPECT_EQ(UnitStandIns().deathViews.size(), noted) << "the camera answered";

    camera.reset();
    units.ShowDeathView(unit.get());
    ASSERT_EQ(UnitStandIns().deathViews.size(), noted + 1);
    ASSERT_NE(UnitStandIns().deathViews.back(), nullptr);
    EXPECT_EQ(identity::SerialOf(UnitStandIns().deathViews.back()), unit->GetSerial());
}

std::vector<unsigned char> CameraMessage(const qlr::Matrix43& matrix)
{
    NetTestPacket packet(128);
    qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    game::ActionCamera::WriteCameraMessage(writer, matrix);
    EXPECT_FALSE(writer.HasError());
    return packet.Bytes(writer.GetLength());
}

// The matrix as the message carries it (the writer packs the rotation).
qlr::Matrix43 Carried(const std::vector<unsigned char>& bytes)
{
    NetTestPacket packet(bytes);
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    return reader.ReadMatrix43();
}

bool Receive(game::ActionCamera& camera, const std::vector<unsigned char>& bytes, bool mayMove)
{
    NetTestPacket packet(bytes);
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    return camera.ReceiveCameraMessage(reader, mayMove);
}

TEST_F(ActionCameraTest, ACameraMessageHoldsTheCameraForHalfASecondThenItFliesOnFromThere)
{
    const std::vector<unsigned char> bytes =
        CameraMessage(Placed(qlr::Vector3(45.0f, 0.0f, 0.0f), qlr::Vector3(1000.0f, 2000.0f, 500.0f)));
    const qlr::Matrix43 sent = Carried(bytes);
    ASSERT_TRUE(Receive(*camera, bytes, true));
    EXPECT_EQ(WorldCamera(), sent);
    EXPECT_EQ(camera->IGetMatrix(), sent);
    game::CameraMotionInput motion;
    motion.keyForward = 1.0f;
    // 0.5 s at 0.05 s a frame: ten frames held.
    for (int frame = 0; frame < 10; ++frame) {
        Fly({20.0f, 0.0f}, motion);
        EXPECT_EQ(WorldCamera(), sent) << frame;
    }
    Fly({}, motion);
    EXPECT_NE(camera->IGetTranslation(), sent.m[3]);
    EXPECT_NEAR(camera->IGetTranslation().z, 500.0f, 1.0f) << "resumed from where the message put it";
}

TEST_F(ActionCameraTest, CameraMessagesFromOthersOrNotFiniteAreDroppedAndAShortOneFails)
{
    LogCapture log;
    const qlr::Matrix43 before = WorldCamera();
    const qlr::Matrix43 sent = Placed(qlr::Vector3(0, 0, 0), qlr::Vector3(1, 2, 3));
    EXPECT_TRUE(Receive(*camera, CameraMessage(sent), false));
    EXPECT_EQ(WorldCamera(), before);
    EXPECT_FLOAT_EQ(camera->GetHoldTime(), 0.0f);

    qlr::Matrix43 bad = sent;
    bad.m[0].y = std::numeric_limits<float>::quiet_NaN();
    const std::vector<unsigned char> nanBytes = CameraMessage(bad);
    EXPECT_TRUE(Receive(*camera, nanBytes, true));
    EXPECT_TRUE(Receive(*camera, nanBytes, true));
    EXPECT_EQ(WorldCamera(), before);
    EXPECT_FLOAT_EQ(camera->GetHoldTime(), 0.0f);
    int warnings = 0;
    for (const std::string& line : log.lines)
        warnings += line.find("!!! ") != std::string::npos;
    EXPECT_EQ(warnings, 1);

    std::vector<unsigned char> cut = CameraMessage(sent);
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(Receive(*camera, cut, true));
    EXPECT_EQ(WorldCamera(), before);
}

TEST_F(ActionCameraTest, TheSaveRecordRoundTripsItsTwentyOneItems)
{
    camera->SetOrigin(qlr::Vector3(10.0f, 20.0f, 30.0f));
    Fly({-100.0f, -15.0f});
    camera->FlySlower();
    camera->SetZoomFactor(0.5f);
    camera->TakeControl();
    ASSERT_TRUE(camera->IsFreeFly());
    const std::vector<unsigned char> bytes = MemorySave::WriteRecord(*camera);
    ASSERT_FALSE(bytes.empty());

    auto back = MakeActionCamera();
    ASSERT_TRUE(MemorySave::ReadRecord(*back, bytes));
    EXPECT_TRUE(back->IsFreeFly());
    EXPECT_FLOAT_EQ(back->GetFlySpeed(), 1100.0f);
    EXPECT_FLOAT_EQ(back->GetZoomFactor(), 0.5f);
    EXPECT_FLOAT_EQ(back->GetFlyYaw(), camera->GetFlyYaw());
    EXPECT_FLOAT_EQ(back->GetFlyPitch(), camera->GetFlyPitch());
    EXPECT_EQ(back->GetCameraMatrixBeforeShakes(), camera->GetCameraMatrixBeforeShakes());
    EXPECT_EQ(MemorySave::WriteRecord(*back), bytes);

    // A record cut inside the action camera's part changes nothing.
    std::vector<unsigned char> cut = bytes;
    cut.resize(cut.size() - 20);
    auto fresh = MakeActionCamera();
    EXPECT_FALSE(MemorySave::ReadRecord(*fresh, cut));
    EXPECT_FALSE(fresh->IsFreeFly());
    EXPECT_FLOAT_EQ(fresh->GetFlySpeed(), 2500.0f);
}

} // namespace
} // namespace camera_test
