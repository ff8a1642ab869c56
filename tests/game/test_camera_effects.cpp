// The action camera's colour grading and its answers to the entity actions:
// the smart-gamma material a cutscene chooses (backed up once, blended,
// restored), the clean-up,
// and the next-weapon, teleport, capture and use actions (the last two that
// move things only with the developer setting and outside a network game).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Control/ActionCamera.h"
#include "camera_fixture.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matsmartgamma.h"
#include "support/log_capture.h"

namespace camera_test {
namespace {

// The live smart-gamma material (chroma 0.1, colour 0.5 0.5 0.5 0) and two
// presets A (chroma 0.6) and B (chroma 0.9), all of the smart-gamma class.
class CameraEffectsTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        materials = qlr::CreateMaterialSystem(nullptr, nullptr, false);
        cls = new qlr::MatSmartGamma(materials);
        materials->AddMaterialClass(cls);
        live = Make(game::ActionCamera::SmartGammaMaterial, 0.1f, 0.5f);
        Make("postprocess/smartgamma_a", 0.6f, 0.2f);
        Make("postprocess/smartgamma_b", 0.9f, 0.7f);
        camera = MakeActionCamera();
    }
    void TearDown() override
    {
        camera.reset();
        CameraTest::TearDown();
        delete materials;
    }
    qlr::Material* Make(const char* name, float chroma, float red)
    {
        qlr::Material* material = materials->GetMaterial(qlr::CStr(name));
        EXPECT_TRUE(material->SetMaterialClass(cls));
        material->Finalize();
        material->SetScalar(qlr::MatSmartGamma::MV_CHROMA_POWER, chroma);
        material->SetColor(qlr::MatSmartGamma::MV_COLORIZE, qlr::FColor{red, 0.5f, 0.5f, 0.0f});
        return material;
    }
    float Chroma() const { return live->GetScalarDef(qlr::MatSmartGamma::MV_CHROMA_POWER, -1.0f); }
    float Red() const { return live->GetColor(qlr::MatSmartGamma::MV_COLORIZE).r; }

    qlr::MaterialSystem* materials = nullptr;
    qlr::MaterialClass* cls = nullptr;
    qlr::Material* live = nullptr;
    Owned<game::ActionCamera> camera;
};

TEST_F(CameraEffectsTest, ChoosingAThenBKeepsTheBackupFromBeforeAAndClearingRestoresIt)
{
    ASSERT_NE(camera->GetSmartGamma(), nullptr);
    ASSERT_STREQ(camera->GetSmartGamma()->GetName(), live->GetName()) << "the live material";
    camera->SetSmartGammaMaterial("postprocess/smartgamma_a");
    camera->SetSmartGammaLerp(1.0f);
    EXPECT_FLOAT_EQ(Chroma(), 0.6f);
    camera->SetSmartGammaMaterial("postprocess/smartgamma_b");
    // Lerp 1: the chosen material; 0: the backup; between: the blend.
    const struct {
        float t, chroma, red;
    } cases[] = {{1.0f, 0.9f, 0.7f}, {0.0f, 0.1f, 0.5f}, {0.5f, 0.5f, 0.6f}};
    for (const auto& c : cases) {
        camera->SetSmartGammaLerp(c.t);
        EXPECT_NEAR(Chroma(), c.chroma, 1e-6f) << c.t;
        EXPECT_NEAR(Red(), c.red, 1e-6f) << c.t;
    }
    camera->SetSmartGammaLerp(1.0f);
    camera->SetSmartGammaMaterial("");
    EXPECT_FLOAT_EQ(Chroma(), 0.1f) << "the values from before A";
    EXPECT_FLOAT_EQ(Red(), 0.5f);
    EXPECT_EQ(camera->GetSmartGammaBackup(), nullptr);
    EXPECT_EQ(camera->GetChosenSmartGamma(), nullptr);
    // Without a backup a blend does nothing.
    camera->SetSmartGammaLerp(1.0f);
    EXPECT_FLOAT_EQ(Chroma(), 0.1f);
}

TEST_F(CameraEffectsTest, AnUnknownMaterialIsReportedAndChangesNothing)
{
    LogCapture log;
    camera->SetSmartGammaMaterial("postprocess/smartgamma_a");
    camera->SetSmartGammaMaterial("postprocess/nothing");
    EXPECT_EQ(log.lines, std::vector<std::string>{"4 SmartGamma Material \"postprocess/nothing\" is invalid !"});
    camera->SetSmartGammaLerp(1.0f);
    EXPECT_FLOAT_EQ(Chroma(), 0.6f) << "A is still chosen";
}

TEST_F(CameraEffectsTest, CleanUpPutsTheDefaultsBackAndLetsTheGameCameraGo)
{
    camera->SetSmartGammaMaterial("postprocess/smartgamma_b");
    camera->SetSmartGammaLerp(1.0f);
    live->SetColor(qlr::MatSmartGamma::MV_COLORIZE, qlr::FColor{1.0f, 0.0f, 0.0f, 0.0f});
    camera->CleanUp();
    EXPECT_FLOAT_EQ(Chroma(), 0.1f);
    EXPECT_FLOAT_EQ(Red(), 0.5f);
    EXPECT_EQ(camera->GetSmartGamma(), nullptr);
    EXPECT_EQ(host.currentCamera, nullptr);
}

TEST_F(CameraEffectsTest, TheNextWeaponActionAlwaysShowsBullet)
{
    for (int i = 0; i < 2; ++i)
        camera->NextWeapon();
    EXPECT_EQ(host.notes, (std::vector<std::string>{"sound click", "message Bullet", "sound click", "message Bullet"}));
}

TEST_F(CameraEffectsTest, TeleportAndCaptureActOnlyWithTheDeveloperSettingOutsideANetworkGame)
{
    ASSERT_TRUE(camera->SetCameraMatrix(Placed(qlr::Vector3(0, 0, 0), qlr::Vector3(300.0f, 400.0f, 50.0f))));
    const struct {
        bool developer, network, client;
        bool acts;
    } cases[] = {{false, false, false, false}, {true, false, false, true}, {true, true, false, false},
                 {true, true, true, false},    {true, false, true, false}};
    for (const auto& c : cases) {
        host.notes.clear();
        host.developer = c.developer;
        host.network = c.network;
        host.client = c.client;
        LogCapture log;
        camera->TeleportAction();
        camera->CaptureHere();
        const std::vector<std::string> acted = {"teleport 300 400", "capture 300 flagged"};
        EXPECT_EQ(host.notes, c.acts ? acted : std::vector<std::string>{})
            << c.developer << c.network << c.client;
        EXPECT_EQ(log.lines, c.acts ? std::vector<std::string>{"0 Teleport at 300.00, 400.00, 50.00"}
                                    : std::vector<std::string>{});
    }
    // Use is not a developer action.
    host.developer = false;
    host.notes.clear();
    camera->UseOn(nullptr);
    EXPECT_EQ(host.notes, std::vector<std::string>{"use"});
}

} // namespace
} // namespace camera_test
