// A carrier's repair system in the session's save: its record is an object
// block of its own that the carrier record names; the session's reader
// makes the system of it, so a loaded carrier keeps its damaged zones and
// their repairs where the save left them.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Strategy/InteractiveRepairZone.h"
#include "ZeveDed/Strategy/RepairSystem.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "support/save_session.h"
#include "support/template_rows.h"

namespace {

constexpr int Engines = 1, Hangar = 2;

std::unique_ptr<DataTemplateStore> RepairRows()
{
    const Columns zone = {{"Influence", 0.5f},  {"PHealth", 100.0f},    {"EHealth", 100.0f},
                          {"PRPrice", 10.0f},   {"ERPrice", 10.0f},     {"PRepairTime", 4.0f},
                          {"ERepairTime", 4.0f}, {"PIdleTime", 2.0f},   {"EIdleTime", 2.0f}};
    const std::map<std::string, Rows> tables = {{"RepairZone", {{Engines, zone}, {Hangar, zone}}}};
    std::vector<std::uint8_t> cache;
    EXPECT_TRUE(WriteTemplateRows(tables, "repair-save", cache));
    return std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "repair-save");
}

std::vector<unsigned char> WriteGame(CGame& game)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
    out.BeginObject(SaveGameReader::TAG_GAME, nullptr, &game);
    game.Serialize(out);
    out.EndObject();
    EXPECT_TRUE(out.Close());
    return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

bool ReadGame(CGame& game, const std::vector<unsigned char>& bytes)
{
    qlr::MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    SaveGameReader reader(game, &stream, pool.get());
    return reader.IsValid() && reader.CreateAllObjects() && reader.RestoreAllObjects() && !reader.HasReadError();
}

game::CarrierBasic* CarrierOf(SaveSession& session)
{
    VHPlayer* me = session.game.GetPlayer(1);
    if (me->GetAssemblyCount() == 0)
        me->BuildAssemblies({{1, 3211}});
    return dynamic_cast<game::CarrierBasic*>(me->GetCarrierBasic());
}

::RepairSystem* RepairsOf(game::CarrierBasic* carrier)
{
    return carrier ? dynamic_cast<::RepairSystem*>(carrier->GetRepairSystem()) : nullptr;
}

TEST(RepairSessionSave, ADamagedZoneComesBackDamagedAndWaitingForRepair)
{
    const auto rows = RepairRows();
    SaveSession saved;
    game::CarrierBasic* carrier = CarrierOf(saved);
    ASSERT_NE(carrier, nullptr);
    carrier->CreateRepairSystem();
    ::RepairSystem* repairs = RepairsOf(carrier);
    ASSERT_NE(repairs, nullptr);
    InteractiveRepairZone* engines = repairs->GetOrCreateZone(rows->GetRepairZoneList()->Get(Engines));
    InteractiveRepairZone* hangar = repairs->GetOrCreateZone(rows->GetRepairZoneList()->Get(Hangar));
    ASSERT_NE(engines, nullptr);
    ASSERT_NE(hangar, nullptr);
    repairs->EnableRepairs(true);
    engines->SetHealth(0.4f, false);
    repairs->SetZonePriority(engines, 2);
    ASSERT_EQ(repairs->GetActiveCount(), 1);
    const std::vector<unsigned char> bytes = WriteGame(saved.game);

    SaveSession loaded;
    game::CarrierBasic* back = CarrierOf(loaded);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(ReadGame(loaded.game, bytes));
    ::RepairSystem* restored = RepairsOf(back);
    ASSERT_NE(restored, nullptr) << "the reader makes the system of its block and the record takes it";
    EXPECT_TRUE(restored->IsRepairEnabled());
    ASSERT_EQ(restored->GetZoneCount(), 2);
    InteractiveRepairZone* zone = restored->FindZone(Engines);
    ASSERT_NE(zone, nullptr);
    EXPECT_FLOAT_EQ(zone->GetHealth(), 0.4f) << "the zone is not whole after the load";
    EXPECT_FLOAT_EQ(restored->FindZone(Hangar)->GetHealth(), 1.0f);
    ASSERT_EQ(restored->GetActiveCount(), 1);
    EXPECT_EQ(restored->GetActive(0), zone);
    EXPECT_EQ(WriteGame(loaded.game), bytes) << "saved again, the same bytes";
}

} // namespace
