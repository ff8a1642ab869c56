// The ship's engine sounds: the ambient loop from the first frame on, the
// one-shot "start" and "stop" once per change of the engines, the engine
// and sail loops at the engine level while it is above 0.
#include <gtest/gtest.h>

#include "carrier_bench.h"

namespace carrier_test {
namespace {

TEST_F(CarrierTest, EngineSoundsGoFromIdleToStartToRunningToStopOnce)
{
    auto carrier = MakeCarrier();
    // Idle: the ambient loop only.
    for (int frame = 0; frame < 3; ++frame)
        carrier->UpdateEngineSounds();
    EXPECT_EQ(Played(), std::vector<std::string>{"ambient"});
    EXPECT_NE(carrier->GetAmbientSound(), 0u);
    EXPECT_EQ(carrier->GetEngineSound(), 0u);
    EXPECT_EQ(carrier->GetSailSound(), 0u);

    // The engines start: "start" once, then the two loops run at the level.
    carrier->SetEngineLevel(0.3f);
    for (int frame = 0; frame < 5; ++frame)
        carrier->UpdateEngineSounds();
    EXPECT_EQ(Played(), (std::vector<std::string>{"ambient", "start", "engines", "sail"}));
    EXPECT_NE(carrier->GetEngineSound(), 0u);
    EXPECT_NE(carrier->GetSailSound(), 0u);
    EXPECT_TRUE(carrier->AreEnginesRunning());
    carrier->SetEngineLevel(0.8f);
    carrier->UpdateEngineSounds();
    EXPECT_EQ(Count(Played(), "start"), 1);

    // Down to 0: "stop" once, both loops end, the ambient loop goes on.
    const qlr::uint ambient = carrier->GetAmbientSound();
    carrier->SetEngineLevel(0.0f);
    for (int frame = 0; frame < 5; ++frame)
        carrier->UpdateEngineSounds();
    EXPECT_EQ(Count(Played(), "stop"), 1);
    EXPECT_EQ(carrier->GetEngineSound(), 0u);
    EXPECT_EQ(carrier->GetSailSound(), 0u);
    EXPECT_EQ(carrier->GetAmbientSound(), ambient);
    EXPECT_EQ(Count(Played(), "ambient"), 1);

    // Up again: "start" once more.
    carrier->SetEngineLevel(0.5f);
    carrier->UpdateEngineSounds();
    carrier->UpdateEngineSounds();
    EXPECT_EQ(Count(Played(), "start"), 2);
    EXPECT_EQ(Count(Played(), "stop"), 1);
}

TEST_F(CarrierTest, EnginesWhoseLoopsCannotPlayStillStartAndStopOnce)
{
    // A set without the loops' shaders: the loops never play, and the
    // engines' one-shots are not repeated every frame for it.
    sounds = std::make_unique<soundtest::RecordingSystem>();
    sounds->SetCurrent();
    for (const char* name : {"start", "stop"})
        sounds->CreateShader(qlr::CStr(name));
    auto carrier = MakeCarrier();
    carrier->SetEngineLevel(1.0f);
    for (int frame = 0; frame < 10; ++frame)
        carrier->UpdateEngineSounds();
    carrier->SetEngineLevel(0.0f);
    for (int frame = 0; frame < 10; ++frame)
        carrier->UpdateEngineSounds();
    EXPECT_EQ(Played(), (std::vector<std::string>{"start", "stop"}));
}

TEST_F(CarrierTest, WithoutASoundSetNoSoundPlays)
{
    auto carrier = MakeCarrier();
    carrier->withSounds = false;
    carrier->SetEngineLevel(1.0f);
    carrier->UpdateEngineSounds();
    carrier->SetEngineLevel(0.0f);
    carrier->UpdateEngineSounds();
    EXPECT_TRUE(Played().empty());
}

TEST_F(CarrierTest, ACarrierGivesBackTheHullShadersItTookByName)
{
    std::vector<qlr::XSoundShader*> shaders;
    for (const char* name : {"vehicles/carrier_collision", "vehicles/carrier_grounded", "vehicles/carrier_scraping"})
        shaders.push_back(sounds->GetShader(qlr::CStr(name), 0));
    std::vector<int> before;
    for (qlr::XSoundShader* shader : shaders) {
        ASSERT_NE(shader, nullptr);
        before.push_back(shader->RefCount());
    }
    {
        auto carrier = MakeCarrier();
        for (size_t i = 0; i < shaders.size(); ++i)
            EXPECT_EQ(shaders[i]->RefCount(), before[i] + 1) << i;
        Carriers().Reset();
        game.players[1]->carrier.reset();
    }
    for (size_t i = 0; i < shaders.size(); ++i) {
        EXPECT_EQ(shaders[i]->RefCount(), before[i]) << i;
        shaders[i]->Release();
    }
}

} // namespace
} // namespace carrier_test
