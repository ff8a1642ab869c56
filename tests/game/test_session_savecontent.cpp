// What a save keeps of the scripts: which variables the game's classifier
// keeps and under which tag, the island script's globals written and read
// back by name (a global of a class takes back only a script instance of
// it, never a record made under its tag), and custom game objects made again from their blocks (only
// of classes that derive from the custom object class), attached once and
// told that they were restored; experts, AI objects and their handlers made
// only of the classes of their tags, and an AI object's record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AILib/Expert.h"
#include "ZeveDed/Bridge/CustomGameObject.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "AILib/ObjectRef.h"
#include "ZeveDed/Session/SaveGameAIBlocks.h"
#include "ZeveDed/Session/SaveGame.h"
#include "ZeveDed/Shell/CustomSerializable.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "bridge_fixture.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "support/identity.h"
#include "support/instance_identity.h"

using namespace bridge_test;

namespace {

const char* const kScript = "int restored;\n"
                            "class RouteInst\n{\n    int step;\n}\n"
                            "class ObjectHandlerBase\n{\n    int handled;\n}\n"
                            "class SquadHandler extends ObjectHandlerBase\n{\n    int squad;\n}\n"
                            "class Other\n{\n    int value;\n}\n"
                            "class Crate extends CustomGameObject\n{\n    int weight;\n    Objective goal;\n"
                            "    GameProduction production;\n    void OnRestoreByLoad()\n    {\n"
                            "        restored = restored + weight;\n    }\n}\n"
                            "int count;\nfloat ratio;\nstring label;\n"
                            "GameProduction production;\nObjective goal;\nVHPlayer player;\nIslandModel island;\n"
                            "RouteInst route;\nSquadHandler squad;\nCrate crate;\nStaticLight light;\n"
                            "func_terrain terrain;\nOther other;\n"
                            "class CustomSerializable\n{\n}\nclass Note extends CustomSerializable\n{\n    int page;\n}\nNote note;\n"
                            "int owner;\nvoid Attach(Crate c, int kind)\n{\n    c.SetOwner(kind);\n}\n"
                            "class ScriptedExpert\n{\n    int level;\n}\nclass FieldExpert extends ScriptedExpert\n{\n}\n"
                            "ScriptedExpert expert;\nvoid MakeExpert(int level)\n{\n    expert = new FieldExpert;\n"
                            "    expert.level = level;\n}\n";

// A buffer read back as a load reads it: the save's reader over it, its
// objects made and (unless the test restores them itself) restored.
struct SaveReadBack {
    SaveReadBack(CGame& game, qlr::MemoryBuffer* buffer)
        : stream(buffer), pool(qlr::CreateStaticBuffer(1 << 16, 0)), reader(game, &stream, pool.get())
    {
    }
    qlr::CMemoryInputStream stream;
    std::unique_ptr<qlr::StaticBuffer> pool;
    SaveGameReader reader;
};

class SaveContent : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        Framework::DeclareGameModuleClasses(context);
        ASSERT_TRUE(LoadAndBind(kScript)) << LogText();
        SetGame(&game);
        framework.m_gameModule = context;
        context->SetSerializeHandler(&SaveGame::Get());
    }
    void TearDown() override
    {
        context->SetSerializeHandler(nullptr);
        BridgeTest::TearDown();
    }
    std::unique_ptr<qlr::MemoryBuffer> Write(const std::function<void(qlr::SerializeOutputAdapter&)>& body)
    {
        auto buffer = std::make_unique<qlr::MemoryBuffer>();
        qlr::CMemoryOutputStream stream(buffer.get());
        qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
        body(out);
        EXPECT_TRUE(out.Close());
        buffer->Seek(0);
        return buffer;
    }
    // Null (with a failure noted) when the reader is not valid or a step
    // fails.
    std::unique_ptr<SaveReadBack> ReadBackFrom(qlr::MemoryBuffer* buffer, bool restore = true)
    {
        auto back = std::make_unique<SaveReadBack>(game, buffer);
        SaveGameReader& reader = back->reader;
        const bool read = reader.IsValid() && reader.CreateAllObjects() && (!restore || reader.RestoreAllObjects());
        EXPECT_TRUE(read);
        return read ? std::move(back) : nullptr;
    }
    CustomGameObject* NewCrate(int weight)
    {
        auto* crate = dynamic_cast<CustomGameObject*>(context->New("Crate", true, nullptr));
        if (crate)
            crate->GetIVariable("weight")->SetInt(weight);
        return crate;
    }

    StateGame game;
    Framework framework{nullptr};
};

