// The strategic map's markers: showing with a fade, the enabled state that
// freezes their visibility, picking within their definition's radius, the
// selection of the telemetry they own, their satellites and highlight, the
// screen anchors, the controlled carrier's range and radar sweep as they
// see them, and their save record, byte for byte in the order the record
// gives, read back whole or not at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/StrategyMap/CarrierTelemetry.h"
#include "ZeveDed/StrategyMap/Exquisite.h"
#include "ZeveDed/StrategyMap/IslandTelemetry.h"
#include "ZeveDed/StrategyMap/MapZoom.h"
#include "ZeveDed/StrategyMap/StrategyRadarLine.h"
#include "ZeveDed/StrategyMap/UnitTelemetry.h"
#include "bridge_fixture.h"
#include "interactive_bench.h"
#include "support/identity.h"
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

// The strategy camera as a table of columns (1 for a column not set), and
// a projection that halves the point and moves it 100 to the right.
class ColumnZoom : public strategymap::MapZoom {
public:
    float GetZoomRatio() const override { return ratio; }
    float GetZoomValue(int column) const override
    {
        const auto it = values.find(column);
        return it == values.end() ? 1.0f : it->second;
    }
    qlr::Vector3 ProjectPoint(const qlr::Vector3& p) const override
    {
        return qlr::Vector3(p.x * 0.5f + 100.0f, p.y * 0.5f, 0.0f);
    }
    float ratio = 1.0f;
    std::map<int, float> values;
};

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
        strategymap::MapZoom::Choose(nullptr);
        qlr::g_pStatic = previousStrings;
        DeleteMade();
        qlr::BaseWorld::MakeCurrent(nullptr);
        world.reset();
        BridgeTest::TearDown();
    }
    void DeleteMade()
    {
        for (qlr::Instance* entity : made)
            entity->Delete();
        made.clear();
    }
    // An island marker (kind 12) with its island telemetry, kept upright
    // at the map point.
    Exquisite* IslandMarker(float x, float y)
    {
        Exquisite* marker = Marker();
        if (!marker)
            return nullptr;
        marker->SetKind(Exquisite::KindIsland);
        marker->SetMarkerFlags(Exquisite::FlagIslandTelemetry | Exquisite::FlagKeepOrientation);
        marker->SetVisibleFlag(true);
        marker->SetPosition2D(x, y);
        return marker;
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

namespace marker_test {
namespace {

TEST_F(MapMarkerTest, SatellitesCloseInOnAnIslandAndSpreadOutAboutOtherMarkers)
{
    ColumnZoom zoom;
    zoom.values[strategymap::MapZoom::IconIsland] = 2.0f;
    zoom.values[strategymap::MapZoom::IconUnit] = 5.0f;
    zoom.values[strategymap::MapZoom::ScaleIslandSize] = 640.0f;
    strategymap::MapZoom::Choose(&zoom);

    // No slots before a ring is made: a symbol set then is dropped.
    Exquisite* bare = Marker();
    ASSERT_NE(bare, nullptr);
    bare->SetMarker(0, Exquisite::SatelliteSymbolBase + 1);
    EXPECT_EQ(bare->GetSatelliteSlots(), 0);

    // Island markers: the base size is IconIsland x 1.7 at every zoom;
    // from ratio 67 to 133 the satellites close in on the centre and the
    // first one shrinks to nothing. Other markers: IconUnit x 0.8 x the
    // ratio, their satellites moving out from ratio 1.25, up to 4.75 times
    // their anchor from ratio 5.
    const struct Case {
        int kind;
        float ratio;
        float offset; // of the anchor
        float size0, size2;
    } cases[] = {
        {Exquisite::KindIsland, 30.0f, 1.0f, 3.4f, 3.4f},   {Exquisite::KindIsland, 67.0f, 1.0f, 3.4f, 3.4f},
        {Exquisite::KindIsland, 100.0f, 0.5f, 1.7f, 3.4f},  {Exquisite::KindIsland, 133.0f, 0.0f, 0.0f, 3.4f},
        {Exquisite::KindIsland, 200.0f, 0.0f, 0.0f, 3.4f},  {Exquisite::KindVehicle, 1.0f, 1.0f, 4.0f, 4.0f},
        {Exquisite::KindVehicle, 1.25f, 1.0f, 5.0f, 5.0f},  {Exquisite::KindVehicle, 2.5f, 2.25f, 10.0f, 10.0f},
        {Exquisite::KindVehicle, 5.0f, 4.75f, 20.0f, 20.0f}, {Exquisite::KindVehicle, 10.0f, 4.75f, 40.0f, 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at ratio " << c.ratio);
        Exquisite* marker = IslandMarker(500.0f, 200.0f);
        ASSERT_NE(marker, nullptr);
        marker->SetKind(c.kind);
        game::IslandTelemetry* island = marker->GetIslandTelemetry();
        ASSERT_NE(island, nullptr);
        ASSERT_EQ(marker->GetSatelliteSlots(), Exquisite::SatelliteSlots);
        marker->SetMarker(0, Exquisite::SatelliteSymbolBase + 1);
        marker->SetMarker(2, Exquisite::SatelliteSymbolBase + 3);
        marker->SetMarker(Exquisite::SatelliteSlots, Exquisite::SatelliteSymbolBase + 5);
        ASSERT_NE(marker->GetSatellite(0), nullptr);
        ASSERT_NE(marker->GetSatellite(2), nullptr);
        EXPECT_EQ(marker->GetSatellite(1), nullptr);
        EXPECT_EQ(marker->GetSatellite(Exquisite::SatelliteSlots), nullptr);
        EXPECT_EQ(marker->GetSatellite(0)->GetModelKey(), 11961);
        EXPECT_EQ(marker->GetSatellite(2)->GetModelKey(), 11963);

        zoom.ratio = c.ratio;
        marker->Update(1.0f, 1.0f, 1.0f, 1.0f, true);
        const qlr::Vector3& at = marker->IGetTranslation();
        ASSERT_FLOAT_EQ(at.x, 500.0f);
        ASSERT_FLOAT_EQ(at.y, 200.0f);
        for (const int slot : {0, 2}) {
            qlr::Vector2 anchor(0.0f, 0.0f);
            island->GetAnchor(anchor, slot);
            ASSERT_GT(anchor.x * anchor.x + anchor.y * anchor.y, 100.0f) << "slot " << slot;
            const qlr::Matrix43& m = marker->GetSatellite(slot)->IGetMatrix();
            EXPECT_NEAR(m.m[3].x, 500.0f + anchor.x * c.offset, 1e-2f) << "slot " << slot;
            EXPECT_NEAR(m.m[3].y, 200.0f + anchor.y * c.offset, 1e-2f) << "slot " << slot;
            EXPECT_NEAR(m.m[0].x, slot == 0 ? c.size0 : c.size2, 1e-4f) << "slot " << slot;
            EXPECT_NEAR(m.m[1].y, slot == 0 ? c.size0 : c.size2, 1e-4f) << "slot " << slot;
            EXPECT_EQ(m.m[2].z, 1.0f) << "slot " << slot;
        }
    }
}

TEST_F(MapMarkerTest, SatellitesAndTheHighlightShowWithTheMarkerAndGoWithIt)
{
    Exquisite* marker = IslandMarker(300.0f, 400.0f);
    ASSERT_NE(marker, nullptr);
    marker->SetMarker(3, Exquisite::SatelliteSymbolBase + 4);
    marker->SetHighlight(true);
    game::Colorizable* highlight = marker->GetHighlight();
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->GetModelKey(), Exquisite::HighlightSymbol);
    EXPECT_FALSE(Shown(highlight)) << "the marker is not shown yet";
    marker->SetHighlight(true);
    EXPECT_EQ(identity::SerialOf(marker->GetHighlight()), identity::SerialOf(highlight)) << "made once";

    marker->SetShown(true);
    EXPECT_TRUE(Shown(highlight));
    EXPECT_TRUE(Shown(marker->GetSatellite(3)));
    marker->SetVisibleFlag(false);
    EXPECT_FALSE(Shown(highlight));
    EXPECT_FALSE(Shown(marker->GetSatellite(3)));
    marker->SetVisibleFlag(true);

    // Placed at the marker in the uniform scale 70, its alpha (1 - c) x 80.
    for (const float c : {0.5f, 1.0f, 0.0f}) {
        marker->Update(1.0f, 1.0f, c, 1.0f, true);
        const qlr::Matrix43& m = highlight->IGetMatrix();
        EXPECT_FLOAT_EQ(m.m[0].x, 70.0f) << c;
        EXPECT_FLOAT_EQ(m.m[2].z, 70.0f) << c;
        EXPECT_FLOAT_EQ(m.m[3].x, 300.0f) << c;
        EXPECT_FLOAT_EQ(m.m[3].y, 400.0f) << c;
        EXPECT_EQ(highlight->GetVars().color1 >> 24, std::uint32_t((1.0f - c) * 80.0f)) << c;
    }

    marker->SetHighlight(false);
    EXPECT_EQ(marker->GetHighlight(), nullptr);
    marker->SetHighlight(true);
    ASSERT_NE(marker->GetHighlight(), nullptr);
    marker->CleanUp();
    EXPECT_EQ(marker->GetHighlight(), nullptr);
    EXPECT_EQ(marker->GetSatelliteSlots(), 0);
    EXPECT_EQ(marker->GetIslandTelemetry(), nullptr);
}

TEST_F(MapMarkerTest, AScreenAnchorLiesOnTheRingLiftedBy480OrJustBelowTheMarker)
{
    Exquisite* plain = Marker();
    Exquisite* island = IslandMarker(100.0f, 50.0f);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(island, nullptr);
    plain->SetPosition2D(100.0f, 50.0f);
    qlr::Vector2 ring(0.0f, 0.0f);
    island->GetIslandTelemetry()->GetAnchor(ring, 1);
    ASSERT_NE(ring.x * ring.x + ring.y * ring.y, 0.0f);

    ColumnZoom zoom;
    const struct Case {
        const char* what;
        Exquisite* marker;
        int index;
        bool projected;
        qlr::Vector2 expected;
    } cases[] = {
        {"anchor 4", plain, 4, false, {100.0f, 18.0f}},
        {"anchor 4 of an island", island, 4, false, {100.0f, 18.0f}},
        {"no ring", plain, 1, false, {100.0f, 530.0f}},
        {"the island's ring", island, 1, false, {100.0f + ring.x, 530.0f + ring.y}},
        {"through the camera", island, 1, true, {150.0f + ring.x * 0.5f, 265.0f + ring.y * 0.5f}},
        {"anchor 4 through the camera", plain, 4, true, {150.0f, 9.0f}},
    };
    for (const Case& c : cases) {
        strategymap::MapZoom::Choose(c.projected ? &zoom : nullptr);
        qlr::Vector2 out(-1.0f, -1.0f);
        c.marker->GetScreenAnchor(out, c.index);
        EXPECT_NEAR(out.x, c.expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(out.y, c.expected.y, 1e-3f) << c.what;
    }
}

// A game whose controlled side has a carrier record (its radar range 1000
// at the map point (1000, 1000)) and that notes the markers leaving its
// lists.
class MapGame : public interactive_test::InteractiveGame {
public:
    void RemoveMarkerFromLists(game::GameEntity* marker) override { removed.push_back(identity::SerialOf(marker)); }
    bool IsStrategicControlMode() override { return strategic; }
    std::vector<unsigned> removed;
    bool strategic = true;
};

class MapSide : public interactive_test::FakePlayer {
public:
    MapSide() : FakePlayer(10) {}
    float GetCarrierTelemetryRange() const override { return 1000.0f; }
    float GetCarrierSecondRange() const override { return second; }
    unsigned GetColourEntry(unsigned) const override { return 0xFF20A040u; }
    float second = 0.0f;
};

class MapMarkerGameTest : public MapMarkerTest {
protected:
    void SetUp() override
    {
        MapMarkerTest::SetUp();
        game = std::make_unique<MapGame>();
        auto side = std::make_unique<MapSide>();
        side->local = true;
        auto record = std::make_unique<game::CarrierBasic>();
        record->SetPlayer(side.get());
        record->SetRadarRange(1000.0f, true);
        record->m_center = qlr::Vector3(1000.0f, 1000.0f, 0.0f);
        carrier = record.get();
        side->carrier = std::move(record);
        player = side.get();
        game->players.push_back(std::move(side));
        game->controlled = player;
    }
    void TearDown() override
    {
        DeleteMade();
        game.reset();
        MapMarkerTest::TearDown();
    }
    // The carrier record's marker with its carrier telemetry, placed.
    Exquisite* CarrierMarker()
    {
        Exquisite* marker = Marker();
        if (!marker)
            return nullptr;
        carrier->BindMarker(marker, marker->m_markerOwner);
        marker->SetSource(*carrier);
        marker->SetPosition3D(carrier->GetCenter());
        marker->Update(1.0f, 1.0f, 1.0f, 1.0f, true);
        return marker;
    }

    std::unique_ptr<MapGame> game;
    MapSide* player = nullptr;
    game::CarrierBasic* carrier = nullptr;
};

TEST_F(MapMarkerGameTest, TheCarriersSecondRangeComesFromItsSideAndItsRangesHideInTheCharacterMode)
{
    for (const float second : {0.0f, 250.0f}) {
        player->second = second;
        Exquisite* marker = CarrierMarker();
        ASSERT_NE(marker, nullptr);
        game::CarrierTelemetry* telemetry = marker->GetCarrierTelemetry();
        ASSERT_NE(telemetry, nullptr) << second;
        EXPECT_EQ(telemetry->GetRange(), 1000.0f);
        EXPECT_EQ(telemetry->GetSecondRange(), second > 0.0f ? second : 0.1f);
    }

    Exquisite* marker = CarrierMarker();
    ASSERT_NE(marker, nullptr);
    game::CarrierTelemetry* telemetry = marker->GetCarrierTelemetry();
    ASSERT_NE(telemetry, nullptr);
    for (const bool strategic : {true, false, true}) {
        game->strategic = strategic;
        marker->Update(1.0f, 1.0f, 1.0f, 1.0f, true);
        EXPECT_EQ(telemetry->GetVars().color1 >> 24, strategic ? 255u : 0u) << strategic;
        EXPECT_EQ(Shown(telemetry), strategic) << strategic;
        EXPECT_EQ(Shown(telemetry->GetRadarLine()), strategic) << strategic;
    }
}

TEST_F(MapMarkerGameTest, ACarrierUnitOfTheControlledSideShowsItsSlotsSymbolBesideAUnitRing)
{
    MapSide other;
    // Slots 1 to 9 of the controlled side's carrier units have the symbols
    // 11961 to 11969 in satellite slot 1 and a unit's ring; the carrier's
    // own slot, a barque's and another side's units have neither.
    const struct Case {
        const char* what;
        unsigned slot;
        bool controlled;
        int symbol;
    } cases[] = {
        {"a Roridu", 3, true, 11963},   {"the carrier mirror", 9, true, 11969}, {"slot 0", 0, true, -1},
        {"the barque", 10, true, -1},   {"another side's Roridu", 3, false, -1},
    };
    for (const Case& c : cases) {
        game::EntityBasic record(game::EntityBasic::KindRoridu, -1);
        record.SetSlot(c.slot);
        record.SetPlayer(c.controlled ? static_cast<game::UnitOwner*>(player) : &other);
        interactive_test::BenchInteractive unit;
        unit.SetOwner(&record);
        ASSERT_TRUE(unit.IsCarrierUnit()) << c.what;
        Exquisite* marker = Marker();
        ASSERT_NE(marker, nullptr);
        marker->SetShown(true);
        marker->SetOwner(&unit);
        game::UnitTelemetry* ring = marker->GetUnitTelemetry();
        ASSERT_NE(ring, nullptr) << c.what;
        EXPECT_EQ(ring->IsUnitRing(), c.symbol != -1) << c.what;
        ASSERT_EQ(marker->GetSatelliteSlots(), Exquisite::SatelliteSlots) << c.what;
        game::Colorizable* satellite = marker->GetSatellite(1);
        if (c.symbol == -1) {
            EXPECT_EQ(satellite, nullptr) << c.what;
        } else {
            ASSERT_NE(satellite, nullptr) << c.what;
            EXPECT_EQ(satellite->GetModelKey(), c.symbol) << c.what;
            EXPECT_TRUE(Shown(satellite)) << c.what << ": the marker is shown";
            // The side's first colour, red and blue exchanged.
            EXPECT_EQ(satellite->GetVars().color1, 0xFF40A020u) << c.what;
        }
        EXPECT_EQ(marker->GetBaseColour(), 0xFF20A040u) << c.what;
        marker->SetOwner(nullptr);
        unit.SetOwner(nullptr);
        if (unit.GetWorld())
            unit.GetWorld()->RemoveEntity(&unit);
    }
}

TEST_F(MapMarkerGameTest, AMarkerIsWithinTheControlledCarriersFirstRange)
{
    Exquisite* marker = Marker();
    ASSERT_NE(marker, nullptr);
    const struct Case {
        const char* what;
        qlr::Vector3 at;
        bool within;
    } cases[] = {
        {"at the carrier", {1000.0f, 1000.0f, 0.0f}, true},
        {"just inside", {1999.0f, 1000.0f, 0.0f}, true},
        {"on the range", {2000.0f, 1000.0f, 0.0f}, false},
        {"diagonally inside", {1707.0f, 1707.0f, 0.0f}, true},
        {"diagonally outside", {1708.0f, 1708.0f, 0.0f}, false},
        {"high above counts as on the map", {1500.0f, 1000.0f, 5000.0f}, true},
    };
    for (const Case& c : cases) {
        marker->SetPosition3D(c.at);
        EXPECT_EQ(marker->IsWithinCarrierRange(), c.within) << c.what;
    }
    game->controlled = nullptr;
    marker->SetPosition3D(qlr::Vector3(1000.0f, 1000.0f, 0.0f));
    EXPECT_FALSE(marker->IsWithinCarrierRange()) << "no controlled side";
}

TEST_F(MapMarkerGameTest, AMarkerBrightensWhereTheControlledCarriersSweepPassed)
{
    const std::uint32_t grey = 0xFF404040u;
    auto channels = [](const game::Colorizable* entity) {
        const std::uint32_t c = entity->GetVars().color1;
        return std::vector<std::uint32_t>{c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu, c >> 24};
    };
    Exquisite* marker = Marker();
    ASSERT_NE(marker, nullptr);
    marker->ApplyColour(grey, 1.0f);
    EXPECT_EQ(channels(marker), (std::vector<std::uint32_t>{0x40, 0x40, 0x40, 0xFF})) << "no sweep yet";

    Exquisite* carrierMarker = CarrierMarker();
    ASSERT_NE(carrierMarker, nullptr);
    ASSERT_NE(carrierMarker->GetCarrierTelemetry(), nullptr);
    ASSERT_EQ(carrierMarker->GetCarrierTelemetry()->GetRadarLine()->GetAngle(), 0.0f);
    // The sweep points along +x: right behind it the weight is 1, a
    // quarter turn round 0.25, half a turn round 0; outside the range it
    // is the 0.25 asked. The peak curve at 0.05 of 1 - w, smoothed, times 1.75,
    // lifts each channel by half of that: 0.15 for w = 0.25.
    const struct Case {
        const char* what;
        qlr::Vector3 at;
        std::uint32_t channel;
    } cases[] = {
        {"right behind the sweep", {1500.0f, 1000.0f, 0.0f}, 0x40},
        {"a quarter turn round", {1000.0f, 1500.0f, 0.0f}, 102},
        {"half a turn round", {500.0f, 1000.0f, 0.0f}, 0x40},
        {"outside the range", {3000.0f, 1000.0f, 0.0f}, 102},
    };
    for (const Case& c : cases) {
        marker->SetPosition3D(c.at);
        marker->ApplyColour(grey, 0.5f);
        EXPECT_EQ(channels(marker), (std::vector<std::uint32_t>{c.channel, c.channel, c.channel, 127})) << c.what;
    }
    // The carrier's own marker keeps its colour.
    const std::vector<std::uint32_t> own = channels(carrierMarker);
    carrierMarker->ApplyColour(grey, 1.0f);
    EXPECT_EQ(channels(carrierMarker), own);
}

TEST_F(MapMarkerGameTest, AMarkerCleanedUpLeavesTheGamesLists)
{
    Exquisite* marker = Marker();
    ASSERT_NE(marker, nullptr);
    const unsigned serial = identity::SerialOf(marker);
    marker->CleanUp();
    EXPECT_EQ(game->removed, std::vector<unsigned>{serial});
}

} // namespace
} // namespace marker_test
