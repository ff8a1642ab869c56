// The strategic map's markers: showing with a fade, the enabled state that
// freezes their visibility, picking within their definition's radius, the
// selection of the telemetry they own, and their save record, byte for
// byte in the order the record gives, read back whole or not at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ZeveDed/StrategyMap/Exquisite.h"
#include "ZeveDed/StrategyMap/IslandTelemetry.h"
#include "ZeveDed/StrategyMap/MapZoom.h"
#include "bridge_fixture.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "math/qlr_matrix.h"
#include "world/qlr_world.h"

namespace marker_test {
namespace {

using game::Exquisite;
using Bytes = std::vector<unsigned char>;

bool Shown(const qlr::Entity* entity)
{
    return (entity->GetFlags() & qlr::TFL_VISIBLE) != 0;
}

const qlr::uint kSave = qlr::MakeTypeCode('S', 'A', 'V', 'E');
const qlr::uint kMark = qlr::MakeTypeCode('M', 'A', 'R', 'K');

// A save holding one object whose body `write` writes.
Bytes SaveOf(const std::function<void(qlr::SerializeOutputAdapter&)>& write)
{
    static const int object = 0;
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(kSave, 1, 0, &stream);
        out.BeginObject(kMark, "MarkerRecord", &object);
        write(out);
        out.EndObject();
        EXPECT_TRUE(out.Close());
    }
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Reads the save's object as the marker's record: true when it was taken.
bool ReadInto(const Bytes& bytes, Exquisite& marker)
{
    struct Reader : qlr::SerializeInputAdapter {
        Reader(qlr::CInputStream* s, qlr::StaticBuffer* pool, Exquisite& m)
            : qlr::SerializeInputAdapter(kSave, 1, 0, s, pool), target(m)
        {
        }
        void* CreateObject(qlr::uint, qlr::uint, const char*) override { return &target; }
        void RestoreObject(void* object, qlr::uint, const char*) override
        {
            ok = object == &target && target.ReadRecord(*this);
        }
        Exquisite& target;
        bool ok = false;
    };
    qlr::MemoryBuffer buffer;
    buffer.Write(bytes.data(), qlr::uint(bytes.size()));
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    Reader reader(&input, pool.get(), marker);
    const bool made = reader.IsValid() && reader.CreateAllObjects();
    if (made)
        reader.RestoreAllObjects();
    return made && reader.ok;
}

class MapMarkerTest : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(""));
        if (!qlr::SerializeFactory::IsRegistered("MarkerRecord"))
            qlr::SerializeFactory::Register("MarkerRecord", [](qlr::uint, const char*) -> void* { return nullptr; });
        world = std::make_unique<qlr::World>();
        world->SetCurrent();
        strings.reset(qlr::CreateStaticBuffer(1 << 16, 0));
        previousStrings = qlr::g_pStatic;
        qlr::g_pStatic = strings.get();
    }
    void TearDown() override
    {
        qlr::g_pStatic = previousStrings;
        for (qlr::Instance* entity : made)
            entity->Delete();
        made.clear();
        qlr::BaseWorld::MakeCurrent(nullptr);
        world.reset();
        BridgeTest::TearDown();
    }
    Exquisite* Marker()
    {
        auto* marker = New<Exquisite>("Exquisite");
        if (marker)
            made.push_back(marker);
        return marker;
    }

    std::unique_ptr<qlr::World> world;
    std::unique_ptr<qlr::StaticBuffer> strings;
    qlr::StaticBuffer* previousStrings = nullptr;
    std::vector<qlr::Instance*> made;
};

TEST_F(MapMarkerTest, AHiddenMarkerStaysVisibleUntilItsFadeEnds)
{
    Exquisite* marker = Marker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetState(), Exquisite::StateWanted | Exquisite::StateEnabled);
    EXPECT_EQ(marker->GetAlpha(), 0.0f);

    marker->SetShown(true);
    EXPECT_TRUE(Shown(marker));
    EXPECT_TRUE(marker->IsFading());
    // alpha += (target - alpha) x 2 x dt, held to 0..1.
    marker->FadeStep(0.25f);
    EXPECT_FLOAT_EQ(marker->GetAlpha(), 0.5f);
    marker->FadeStep(1.0f);
    EXPECT_FLOAT_EQ(marker->GetAlpha(), 1.0f);
    EXPECT_FALSE(marker->IsFading());

    marker->SetShown(false);
    EXPECT_EQ(marker->GetTargetAlpha(), 0.0f);
    int steps = 0;
    while (marker->GetAlpha() >= Exquisite::HiddenAlpha && steps < 100) {
        EXPECT_TRUE(Shown(marker)) << "still fading at alpha " << marker->GetAlpha();
        marker->FadeStep(0.25f);
        ++steps;
    }
    EXPECT_LT(marker->GetAlpha(), Exquisite::HiddenAlpha);
    EXPECT_GT(steps, 2);
    EXPECT_FALSE(Shown(marker)) << "hidden once the alpha fell below 0.001";
    EXPECT_FALSE(marker->IsShown());
}