TEST_F(SaveContent, TheClassifierKeepsPlainValuesAndTheObjectsTheGameRestores)
{
    const qlr::uint none = 0;
    struct Case {
        const char* global;
        bool saved;
        qlr::uint tag;
    } const cases[] = {
        {"count", true, none},
        {"ratio", true, none},
        {"label", true, none},
        {"production", false, none},
        {"goal", true, SaveGameReader::TAG_OBJECTIVE},
        {"player", true, SaveGameReader::TAG_PLAYER},
        {"island", true, SaveGameReader::TAG_ISLAND},
        {"route", false, none},
        {"squad", true, SaveGameReader::TAG_AI_HANDLER},
        {"crate", true, SaveGameReader::TAG_CUSTOM},
        {"note", true, SaveGameReader::TAG_SERIALIZABLE},
        {"expert", true, SaveGameReader::TAG_EXPERT},
        {"light", true, SaveGameReader::TAG_ENTITY},
        {"terrain", false, none},
        {"other", false, none},
    };
    for (const Case& c : cases) {
        const qlr::Variable* variable = context->GetVariable(c.global);
        ASSERT_NE(variable, nullptr) << c.global;
        qlr::uint tag = 0xDEAD;
        EXPECT_EQ(SaveGame::ClassifyReference(variable, tag), c.saved) << c.global;
        if (c.saved) {
            EXPECT_EQ(tag, c.tag) << c.global;
        }
    }
}

TEST_F(SaveContent, GlobalsReadBackByNameAndUnknownNamesArePassedOver)
{
    context->GetVariable("count")->value.SetInt(41);
    context->GetVariable("ratio")->value.SetFloat(0.5f);
    const std::unique_ptr<qlr::MemoryBuffer> written =
        Write([this](qlr::SerializeOutputAdapter& out) { SaveGame::WriteGlobals(out, context); });

    // A global the scripts no longer declare is written ahead of one they do.
    qlr::Variable vanished = *context->GetVariable("count");
    vanished.name = "vanished";
    const std::unique_ptr<qlr::MemoryBuffer> renamed = Write([&](qlr::SerializeOutputAdapter& out) {
        out.WriteUInt16(2);
        context->SerializeVariable(out, &vanished, &vanished.value, 0);
        const qlr::Variable* count = context->GetVariable("count");
        context->SerializeVariable(out, count, &count->value, 0);
    });

    for (qlr::MemoryBuffer* buffer : {written.get(), renamed.get()}) {
        context->GetVariable("count")->value.SetInt(0);
        context->GetVariable("ratio")->value.SetFloat(0.0f);
        const std::unique_ptr<SaveReadBack> back = ReadBackFrom(buffer, false);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(SaveGame::ReadGlobals(back->reader, context));
        EXPECT_EQ(context->GetVariable("count")->value.GetInt(), 41);
        if (buffer == written.get()) {
            EXPECT_FLOAT_EQ(context->GetVariable("ratio")->value.GetFloat(), 0.5f);
        }
    }
}

