// The player input records: key axes, button words, button and binding
// trackers, the throttle, the direction keys, the histories and lists, and
// the records' packet forms.
#include <gtest/gtest.h>

#include <vector>

#include "ZeveDed/Core/AngleValue.h"
#include "ZeveDed/Control/AnalogInputState.h"
#include "ZeveDed/Control/ButtonTracker.h"
#include "ZeveDed/Multiplayer/ButtonTrackerList.h"
#include "ZeveDed/Control/CommonInputState.h"
#include "ZeveDed/Control/ControlInputState.h"
#include "ZeveDed/Multiplayer/DirectionKeyState.h"
#include "ZeveDed/Multiplayer/InputBinding.h"
#include "ZeveDed/Multiplayer/InputBindingList.h"
#include "ZeveDed/Control/InputRecordSets.h"
#include "ZeveDed/Multiplayer/InputSettings.h"
#include "ZeveDed/Multiplayer/ThrottleState.h"
#include "ZeveDed/Multiplayer/ValueHistory.h"
#include "net/net_packet.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

namespace {

// The floats of a written record, in order (every entry of these records is
// a tagged float, UInt32 or Vector3).
struct Written {
    std::vector<float> floats;
    std::vector<unsigned> words;
};

template <class Record> Written WriteOf(Record& record)
{
    NetTestPacket packet(256);
    qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    record.Write(writer);
    Written out;
    const unsigned length = writer.GetLength();
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    while (reader.GetLength() < length) {
        const unsigned char tag = packet.get()->data[reader.GetLength()];
        if (tag == qlr::PACKET_TAG_FLOAT)
            out.floats.push_back(reader.ReadFloat());
        else if (tag == qlr::PACKET_TAG_UINT32)
            out.words.push_back(reader.ReadUInt32());
        else if (tag == qlr::PACKET_TAG_VECTOR3)
            reader.ReadVector3();
        else
            break;
    }
    return out;
}

} // namespace

TEST(InputRecordsTest, KeyAxisFollowsTheKeyPressedLast)
{
    AxisKeyPair axis;
    axis.PressNegative();
    axis.PressPositive();
    EXPECT_EQ(axis.value, 1.0f);
    axis.ReleasePositive();
    EXPECT_EQ(axis.value, -1.0f) << "the negative key is still held";
    axis.ReleaseNegative();
    EXPECT_EQ(axis.value, 0.0f);
}

TEST(InputRecordsTest, ButtonBitsDriveTheirAxisSides)
{
    struct Case {
        uint32_t bit;
        unsigned axis;
        float value;
    };
    const Case cases[] = {{1, 0, -1.0f}, {2, 0, 1.0f},       {4, 1, 1.0f},       {8, 1, -1.0f},
                          {16, 2, 1.0f}, {32, 2, -1.0f},     {0x10000, 3, 1.0f}, {0x20000, 3, -1.0f}};
    for (const Case& c : cases) {
        CommonInputState state;
        state.SetButton(c.bit, true, true);
        EXPECT_EQ(state.GetKeyAxis(c.axis).value, c.value) << c.bit;
        EXPECT_TRUE(state.GetButtons() & c.bit);
        state.SetButton(c.bit, false, false);
        EXPECT_EQ(state.GetKeyAxis(c.axis).value, 0.0f) << c.bit;
        EXPECT_EQ(state.GetButtons(), 0u);
    }
    // Without moveAxis the bit is set and the axis stays; the release still
    // lets the side go.
    CommonInputState state;
    state.SetButton(1, true, true);
    state.SetButton(2, true, false);
    EXPECT_TRUE(state.IsButtonSet(2));
    EXPECT_EQ(state.GetKeyAxis(0).value, -1.0f);
    state.SetButton(2, false, true);
    EXPECT_EQ(state.GetKeyAxis(0).value, -1.0f);
    EXPECT_FALSE(state.IsButtonSet(2));
    // A bit without an axis only sets the word.
    state.SetButton(64, true, true);
    EXPECT_TRUE(state.GetButtons() & 64u);
}