TEST_F(MapMarkerTest, ADisabledMarkerIgnoresShowingAndVisibility)
{
    Exquisite* marker = Marker();
    ASSERT_NE(marker, nullptr);
    marker->SetShown(true);
    ASSERT_TRUE(Shown(marker));
    marker->SetEnabled(false);
    EXPECT_FALSE(Shown(marker)) << "disabling hides it first";
    EXPECT_FALSE(marker->GetState() & Exquisite::StateEnabled);

    const std::uint8_t state = marker->GetState();
    const float target = marker->GetTargetAlpha();
    marker->SetShown(false);
    marker->SetShown(true);
    marker->SetVisible(true);
    EXPECT_FALSE(Shown(marker));
    EXPECT_EQ(marker->GetState(), state);
    EXPECT_EQ(marker->GetTargetAlpha(), target);

    // Enabled again it answers: the wanted visibility still counts.
    marker->SetEnabled(true);
    marker->SetVisibleFlag(false);
    marker->SetVisible(true);
    EXPECT_FALSE(Shown(marker)) << "not wanted visible";
    marker->SetVisibleFlag(true);
    marker->SetVisible(true);
    EXPECT_TRUE(Shown(marker));
}

TEST_F(MapMarkerTest, AMarkerIsPickedWithinItsRadiusOnlyWhileItHasAScale)
{
    Exquisite* marker = Marker();
    ASSERT_NE(marker, nullptr);
    ASSERT_EQ(marker->GetDefinition(), nullptr);
    EXPECT_EQ(marker->SelSize(), Exquisite::DefaultPickRadius);
    const struct Case {
        const char* what;
        float scale;
        qlr::Vector2 at;
        bool picked;
    } cases[] = {
        {"at its centre", 1.0f, {100.0f, 50.0f}, true},
        {"just inside 32", 1.0f, {131.9f, 50.0f}, true},
        {"at 32", 1.0f, {132.0f, 50.0f}, false},
        {"diagonally outside", 1.0f, {123.0f, 73.0f}, false},
        {"scale 0", 0.0f, {100.0f, 50.0f}, false},
        {"a negative scale", -1.0f, {100.0f, 50.0f}, false},
    };
    for (const Case& c : cases) {
        marker->SetPosition2D(100.0f, 50.0f);
        marker->SetMarkerFlags(Exquisite::FlagKeepOrientation);
        marker->Update(1.0f, 1.0f, 1.0f, c.scale, true);
        EXPECT_EQ(marker->GetScale(), c.scale) << c.what;
        EXPECT_EQ(marker->IsUnderCursor(c.at), c.picked) << c.what;
    }
}

TEST_F(MapMarkerTest, TheIslandTelemetryIsMadeWhenWantedAndFollowsTheSelectedFlag)
{
    Exquisite* marker = Marker();
    ASSERT_NE(marker, nullptr);
    marker->SetVisibleFlag(true);
    EXPECT_EQ(marker->GetIslandTelemetry(), nullptr) << "only with flag 0x100";
    marker->SetMarkerFlags(Exquisite::FlagIslandTelemetry);
    marker->SetVisibleFlag(true);
    game::IslandTelemetry* island = marker->GetIslandTelemetry();
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->GetRadius(), Exquisite::IslandTelemetryRadius);

    marker->SetMarkerFlags(Exquisite::FlagSelected);
    EXPECT_TRUE(island->GetStateFlags() & game::IslandTelemetry::FlagSelected);
    // A flag outside the colour group set while one of the group is set
    // keeps the selection; clearing the selected flag drops it.
    marker->SetMarkerFlags(Exquisite::FlagAlwaysRelevant);
    EXPECT_TRUE(island->GetStateFlags() & game::IslandTelemetry::FlagSelected);
    marker->ClearMarkerFlags(Exquisite::FlagSelected);
    EXPECT_FALSE(island->GetStateFlags() & game::IslandTelemetry::FlagSelected);

    marker->StartFlash();
    EXPECT_TRUE(island->IsFlashing());
    marker->StopFlash();
    EXPECT_FALSE(island->GetStateFlags() & game::IslandTelemetry::FlagFlashing);

    // Clean-up deletes what the marker owns.
    marker->CleanUp();
    EXPECT_EQ(marker->GetIslandTelemetry(), nullptr);
}