// A global declared of a class the game restores takes back only a script
// instance of that class stored under the tag of that class: a file whose
// objective names a player's block leaves it null, the objective's own
// block gives the objective, and the player's block the player. Blocks
// that make plain records under a class's tag (a handler's record, the
// block that names a world entity by its ID) give a global nothing: it
// stays null, one line says so, and the file reads on.
TEST_F(SaveContent, AGlobalTakesBackOnlyAnInstanceStoredUnderItsClassTag)
{
    VHPlayer* player = game.AddPlayer("Admiral", 0u, 0u, 0u);
    ASSERT_NE(player, nullptr);
    qlr::Instance* objective = context->New("Objective", true, nullptr);
    ASSERT_NE(objective, nullptr);
    const int handlerKey = 0;
    const int entityKey = 0;
    // Which instance a global names: a side by its owner serial, any other
    // by the serial its context gave it.
    const auto serialOf = [](const void* held) {
        const auto* instance = static_cast<const qlr::Instance*>(held);
        if (const auto* side = dynamic_cast<const VHPlayer*>(instance))
            return identity::SerialOf(side);
        return identity::InstanceSerialOf(instance);
    };
    ASSERT_NE(identity::InstanceSerialOf(objective), 0u);
    struct Case {
        const char* what;
        const char* global;
        const void* held;
        bool kept;
    } const cases[] = {
        {"objective names the objective", "goal", objective, true},
        {"objective names a player", "goal", static_cast<qlr::Instance*>(player), false},
        {"player names the player", "player", static_cast<qlr::Instance*>(player), true},
        {"handler names a handler's record", "squad", &handlerKey, false},
        {"entity names a world entity's record", "light", &entityKey, false},
    };
    for (const Case& c : cases) {
        qlr::Variable* global = context->GetVariable(c.global);
        ASSERT_NE(global, nullptr) << c.what;
        // Only a damaged file pairs a global with another tag's object or
        // a record: the global holds it by hand while the save is written.
        global->value.SetPtr(const_cast<void*>(c.held));
        const std::unique_ptr<qlr::MemoryBuffer> buffer = Write([&](qlr::SerializeOutputAdapter& out) {
            SaveGame::WriteGlobals(out, context);
            out.BeginObject(SaveGameReader::TAG_OBJECTIVE, nullptr, objective);
            out.EndObject();
            out.BeginObject(SaveGameReader::TAG_PLAYER, "Admiral", static_cast<qlr::Instance*>(player));
            out.EndObject();
            out.BeginObject(SaveGameReader::TAG_AI_HANDLER, "SquadHandler", &handlerKey);
            out.EndObject();
            out.BeginObject(SaveGameReader::TAG_ENTITY, nullptr, &entityKey);
            out.EndObject();
        });
        global->value.SetPtr(nullptr);

        const std::unique_ptr<SaveReadBack> back = ReadBackFrom(buffer.get(), false);
        ASSERT_NE(back, nullptr) << c.what;
        SaveGameReader& reader = back->reader;
        // The objective block hands out the objective, as the objectives
        // read ahead of the load do.
        for (qlr::uint i = 0; i < reader.GetTOC().Count(); ++i)
            if (reader.GetTOC()[i].type == SaveGameReader::TAG_OBJECTIVE)
                reader.SetObjectPointer(static_cast<int>(i), objective);
        log.lines.clear();
        EXPECT_TRUE(SaveGame::ReadGlobals(reader, context)) << c.what;
        EXPECT_FALSE(reader.HasReadError()) << c.what;
        if (c.kept) {
            ASSERT_NE(global->value.GetPtr(), nullptr) << c.what;
            EXPECT_EQ(serialOf(global->value.GetPtr()), serialOf(c.held)) << c.what;
        } else {
            EXPECT_EQ(global->value.GetPtr(), nullptr) << c.what;
        }
        const std::string refusal = std::string("Script variable '") + c.global + "'";
        size_t refusals = 0;
        for (const std::string& line : Logged(0))
            refusals += line.find(refusal) == 0 ? 1 : 0;
        EXPECT_EQ(refusals, c.kept ? 0u : 1u) << c.what << "\n" << LogText();
        global->value.SetPtr(nullptr);
    }
    objective->Delete();
}

