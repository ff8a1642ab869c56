// The game world's effect entities and services: colourised entities (red
// and blue exchanged for the material, alpha and channels, the model key),
// the camera point's world camera, the camera effects, and the radio's
// message queue with its capacity.
#include <gtest/gtest.h>

#include "ZeveDed/Entities/CameraEffect.h"
#include "ZeveDed/Entities/CameraPoint.h"
#include "ZeveDed/Entities/CameraSpriteRefract.h"
#include "ZeveDed/Entities/Colorizable.h"
#include "ZeveDed/Entities/SoundPoint.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "support/log_capture.h"
#include "world/plain_world.h"
#include "world/qlr_camera.h"

TEST(EntitiesEffectsTest, ColorizableHandsItsMaterialRedAndBlueExchanged)
{
    game::Colorizable entity(nullptr, nullptr);
    entity.SetColor(0x80112233u);
    EXPECT_EQ(entity.GetVars().color0, 0u);
    EXPECT_EQ(entity.GetVars().color1, 0x80332211u);
    entity.SetAlpha(1.0f);
    EXPECT_EQ(entity.GetVars().color1, 0xFF332211u);
    entity.SetRGB(1.0f, 0.0f, 0.5f);
    EXPECT_EQ(entity.GetVars().color1, 0xFF8000FFu) << "kept as A, B, G, R";
    entity.SetScreenScale(2.5f);
    EXPECT_EQ(entity.GetVars().scale, 2.5f);

    // The entity keeps the object it is handed: what is read through it is
    // what was written there.
    int object = 0x5EED;
    auto* vobject = reinterpret_cast<qlr::VObject*>(&object);
    entity.SetModel(7, vobject);
    ASSERT_NE(entity.GetVisualObject(), nullptr);
    EXPECT_EQ(*reinterpret_cast<const int*>(entity.GetVisualObject()), 0x5EED);
    EXPECT_EQ(entity.GetModelKey(), 7);
    entity.SetModel(-1, vobject);
    EXPECT_EQ(entity.GetVisualObject(), nullptr) << "-1 shows none";
    entity.SetModel(3, vobject);
    entity.CleanUp();
    EXPECT_EQ(entity.GetVisualObject(), nullptr);
    EXPECT_EQ(entity.GetModelKey(), -1);
}

TEST(EntitiesEffectsTest, CameraPointAllocatesOnePerspectiveCamera)
{
    qlr::PlainWorld world;
    game::CameraPoint point(nullptr, nullptr);
    EXPECT_EQ(point.GetCameraIndex(), -1);
    EXPECT_EQ(point.AllocateCamera(nullptr), -1);
    const int camera = point.AllocateCamera(&world);
    ASSERT_GE(camera, 0);
    EXPECT_EQ(point.AllocateCamera(&world), camera) << "once";
    EXPECT_EQ(world.GetCamera(qlr::uint(camera)).m_Type, qlr::PROJ_PERSPECTIVE);
    EXPECT_EQ(world.GetCamera(qlr::uint(camera)).m_fFOV, 45.0f);

    // Released twice: the world gets its camera back once, and a camera
    // another holder took since stays with it.
    point.SetWorld(&world);
    point.ReleaseCamera();
    EXPECT_EQ(point.GetCameraIndex(), -1);
    const qlr::uint other = world.AllocCamera(0xFFFFFFFFu);
    EXPECT_EQ(other, qlr::uint(camera)) << "the freed camera is the first free one again";
    point.ReleaseCamera();
    EXPECT_NE(world.AllocCamera(0xFFFFFFFFu), other) << "still held by the other";
    point.SetWorld(nullptr);

    game::CameraEffect effect(nullptr, nullptr);
    effect.AttachToCamera(camera);
    effect.Step(0.1f);
    effect.Start(3);
    effect.Step(0.1f);
    effect.Stop();
    EXPECT_EQ(effect.GetFrames(), 1u);
    EXPECT_EQ(effect.GetSpriteCount(), 0u) << "stopping lets the sprites go";

    game::CameraSpriteRefract sprite(nullptr, nullptr);
    EXPECT_FALSE(sprite.LoadSprite(""));
    EXPECT_TRUE(sprite.LoadSprite("sprites/refract.spr"));
    EXPECT_EQ(sprite.GetSpriteFile(), "sprites/refract.spr");
}

TEST(EntitiesEffectsTest, SoundPointWordsFollowItsStartsStopsAndRange)
{
    game::SoundPoint point(nullptr, nullptr);
    // Started as a loop, stopped, then started repeating: the stop takes
    // only the running bits, the mode bits stay.
    point.AddStateFlags(game::SoundPoint::StartedLoop);
    EXPECT_TRUE(point.IsPlayingLoop());
    EXPECT_EQ(point.RemoveStateFlags(game::SoundPoint::Running), game::SoundPoint::Loop);
    point.AddStateFlags(game::SoundPoint::StartedRepeating);
    EXPECT_EQ(point.GetStateFlags(), 0x26u);
    EXPECT_EQ(point.RemoveStateFlags(game::SoundPoint::Running | game::SoundPoint::Loop), game::SoundPoint::Repeating);
    EXPECT_FALSE(point.IsPlayingLoop());

    // The range test and the volume update set and clear bit 28 alone,
    // however often they repeat.
    const struct {
        bool inRange;
        std::uint32_t expect;
    } steps[] = {{true, 0x10000000u}, {true, 0x10000000u}, {false, 0u}, {false, 0u}, {true, 0x10000000u}};
    for (const auto& step : steps) {
        point.SetInRange(step.inRange);
        EXPECT_EQ(point.GetOptionFlags(), step.expect) << step.inRange;
    }
    EXPECT_EQ(point.GetStateFlags(), game::SoundPoint::Repeating) << "the flag word is not touched";
}

TEST(EntitiesEffectsTest, RadioQueueKeepsOrderAndRefusesPastItsCapacity)
{
    RadioProtocol radio;
    EXPECT_EQ(radio.TakeNext(), -1);
    radio.QueueMessage(RadioProtocol::CannotLaunch);
    radio.QueueMessage(RadioProtocol::StockpileSet);
    EXPECT_EQ(radio.TakeNext(), 54);
    EXPECT_EQ(radio.TakeNext(), 61);
    LogCapture log;
    for (unsigned i = 0; i < RadioProtocol::MaxQueued + 1; ++i)
        radio.QueueMessage(int(i));
    EXPECT_EQ(radio.GetQueue().size(), RadioProtocol::MaxQueued);
    EXPECT_EQ(log.lines.size(), 1u);
}