// The record in the order it is saved: owner reference, source index (no
// player id without a source), kind byte, flags, position, the state bits,
// heading, scale, alpha, target alpha.
TEST_F(MapMarkerTest, TheSaveRecordHoldsItsFieldsInOrderAndReadsBackEqual)
{
    Exquisite* marker = Marker();
    ASSERT_NE(marker, nullptr);
    marker->SetKind(Exquisite::KindIsland);
    marker->SetMarkerFlags(Exquisite::FlagNoTurn | Exquisite::FlagAlwaysRelevant);
    marker->SetPosition3D(qlr::Vector3(12.5f, -40.0f, 3.0f));
    marker->SetMarkerFlags(Exquisite::FlagKeepOrientation);
    marker->Update(1.0f, 1.0f, 1.0f, 2.5f, true);
    marker->SetShown(true);
    marker->FadeStep(0.2f);
    const Bytes saved = SaveOf([&](qlr::SerializeOutputAdapter& out) { marker->WriteRecord(out); });
    const Bytes expected = SaveOf([&](qlr::SerializeOutputAdapter& out) {
        out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
        out.WriteInt32(-1);
        out.WriteUInt8(12);
        out.WriteUInt32(Exquisite::FlagNoTurn | Exquisite::FlagAlwaysRelevant | Exquisite::FlagKeepOrientation);
        out.WriteVector3(qlr::Vector3(12.5f, -40.0f, 3.0f));
        out.WriteBool(true);
        out.WriteBool(true);
        out.WriteBool(true);
        out.WriteFloat(0.0f);
        out.WriteFloat(2.5f);
        out.WriteFloat(0.4f);
        out.WriteFloat(1.0f);
    });
    EXPECT_EQ(saved, expected);

    Exquisite* read = Marker();
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(ReadInto(saved, *read));
    EXPECT_EQ(read->GetKind(), Exquisite::KindIsland);
    EXPECT_EQ(read->GetMarkerFlags(), marker->GetMarkerFlags());
    EXPECT_EQ(read->GetPosition(), marker->GetPosition());
    EXPECT_EQ(read->GetState(), marker->GetState());
    EXPECT_EQ(read->GetScale(), 2.5f);
    EXPECT_FLOAT_EQ(read->GetAlpha(), 0.4f);
    EXPECT_EQ(read->GetTargetAlpha(), 1.0f);
    EXPECT_EQ(SaveOf([&](qlr::SerializeOutputAdapter& out) { read->WriteRecord(out); }), saved);
}

TEST_F(MapMarkerTest, ARefusedRecordChangesNothing)
{
    auto record = [](int index, int kind, float alpha, bool whole) {
        return SaveOf([&](qlr::SerializeOutputAdapter& out) {
            out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
            out.WriteInt32(index);
            if (index != -1)
                out.WriteUInt32(7);
            out.WriteUInt8(std::uint8_t(kind));
            out.WriteUInt32(0x40u);
            out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 0.0f));
            out.WriteBool(false);
            out.WriteBool(true);
            out.WriteBool(false);
            out.WriteFloat(90.0f);
            out.WriteFloat(3.0f);
            if (!whole)
                return;
            out.WriteFloat(alpha);
            out.WriteFloat(0.0f);
        });
    };
    const struct Case {
        const char* what;
        Bytes bytes;
        bool taken;
    } cases[] = {
        {"a whole record", record(-1, 6, 0.5f, true), true},
        {"a source of a player not in the game", record(3, 2, 0.5f, true), true},
        {"a kind outside the table", record(-1, 13, 0.5f, true), false},
        {"an alpha that is no number", record(-1, 2, std::nanf(""), true), false},
        {"an alpha above 1", record(-1, 2, 1.5f, true), false},
        {"cut short", record(-1, 2, 0.5f, false), false},
    };
    for (const Case& c : cases) {
        Exquisite* marker = Marker();
        ASSERT_NE(marker, nullptr);
        const Bytes before = SaveOf([&](qlr::SerializeOutputAdapter& out) { marker->WriteRecord(out); });
        EXPECT_EQ(ReadInto(c.bytes, *marker), c.taken) << c.what;
        const Bytes after = SaveOf([&](qlr::SerializeOutputAdapter& out) { marker->WriteRecord(out); });
        if (c.taken) {
            EXPECT_EQ(marker->GetMarkerFlags(), 0x40u) << c.what;
            EXPECT_EQ(marker->GetState(), Exquisite::StateShown) << c.what;
            EXPECT_EQ(marker->GetHeading(), 90.0f) << c.what;
        } else {
            EXPECT_EQ(after, before) << c.what;
        }
    }
}

} // namespace
} // namespace marker_test