TEST_F(SaveContent, CustomObjectsComeBackOnceAndOnlyOfTheirOwnClasses)
{
    CustomGameObject* crate = NewCrate(9);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(context->CallFunction("Attach", static_cast<qlr::Instance*>(crate), 1), nullptr);
    ASSERT_EQ(game.worldObjects.Count(), 1u);
    qlr::Instance* other = context->New("Other", true, nullptr);
    ASSERT_NE(other, nullptr);
    const std::unique_ptr<qlr::MemoryBuffer> saved = Write([&](qlr::SerializeOutputAdapter& out) {
        out.BeginObject(SaveGameReader::TAG_CUSTOM, "Crate", crate);
        crate->Serialize(out);
        out.EndObject();
    });
    // Blocks a damaged file could hold: a class outside the custom objects,
    // and a custom object's class under another tag.
    const std::unique_ptr<qlr::MemoryBuffer> foreign = Write([&](qlr::SerializeOutputAdapter& out) {
        out.BeginObject(SaveGameReader::TAG_CUSTOM, "Other", other);
        other->Serialize(out);
        out.EndObject();
        out.BeginObject(SaveGameReader::TAG_ENTITY, "Crate", crate);
        crate->Serialize(out);
        out.EndObject();
    });
    crate->Delete();
    other->Delete();
    ASSERT_EQ(game.worldObjects.Count(), 0u);

    for (qlr::MemoryBuffer* buffer : {saved.get(), foreign.get()}) {
        const std::unique_ptr<SaveReadBack> back = ReadBackFrom(buffer);
        ASSERT_NE(back, nullptr);
        const SaveGameReader& reader = back->reader;
        // The foreign blocks make nothing; that is no damage of the file.
        EXPECT_FALSE(reader.HasReadError());
        if (buffer == foreign.get()) {
            EXPECT_EQ(reader.GetObject(0), nullptr);
            EXPECT_EQ(reader.GetObject(1), nullptr);
        }
    }
    EXPECT_FALSE(qlr::SerializeFactory::IsRegistered("Crate"));
    EXPECT_FALSE(qlr::SerializeFactory::IsRegistered("Other"));
    // The crate is back once, attached to the world again and told so.
    ASSERT_EQ(game.worldObjects.Count(), 1u);
    auto* loaded = dynamic_cast<CustomGameObject*>(game.worldObjects.Objects()[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetIVariable("weight")->GetInt(), 9);
    EXPECT_EQ(loaded->GetOwner(), 1);
    EXPECT_EQ(IntOf("restored"), 9);
    loaded->Delete();
}

TEST_F(SaveContent, CustomSerializableObjectsAreKnownWhileAliveAndComeBack)
{
    qlr::Instance* note = context->New("Note", true, nullptr);
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(CustomSerializable::GetLive().size(), 1u);
    ASSERT_NE(identity::InstanceSerialOf(note), 0u);
    ASSERT_EQ(identity::InstanceSerialOf(CustomSerializable::GetLive()[0]), identity::InstanceSerialOf(note));
    note->GetIVariable("page")->SetInt(7);
    const std::unique_ptr<qlr::MemoryBuffer> buffer = Write([&](qlr::SerializeOutputAdapter& out) {
        out.BeginObject(SaveGameReader::TAG_SERIALIZABLE, "Note", note);
        note->Serialize(out);
        out.EndObject();
    });
    note->Delete();
    ASSERT_TRUE(CustomSerializable::GetLive().empty());

    const std::unique_ptr<SaveReadBack> back = ReadBackFrom(buffer.get());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->reader.HasReadError());
    ASSERT_EQ(CustomSerializable::GetLive().size(), 1u);
    CustomSerializable* loaded = CustomSerializable::GetLive()[0];
    EXPECT_EQ(loaded->GetIVariable("page")->GetInt(), 7);
    loaded->Delete();
}

// A block of a class the game's scripts no longer have is refused alone,
// said once by its name: the blocks after it are made and read whole.
TEST_F(SaveContent, ABlockOfARefusedClassIsSkippedAloneWithItsMessage)
{
    CustomGameObject* crate = NewCrate(9);
    ASSERT_NE(crate, nullptr);
    qlr::Instance* note = context->New("Note", true, nullptr);
    ASSERT_NE(note, nullptr);
    note->GetIVariable("page")->SetInt(7);
    const std::unique_ptr<qlr::MemoryBuffer> buffer = Write([&](qlr::SerializeOutputAdapter& out) {
        out.BeginObject(SaveGameReader::TAG_CUSTOM, "Gone", crate);
        crate->Serialize(out);
        out.EndObject();
        out.BeginObject(SaveGameReader::TAG_SERIALIZABLE, "Note", note);
        note->Serialize(out);
        out.EndObject();
    });
    crate->Delete();
    note->Delete();
    log.lines.clear();

    const std::unique_ptr<SaveReadBack> back = ReadBackFrom(buffer.get());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->reader.HasReadError());
    EXPECT_EQ(back->reader.GetObject(0), nullptr) << "the refused block makes nothing";
    EXPECT_TRUE(game.worldObjects.Count() == 0u);
    ASSERT_EQ(CustomSerializable::GetLive().size(), 1u);
    CustomSerializable* loaded = CustomSerializable::GetLive()[0];
    EXPECT_EQ(loaded->GetIVariable("page")->GetInt(), 7) << "the block after it reads whole";
    size_t said = 0;
    for (const std::string& line : Logged(4))
        said += line.find("Unregistered class 'Gone'") != std::string::npos;
    EXPECT_EQ(said, 1u) << LogText();
    loaded->Delete();
}

