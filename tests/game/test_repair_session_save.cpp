// A carrier's repair system in the session's save: its record is an object
// block of its own, which the session's reader makes a repair system of and
// restores, so a loaded carrier keeps its damaged zones and their repairs
// where the save left them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/InteractiveRepairZone.h"
#include "ZeveDed/Strategy/CarrierRepairSystem.h"
#include "ZeveDed/Strategy/RepairSystem.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "support/save_session.h"
#include "support/template_rows.h"

namespace repair_session_save {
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

// A save's body holding the repair system's object block as a carrier
// record writes it.
std::vector<unsigned char> WriteRepairBlock(const ::RepairSystem& repairs)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
    const game::RepairSystem& face = repairs;
    out.BeginObject(SaveGameReader::TAG_REPAIR_SYSTEM, face.GetSaveClassName(), &face);
    face.Write(out);
    out.EndObject();
    EXPECT_TRUE(out.Close());
    return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// The session's reader, handing over each repair system it restored while
// it still keeps it: the carrier record that would name it is not here, so
// the reader deletes it when it goes.
struct Reader : SaveGameReader {
    using SaveGameReader::SaveGameReader;
    void RestoreObject(void* object, qlr::uint type, const char* className) override
    {
        SaveGameReader::RestoreObject(object, type, className);
        if (type == TAG_REPAIR_SYSTEM && object && restored)
            restored(dynamic_cast<::RepairSystem&>(*static_cast<game::RepairSystem*>(object)));
    }
    std::function<void(::RepairSystem&)> restored;
};

bool ReadBody(CGame& game, const std::vector<unsigned char>& bytes, const std::function<void(::RepairSystem&)>& check)
{
    qlr::MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    Reader reader(game, &stream, pool.get());
    reader.restored = check;
    return reader.IsValid() && reader.CreateAllObjects() && reader.RestoreAllObjects() && !reader.HasReadError();
}

TEST(RepairSessionSave, ADamagedZoneComesBackDamagedAndWaitingForRepair)
{
    const auto rows = RepairRows();
    CarrierRepairSystem repairs;
    InteractiveRepairZone* engines = repairs.GetOrCreateZone(rows->GetRepairZoneList()->Get(Engines));
    InteractiveRepairZone* hangar = repairs.GetOrCreateZone(rows->GetRepairZoneList()->Get(Hangar));
    ASSERT_NE(engines, nullptr);
    ASSERT_NE(hangar, nullptr);
    repairs.EnableRepairs(true);
    engines->SetHealth(0.4f, false);
    repairs.SetZonePriority(engines, 2);
    ASSERT_EQ(repairs.GetActiveCount(), 1);
    const std::vector<unsigned char> bytes = WriteRepairBlock(repairs);

    SaveSession loaded;
    int seen = 0;
    ASSERT_TRUE(ReadBody(loaded.game, bytes, [&](::RepairSystem& restored) {
        ++seen;
        EXPECT_TRUE(restored.IsRepairEnabled());
        ASSERT_EQ(restored.GetZoneCount(), 2);
        InteractiveRepairZone* zone = restored.FindZone(Engines);
        ASSERT_NE(zone, nullptr);
        EXPECT_FLOAT_EQ(zone->GetHealth(), 0.4f) << "the zone is not whole after the load";
        EXPECT_EQ(zone->GetPriority(), 2);
        EXPECT_FLOAT_EQ(restored.FindZone(Hangar)->GetHealth(), 1.0f);
        ASSERT_EQ(restored.GetActiveCount(), 1);
        EXPECT_EQ(restored.GetActive(0), zone);
        EXPECT_EQ(WriteRepairBlock(restored), bytes) << "saved again, the same bytes";
    }));
    EXPECT_EQ(seen, 1) << "the reader makes the system of its block";
}

// A block cut short fails the load.
TEST(RepairSessionSave, ARepairBlockCutShortFailsTheLoad)
{
    const auto rows = RepairRows();
    CarrierRepairSystem repairs;
    repairs.GetOrCreateZone(rows->GetRepairZoneList()->Get(Engines))->SetHealth(0.5f, false);
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
    const game::RepairSystem& face = repairs;
    out.BeginObject(SaveGameReader::TAG_REPAIR_SYSTEM, face.GetSaveClassName(), &face);
    out.WriteReference(qlr::MakeTypeCode('I', 'N', 'S', 'T'), nullptr);
    out.WriteBool(true);
    out.EndObject();
    ASSERT_TRUE(out.Close());
    const std::vector<unsigned char> bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());

    SaveSession loaded;
    EXPECT_FALSE(ReadBody(loaded.game, bytes, nullptr));
}

} // namespace
} // namespace repair_session_save
