// Reads arbitrary bytes as a save file: the container (header record and
// picture, as the save list and the picture worker read them), then the
// body's object blocks restored into a session of three players and three
// islands, as a load does after its leading values (its objectives read
// first, whole or not at all). A picture is never larger than the input, a
// refused header leaves its record as it was, refused objectives leave none
// behind, and the AI objects the blocks made, which no entity takes here,
// are all gone once the reader is done.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/save).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/IslandMemory.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/WaitAction.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Session/SaveGameAIBlocks.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Session/SaveObjectives.h"
#include "ZeveDed/Shell/SaveFileReader.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/Objective.h"
#include "ZeveDed/Strategy/ObjectiveList.h"
#include "ZeveDed/World/IslandModel.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializepool.h"
#include "support/save_session.h"
#include "support/template_rows.h"
#include "ZeveDed/Strategy/InteractiveRepairZone.h"
#include "ZeveDed/Strategy/CarrierRepairSystem.h"
#include "datalib/DataTemplateStore.h"
#include "fuzz_seeds.h"

using namespace qlr;

namespace {

using Session = SaveSession;

void Quiet(int, const char*, void*) {}

Session& TheSession()
{
    static Session* session = [] {
        SetLogSeamSink(&Quiet, nullptr, nullptr);
        return new Session();
    }();
    return *session;
}

// An AI object, and a group handler whose member is the object's handler
// with its plan (a wait queued); they stay until the save is closed, which
// reads the class names its blocks were written under.
struct AIBlocks {
    AIBlocks()
    {
        ai.m_hasHandler = true;
        ai.m_behaviour = "Guard";
        ai.SetPauseEnd(12.5f);
        ai.SetHealth(0.75f);
        ai.PlanAction(std::make_unique<WaitAction>(2500.0f), 1);
        // The group owns the member from here, and it goes with the group.
        ai.GetObjectHandler()->SetParent(group.get());
    }
    void Write(SerializeOutputAdapter& out)
    {
        out.BeginObject(SaveGameAIBlocks::TAG_OBJECT, "Object", ai.ObjectKey());
        ai.WriteRecord(out, {&ai});
        out.EndObject();
        out.BeginObject(SaveGameAIBlocks::TAG_HANDLER, MultiObjectHandler::kClassName, group->GetSaveKey());
        group->Write(out);
        out.EndObject();
    }
    game::EntityAI ai{nullptr, nullptr};
    std::unique_ptr<MultiObjectHandler> group = std::make_unique<MultiObjectHandler>();
};

std::vector<uint8_t> WriteSave(Session& session, const std::vector<uint8_t>& picture, bool body,
                               const ObjectiveList* objectives = nullptr, bool ai = false,
                               const game::RepairSystem* repairs = nullptr)
{
    AIBlocks blocks;
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
    SDateTime time;
    time.year = 2026;
    time.month = 3;
    time.day = 4;
    SaveInfo("North - dawn", time, SAVE_USER, SAVE_RECORD_VERSION, "strategy_save_user_3", true).Write(out);
    out.WriteUInt32(static_cast<uint>(picture.size()));
    if (!picture.empty())
        out.WriteData(picture.data(), static_cast<uint>(picture.size()));
    if (body) {
        out.WriteString("1.5.0026");
        out.WriteString("full");
        out.WriteUInt32(0);
        out.BeginObject(SaveGameReader::TAG_GAME, nullptr, &session.game);
        session.game.Serialize(out);
        out.EndObject();
        if (objectives)
            SaveObjectives::Write(out, *objectives);
        if (ai)
            blocks.Write(out);
        // A carrier's repair system, as its record writes it.
        if (repairs) {
            out.BeginObject(SaveGameReader::TAG_REPAIR_SYSTEM, repairs->GetSaveClassName(), repairs);
            repairs->Write(out);
            out.EndObject();
        }
    }
    out.Close();
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

void WriteSeeds()
{
    if (!std::getenv("QLR_WRITE_SEEDS"))
        return;
    Session session;
    session.north.LinkTo(&session.south);
    session.game.SetControlledPlayer(1);
    session.game.SetSelectedIsland(&session.west);
    session.game.GetIslandMemory().SaveInt(1, 42);
    session.game.GetIslandMemory().SaveFloat(2, 0.5f);
    // The message log: a message with arguments and a hint.
    session.game.AddLogEntry("#msg_captured %s %s", {"North", "West"}, 1);
    session.game.AddLogEntry("#hint_dock", {}, 8);
    ObjectiveList objectives;
    Objective* root = objectives.Create(nullptr, "Archipelago", "#obj_root", 1, false, 10, nullptr);
    Objective* north = objectives.Create(root, "North", "#obj_north", 2, true, 11, nullptr);
    north->SetDescription("#obj_north_n", "3", "ships", "", "");
    objectives.Create(root, "West", "#obj_west", 0, false, 12, nullptr)->AddSubObjective(north);
    // A carrier's repair system with a damaged zone.
    std::vector<uint8_t> repaired;
    {
        std::vector<uint8_t> cache;
        const Columns zone = {{"Influence", 1.0f}, {"PHealth", 100.0f}, {"PRepairTime", 2.0f}, {"PRPrice", 5.0f}};
        WriteTemplateRows({{"RepairZone", {{1, zone}, {9, zone}}}}, "fuzz-save-repairs", cache);
        DataTemplateStore rows("", cache.data(), cache.size(), "fuzz-save-repairs");
        CarrierRepairSystem repairs;
        repairs.EnableRepairs(true);
        repairs.GetOrCreateZone(rows.GetRepairZoneList()->Get(9));
        if (InteractiveRepairZone* damaged = repairs.GetOrCreateZone(rows.GetRepairZoneList()->Get(1)))
            damaged->SetHealth(0.5f, false);
        repaired = WriteSave(session, {}, true, nullptr, false, &repairs);
    }
    const std::vector<std::vector<uint8_t>> inputs = {
        WriteSave(session, {}, false),
        WriteSave(session, {'D', 'D', 'S', ' ', 1, 2, 3, 4}, false),
        WriteSave(session, {'D', 'D', 'S', ' '}, true),
        WriteSave(session, {}, true, &objectives),
        WriteSave(session, {}, true, nullptr, true),
        repaired,
    };
    fuzz_seeds::WriteSeeds(inputs);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Session& session = TheSession();
    static const bool seeded = (WriteSeeds(), true);
    (void)seeded;

    MemoryBuffer file(static_cast<uint>(size ? size : 1));
    if (size)
        file.Write(data, static_cast<uint>(size));
    {
        SaveFileReader reader(file);
        SaveInfo header;
        const SaveInfo before = header;
        if (!reader.ReadHeader(header)) {
            if (header.title != before.title || header.fileName != before.fileName || header.type != before.type ||
                header.version != before.version || header.time != before.time)
                __builtin_trap();
        } else if (std::unique_ptr<MemoryBuffer> picture = reader.ReadScreenshot(1u << 20)) {
            if (picture->GetSize() > size || picture->GetLength() > size + 1)
                __builtin_trap();
        }
    }

    // The body's objects into the session, as a load restores them.
    file.Seek(0);
    CMemoryInputStream stream(&file);
    std::unique_ptr<StaticBuffer> pool(CreateStaticBuffer(SerializeStringPoolSize(file.GetData(), file.GetSize()), 0));
    SaveGameReader reader(session.game, &stream, pool.get());
    if (!reader.IsValid())
        return 0;
    SaveInfo header;
    if (!header.Read(reader))
        return 0;
    const uint picture = reader.ReadUInt32();
    reader.Seek(static_cast<int>(picture > size ? size : picture));
    // The objectives first, as a load reads them; their blocks then hand
    // out the objectives read.
    SaveObjectives objectives;
    const bool objectivesRead = objectives.Read(file, pool.get(), nullptr);
    if (!objectivesRead && objectives.Count() != 0)
        __builtin_trap();
    reader.SetObjectives(&objectives);
    reader.CreateAllObjects();
    reader.RestoreAllObjects();
    reader.FinishAIObjects();
    if (!game::EntityAI::All().empty())
        __builtin_trap();
    // Whatever was read, the controlled player and the selected island are
    // the session's own.
    VHPlayer* controlled = session.game.GetControlledPlayer();
    bool found = controlled == nullptr;
    for (unsigned i = 0; i < session.game.GetPlayerCount(); ++i)
        found = found || session.game.GetPlayer(i) == controlled;
    IslandModel* selected = session.game.GetSelectedIsland();
    if (!found || (selected && selected != &session.north && selected != &session.south && selected != &session.west))
        __builtin_trap();
    return 0;
}