// Blocks of experts, AI objects and handlers make objects only of the
// classes of their tags: experts of the classes that derive from
// "ScriptedExpert", AI objects of "Object", handlers of the three native
// handler classes.
TEST_F(SaveContent, ExpertAIObjectAndHandlerBlocksMakeOnlyTheClassesOfTheirTags)
{
    struct Case {
        qlr::uint tag;
        const char* className;
        bool made;
    } const cases[] = {
        {SaveGameReader::TAG_EXPERT, "FieldExpert", true},
        {SaveGameReader::TAG_EXPERT, "ScriptedExpert", true},
        {SaveGameReader::TAG_EXPERT, "Other", false},
        {SaveGameReader::TAG_EXPERT, "Note", false},
        {SaveGameReader::TAG_AI_OBJECT, "Object", true},
        {SaveGameReader::TAG_AI_OBJECT, "ObjectHandlerBase", false},
        {SaveGameReader::TAG_AI_OBJECT, "FieldExpert", false},
        {SaveGameReader::TAG_AI_HANDLER, "SingleObjectHandler", true},
        {SaveGameReader::TAG_AI_HANDLER, "MultiObjectHandler", true},
        {SaveGameReader::TAG_AI_HANDLER, "SquadHandler", true},
        {SaveGameReader::TAG_AI_HANDLER, "ObjectHandlerBase", false},
        {SaveGameReader::TAG_AI_HANDLER, "Object", false},
    };
    const std::unique_ptr<qlr::MemoryBuffer> buffer = Write([&](qlr::SerializeOutputAdapter& out) {
        for (const Case& c : cases) {
            out.BeginObject(c.tag, c.className, &c);
            out.WriteUInt32(0);
            out.EndObject();
        }
    });
    const size_t objectsBefore = game::EntityAI::All().size();
    {
        const std::unique_ptr<SaveReadBack> back = ReadBackFrom(buffer.get(), false);
        ASSERT_NE(back, nullptr);
        for (size_t i = 0; i < std::size(cases); ++i) {
            void* object = back->reader.GetObject(static_cast<int>(i));
            EXPECT_EQ(object != nullptr, cases[i].made) << cases[i].className;
            if (object && cases[i].tag == SaveGameReader::TAG_AI_OBJECT) {
                EXPECT_NE(game::EntityAI::FindByObject(back->reader.ResolveAIObject(object)), nullptr);
            }
            if (object && cases[i].tag == SaveGameReader::TAG_EXPERT) {
                auto* expert = static_cast<qlr::Instance*>(object);
                EXPECT_STREQ(expert->GetClass()->GetName(), cases[i].className);
                expert->Delete();
            }
        }
        EXPECT_EQ(game::EntityAI::All().size(), objectsBefore + 1);
    }
    // The object no entity took went with the reader.
    EXPECT_EQ(game::EntityAI::All().size(), objectsBefore);
    EXPECT_FALSE(qlr::SerializeFactory::IsRegistered("FieldExpert"));
    EXPECT_FALSE(qlr::SerializeFactory::IsRegistered("SquadHandler"));
}

