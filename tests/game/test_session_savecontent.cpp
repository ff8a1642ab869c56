// What a save keeps of the scripts: which variables the game's classifier
// keeps and under which tag, the island script's globals written and read
// back by name, and custom game objects made again from their blocks (only
// of classes that derive from the custom object class), attached once and
// told that they were restored.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZeveDed/Bridge/CustomGameObject.h"
#include "ZeveDed/Session/SaveGame.h"
#include "ZeveDed/Shell/CustomSerializable.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "bridge_fixture.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"

using namespace bridge_test;

namespace {

const char* const kScript = "int restored;\n"
                            "class GameProduction\n{\n    int size;\n}\n"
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
                            "int owner;\nvoid Attach(Crate c, int kind)\n{\n    c.SetOwner(kind);\n}\n";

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
        {"light", true, SaveGameReader::TAG_ENTITY},
        {"terrain", false, none},
        {"other", false, none},
    };
    for (const Case& c : cases) {
        const qlr::Variable* variable = context->GetVariable(c.global);
        ASSERT_NE(variable, nullptr) << c.global;
        qlr::uint tag = 0xDEAD;
        EXPECT_EQ(SaveGame::ClassifyReference(variable, tag), c.saved) << c.global;
        if (c.saved)
            EXPECT_EQ(tag, c.tag) << c.global;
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
        qlr::CMemoryInputStream stream(buffer);
        std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
        SaveGameReader reader(game, &stream, pool.get());
        ASSERT_TRUE(reader.IsValid());
        EXPECT_TRUE(SaveGame::ReadGlobals(reader, context));
        EXPECT_EQ(context->GetVariable("count")->value.GetInt(), 41);
        if (buffer == written.get())
            EXPECT_FLOAT_EQ(context->GetVariable("ratio")->value.GetFloat(), 0.5f);
    }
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
        qlr::CMemoryInputStream stream(buffer);
        std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
        SaveGameReader reader(game, &stream, pool.get());
        ASSERT_TRUE(reader.IsValid());
        ASSERT_TRUE(reader.CreateAllObjects());
        ASSERT_TRUE(reader.RestoreAllObjects());
        if (buffer == foreign.get()) {
            EXPECT_TRUE(reader.HasReadError());
            EXPECT_EQ(reader.GetObject(0), nullptr);
            EXPECT_EQ(reader.GetObject(1), nullptr);
        } else {
            EXPECT_FALSE(reader.HasReadError());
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
    ASSERT_EQ(CustomSerializable::GetLive(),
              std::vector<CustomSerializable*>{dynamic_cast<CustomSerializable*>(note)});
    note->GetIVariable("page")->SetInt(7);
    const std::unique_ptr<qlr::MemoryBuffer> buffer = Write([&](qlr::SerializeOutputAdapter& out) {
        out.BeginObject(SaveGameReader::TAG_SERIALIZABLE, "Note", note);
        note->Serialize(out);
        out.EndObject();
    });
    note->Delete();
    ASSERT_TRUE(CustomSerializable::GetLive().empty());

    qlr::CMemoryInputStream stream(buffer.get());
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    SaveGameReader reader(game, &stream, pool.get());
    ASSERT_TRUE(reader.IsValid());
    ASSERT_TRUE(reader.CreateAllObjects());
    ASSERT_TRUE(reader.RestoreAllObjects());
    EXPECT_FALSE(reader.HasReadError());
    ASSERT_EQ(CustomSerializable::GetLive().size(), 1u);
    CustomSerializable* loaded = CustomSerializable::GetLive()[0];
    EXPECT_EQ(loaded->GetIVariable("page")->GetInt(), 7);
    loaded->Delete();
}

} // namespace