TEST(InputRecordsTest, CommonStateSendsKeysOnTopOfWhatAccumulated)
{
    CommonInputState state;
    state.SetButton(4, true, true); // axis B's positive key
    state.Accumulate(0, 0.25f);
    Written first = WriteOf(state);
    ASSERT_EQ(first.floats.size(), 3u);
    EXPECT_EQ(first.floats, (std::vector<float>{0.25f, 1.0f, 0.0f}));
    ASSERT_EQ(first.words.size(), 1u);
    EXPECT_EQ(first.words[0], 4u);
    // Nothing new accumulated: the held key is sent again, the rest is 0.
    Written second = WriteOf(state);
    EXPECT_EQ(second.floats, (std::vector<float>{0.0f, 1.0f, 0.0f}));

    // Reset keeps the factor and clears everything else.
    state.SetFactor(2.0f);
    state.LatchFlags(3);
    state.SetActionFlag(true);
    state.Reset();
    EXPECT_EQ(state.GetFactor(), 2.0f);
    EXPECT_EQ(state.GetLatchedFlags(), 0);
    EXPECT_FALSE(state.GetActionFlag());
    EXPECT_EQ(state.GetKeyAxis(1).value, 0.0f);
}

TEST(InputRecordsTest, SteeringRecordsSendAndClearTheirValues)
{
    ControlInputState control;
    control.Set(2, 0.5f);
    for (int i = 0; i < 15; ++i)
        control.Nudge(1.0f);
    EXPECT_EQ(control.Get(3), 1.0f) << "the steering value stops at 1";
    EXPECT_EQ(WriteOf(control).floats, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(control.Get(3), 0.0f);
    EXPECT_EQ(control.Get(2), 0.5f) << "the third value stays";

    AnalogInputState analog;
    analog.AddFirst(0.5f);
    analog.AddFirst(0.25f);
    analog.AddSecond(-1.0f);
    EXPECT_EQ(WriteOf(analog).floats, (std::vector<float>{0.75f, -1.0f}));
    EXPECT_EQ(WriteOf(analog).floats, (std::vector<float>{0.0f, 0.0f}));
}

TEST(InputRecordsTest, ButtonTrackerReportsPressHoldAndRelease)
{
    ButtonTracker tracker;
    tracker.m_reportMask = 31;
    // Held, updated every quarter second: down, held, held long, then
    // nothing new.
    EXPECT_EQ(tracker.Update(true, 0.25f), 25u);
    EXPECT_EQ(tracker.Update(true, 0.25f), 24u) << "a hold of exactly 0.5 s is not yet long";
    EXPECT_EQ(tracker.Update(true, 0.25f), 28u);
    EXPECT_EQ(tracker.Update(true, 0.25f), 0u);
    EXPECT_TRUE(tracker.IsDown());
    EXPECT_EQ(tracker.Update(false, 0.25f), 26u);
    EXPECT_EQ(tracker.GetHoldTime(), 0.0f);
    EXPECT_TRUE(tracker.HasEdge());

    // The report mask filters what is reported.
    ButtonTracker masked;
    masked.m_reportMask = 1;
    EXPECT_EQ(masked.Update(true, 0.1f), 1u);
    EXPECT_EQ(masked.Update(true, 0.1f), 0u);

    // Suppressed: silent until the button has been released once.
    tracker.Update(true, 0.1f);
    tracker.Suppress();
    EXPECT_EQ(tracker.Update(true, 0.1f), 0u);
    EXPECT_EQ(tracker.Update(false, 0.1f), 0u);
    EXPECT_FALSE(tracker.IsDown());
    tracker.Update(true, 0.1f);
    EXPECT_TRUE(tracker.IsDown());
    EXPECT_EQ(tracker.GetFlags(), 25u);

    // A hat direction is a button.
    ButtonTracker hat;
    hat.m_reportMask = 31;
    EXPECT_EQ(hat.UpdateIfEqual(90.0f, 90.0f, 0.1f), 25u);
    EXPECT_EQ(hat.UpdateIfEqual(180.0f, 90.0f, 0.1f), 26u);
}

TEST(InputRecordsTest, BindingReportsWhatItsMaskAsks)
{
    InputBinding binding;
    binding.m_mask = 2 | 4 | 8;
    binding.m_device = (1u << 29) | 0x1Eu;
    EXPECT_TRUE(binding.IsKeyboard());
    EXPECT_FALSE(binding.IsMouse() || binding.IsPad());
    EXPECT_EQ(binding.GetCode(), 0x1Eu);
    binding.Update(true);
    EXPECT_TRUE(binding.WentDown());
    EXPECT_TRUE(binding.IsTriggered());
    binding.Update(true);
    EXPECT_EQ(binding.GetState(), 8u);
    binding.Update(false);
    EXPECT_EQ(binding.GetState(), 4u);
    binding.Update(false);
    EXPECT_EQ(binding.GetState(), 0u);
    EXPECT_FALSE(binding.IsTriggered());

    // Suppressed until released.
    binding.Update(true);
    binding.Suppress();
    binding.Update(true);
    EXPECT_EQ(binding.GetState(), 0x10u);
    binding.Update(false);
    EXPECT_EQ(binding.GetState(), 0u);
    binding.Update(true);
    EXPECT_TRUE(binding.WentDown());
}

TEST(InputRecordsTest, ListsRefuseEntriesPastTheirCapacity)
{
    InputBindingList bindings;
    InputBinding binding;
    for (unsigned i = 0; i < InputBindingList::Capacity; ++i) {
        binding.m_action = int(i);
        ASSERT_EQ(bindings.Append(binding), int(i));
    }
    EXPECT_EQ(bindings.Append(binding), -1);
    EXPECT_EQ(bindings.GetCount(), InputBindingList::Capacity);
    // Removing takes the last entry into the place.
    EXPECT_EQ(bindings.RemoveAt(3).m_action, 3);
    EXPECT_EQ(bindings.Get(3)->m_action, 127);
    EXPECT_EQ(bindings.GetCount(), 127u);
    EXPECT_EQ(bindings.Get(127), nullptr);

    ButtonTrackerList trackers(10);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(trackers.Append(ButtonTracker()), i);
    EXPECT_EQ(trackers.Append(ButtonTracker()), -1);
    EXPECT_EQ(trackers.GetCount(), 10u);
}

TEST(InputRecordsTest, ThrottleStepsAnEighthPerPush)
{
    ThrottleState throttle;
    for (int i = 0; i < 10; ++i)
        throttle.FeedAxis(0.7f);
    EXPECT_EQ(throttle.GetLevel(), 0.125f) << "a held axis steps once";
    EXPECT_TRUE(throttle.HasStepped());

    ThrottleState pushed;
    pushed.SetLevel(0.75f);
    for (int i = 0; i < 5; ++i) {
        pushed.FeedAxis(1.0f);
        pushed.FeedAxis(0.0f);
    }
    EXPECT_EQ(pushed.GetLevel(), 1.0f);
    EXPECT_EQ(pushed.GetNetSteps(), 5.0f);

    // Reset goes back to the settled level.
    pushed.Reset();
    EXPECT_EQ(pushed.GetLevel(), 0.75f);
    pushed.FeedAxis(-1.0f);
    pushed.Settle();
    pushed.Reset();
    EXPECT_EQ(pushed.GetLevel(), 0.625f);
}

TEST(InputRecordsTest, DirectionKeysAndSmallRecords)
{
    DirectionKeyState keys;
    keys.SetKey(0, true);
    keys.SetKey(1, true);
    EXPECT_EQ(keys.GetX(), 1.0f);
    keys.SetKey(1, false);
    EXPECT_EQ(keys.GetX(), 0.0f) << "releasing either key of the pair stops the axis";
    keys.SetKey(3, true);
    EXPECT_EQ(keys.GetY(), -1.0f);
    keys.Reset();
    EXPECT_EQ(keys.GetY(), 0.0f);
    EXPECT_FALSE(keys.IsKeyDown(3));

    ValueHistory history;
    history.Push(2.0f);
    history.Push(3.0f);
    EXPECT_TRUE(history.PreviousWasZero()) << "the value shifted out was the first, 0";
    history.Push(4.0f);
    EXPECT_EQ(history.GetPrevious(), 3.0f);
    EXPECT_EQ(history.GetCurrent(), 4.0f);
    EXPECT_FALSE(history.PreviousWasZero());
    history.Push(5.0f);
    EXPECT_EQ(history.GetCurrent(), 5.0f);
    history.Push(0.0f);
    history.Push(1.0f);
    EXPECT_FALSE(history.PreviousWasZero());
    history.Push(2.0f);
    EXPECT_TRUE(history.PreviousWasZero());
    history.Push(3.0f);
    history.SetFrozen(true);
    history.Push(9.0f);
    EXPECT_EQ(history.GetCurrent(), 3.0f);
    EXPECT_EQ(history.GetPrevious(), 2.0f);

    InputSettings settings;
    EXPECT_EQ(settings.GetMouseSpeed(), 128.0f);
    settings.SetMouseSpeed(0.0f);
    EXPECT_FLOAT_EQ(settings.GetMouseSpeed(), 32.0f);
    settings.SetMouseSpeed(1.0f);
    EXPECT_FLOAT_EQ(settings.GetMouseSpeed(), 320.0f);
    settings.SetInvertFlags(true, false);
    EXPECT_EQ(settings.GetFactor(5), -1.0f);
    EXPECT_EQ(settings.GetFactor(6), 1.0f);

    struct AngleCase {
        float start, add, result;
    };
    for (const AngleCase& c : {AngleCase{10.0f, -30.0f, 340.0f}, AngleCase{0.0f, 400.0f, 40.0f}}) {
        AngleValue angle(c.start);
        angle.Add(c.add);
        EXPECT_FLOAT_EQ(angle.Get(), c.result);
    }
}

TEST(InputRecordsTest, InputPacketLandsInTheSendersSetOnly)
{
    InputRecordSets client, server;
    InputRecordSets::Set* mine = client.Get(3);
    mine->common.SetButton(16, true, true);
    mine->analog.AddFirst(0.5f);
    NetTestPacket packet(256);
    qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    client.Write(writer, 3, InputRecordSets::KindAnalog);
    // The packet names player 3; the server files it under the sender's.
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    ASSERT_TRUE(server.Read(reader, 5));
    EXPECT_EQ(server.Get(5)->common.GetAxis(2), 1.0f);
    EXPECT_EQ(server.Get(5)->common.GetButtons(), 16u);
    EXPECT_EQ(server.Get(5)->analog.GetFirst(), 0.5f);
    EXPECT_EQ(server.Get(3)->common.GetButtons(), 0u);

    // A player past the 16 sets and a cut packet change nothing.
    qlr::PacketSerializeInputAdapter again(packet.get(), nullptr);
    EXPECT_FALSE(server.Read(again, 16));
    std::vector<unsigned char> cut(packet.get()->data, packet.get()->data + writer.GetLength() - 3);
    NetTestPacket shortPacket(cut);
    qlr::PacketSerializeInputAdapter shortReader(shortPacket.get(), nullptr);
    EXPECT_FALSE(server.Read(shortReader, 6));
    EXPECT_EQ(server.Get(6)->common.GetButtons(), 0u);
}