// The expert a global holds is written once, as the block of its own class
// that the global's reference names, and comes back from it.
TEST_F(SaveContent, AnExpertAGlobalHoldsComesBackFromItsBlock)
{
    ASSERT_NE(context->CallFunction("MakeExpert", 5), nullptr);
    auto* expert = static_cast<qlr::Instance*>(context->GetVariable("expert")->value.GetPtr());
    ASSERT_NE(expert, nullptr);
    const std::unique_ptr<qlr::MemoryBuffer> buffer = Write([&](qlr::SerializeOutputAdapter& out) {
        SaveGame::WriteGlobals(out, context);
        SaveGame::WriteGlobalExperts(out, context);
        ASSERT_EQ(out.GetTOC().Count(), 1u) << "the expert once, under the global's reference";
        EXPECT_EQ(out.GetTOC()[0].type, SaveGameReader::TAG_EXPERT);
        EXPECT_EQ(out.GetTOC()[0].stored, 1);
    });
    expert->GetIVariable("level")->SetInt(0);

    const std::unique_ptr<SaveReadBack> back = ReadBackFrom(buffer.get());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->reader.HasReadError());
    auto* loaded = static_cast<qlr::Instance*>(back->reader.GetObject(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetClass()->GetName(), "FieldExpert");
    EXPECT_EQ(loaded->GetIVariable("level")->GetInt(), 5);
    loaded->Delete();
}

// An expert of the scripts is an Expert: its block holds the script
// instance's own record, then the four values of its last solution in
// record order, and the solution comes back with the block.
TEST_F(SaveContent, AnExpertsBlockHoldsItsScriptRecordThenItsLastSolution)
{
    ASSERT_NE(context->CallFunction("MakeExpert", 5), nullptr);
    auto* instance = static_cast<qlr::Instance*>(context->GetVariable("expert")->value.GetPtr());
    auto* expert = dynamic_cast<Expert*>(instance);
    ASSERT_NE(expert, nullptr) << "the class derived from ScriptedExpert carries the native part";
    EXPECT_FALSE(expert->GetLastSolution().IsSet()) << "none at creation";
    ExpertSolution ran;
    ran.first = 2;
    ran.second = -3;
    ran.third = 4;
    ran.priority = 70000;
    expert->RunSolution(ran);
    const std::unique_ptr<qlr::MemoryBuffer> saved =
        Write([&](qlr::SerializeOutputAdapter& out) { SaveGame::WriteGlobalExperts(out, context); });
    // The same block written by hand: the script's record, then the values.
    const std::unique_ptr<qlr::MemoryBuffer> expected = Write([&](qlr::SerializeOutputAdapter& out) {
        out.BeginObject(SaveGameReader::TAG_EXPERT, "FieldExpert", instance);
        instance->qlr::Instance::Serialize(out);
        for (const std::int32_t value : {2, -3, 4, 70000})
            out.WriteInt32(value);
        out.EndObject();
    });
    ASSERT_EQ(saved->GetSize(), expected->GetSize());
    EXPECT_EQ(std::memcmp(saved->GetData(), expected->GetData(), saved->GetSize()), 0);

    expert->OnControlLost();
    EXPECT_FALSE(expert->GetLastSolution().IsSet());
    const std::unique_ptr<SaveReadBack> back = ReadBackFrom(saved.get());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->reader.HasReadError());
    auto* loaded = dynamic_cast<Expert*>(static_cast<qlr::Instance*>(back->reader.GetObject(0)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetIVariable("level")->GetInt(), 5);
    const ExpertSolution& last = loaded->GetLastSolution();
    EXPECT_EQ(std::vector<int>({last.first, last.second, last.third, last.priority}),
              std::vector<int>({2, -3, 4, 70000}));
    loaded->Delete();
}

// An AI object's record holds its fields in order; one that does not read
// whole, or holds a health or time no object can have, changes nothing of
// the object its block made.
TEST_F(SaveContent, AnAIObjectsRecordReadsBackOrChangesNothing)
{
    // The record as the file holds it, whole or cut after the pause end.
    auto record = [](qlr::SerializeOutputAdapter& out, float health, float pauseEnd, bool whole) {
        out.WriteUInt32(4);
        out.WriteReference(SaveGameAIBlocks::TAG_HANDLER, nullptr);
        out.WriteInt32(3);
        out.WriteString("Guard");
        for (bool bit : {true, true, false, true, false})
            out.WriteBool(bit);
        out.WriteBool(true);
        out.WriteFloat(pauseEnd);
        out.WriteUInt32(0x90);
        if (!whole)
            return;
        out.WriteFloat(health);
        out.WriteFloat(1.5f);
        out.WriteBool(false);
        out.WriteBool(true);
        out.WriteUInt32(4);
        out.WriteReference(SaveGameAIBlocks::TAG_OBJECT, nullptr);
    };
    struct Case {
        const char* what;
        float health;
        float pauseEnd;
        bool whole;
        bool read;
    } const cases[] = {
        {"whole", 0.75f, 42.5f, true, true},
        {"health above one", 2.0f, 42.5f, true, false},
        {"pause end not a number", 0.75f, std::nanf(""), true, false},
        {"cut short", 0.75f, 42.5f, false, false},
    };
    // The same values set on an object write the same bytes.
    game::EntityAI source(nullptr, nullptr);
    // The record counts four holders of the object: the AI object, its
    // handler, the handler's plan and a second reference.
    const ObjectRef second(source.GetAgentObject());
    source.m_stance = 3;
    source.m_behaviour = "Guard";
    source.m_objectFlags = 0x0B;
    source.m_preciseArrival = true;
    source.SetPauseEnd(42.5f);
    source.m_obstacleIgnoreMask = 0x90;
    source.SetHealth(0.75f);
    source.m_reaction = 1.5f;
    source.m_attackable = false;
    source.m_attacking = true;
    source.m_combatBehaviour = 4;
    const std::unique_ptr<qlr::MemoryBuffer> fromObject = Write([&](qlr::SerializeOutputAdapter& out) {
        out.BeginObject(SaveGameAIBlocks::TAG_OBJECT, "Object", source.ObjectKey());
        source.WriteRecord(out, {});
        out.EndObject();
    });
    const std::unique_ptr<qlr::MemoryBuffer> fromLayout = Write([&](qlr::SerializeOutputAdapter& out) {
        out.BeginObject(SaveGameAIBlocks::TAG_OBJECT, "Object", source.ObjectKey());
        record(out, 0.75f, 42.5f, true);
        out.EndObject();
    });
    ASSERT_EQ(fromObject->GetSize(), fromLayout->GetSize());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fromObject->GetData()), fromObject->GetSize()),
              std::string(reinterpret_cast<const char*>(fromLayout->GetData()), fromLayout->GetSize()));

    const size_t objectsBefore = game::EntityAI::All().size();
    for (const Case& c : cases) {
        const int key = 0;
        const std::unique_ptr<qlr::MemoryBuffer> buffer = Write([&](qlr::SerializeOutputAdapter& out) {
            out.BeginObject(SaveGameAIBlocks::TAG_OBJECT, "Object", &key);
            record(out, c.health, c.pauseEnd, c.whole);
            out.EndObject();
        });
        const std::unique_ptr<SaveReadBack> back = ReadBackFrom(buffer.get(), false);
        ASSERT_NE(back, nullptr) << c.what;
        SaveGameReader& reader = back->reader;
        reader.RestoreAllObjects();
        EXPECT_EQ(reader.HasReadError(), !c.read) << c.what;
        game::EntityAI* ai = game::EntityAI::FindByObject(reader.ResolveAIObject(reader.GetObject(0)));
        ASSERT_NE(ai, nullptr) << c.what;
        EXPECT_EQ(ai->m_behaviour, c.read ? "Guard" : "") << c.what;
        EXPECT_EQ(ai->m_stance, c.read ? 3 : 1) << c.what;
        EXPECT_FLOAT_EQ(ai->GetPauseEnd(), c.read ? 42.5f : -1.0f) << c.what;
        EXPECT_FLOAT_EQ(ai->GetHealth(), c.read ? 0.75f : 1.0f) << c.what;
        EXPECT_EQ(ai->m_combatBehaviour, c.read ? 4u : 0u) << c.what;
        EXPECT_EQ(ai->m_objectFlags, c.read ? 0x0B : 0x19) << c.what;
        EXPECT_EQ(ai->m_obstacleIgnoreMask, c.read ? 0x90u : 0u) << c.what;
        EXPECT_EQ(ai->m_attackable, !c.read) << c.what;
        // No entity took it: it goes once the reader is done.
        reader.FinishAIObjects();
        EXPECT_EQ(game::EntityAI::All().size(), objectsBefore) << c.what;
    }
}

} // namespace
