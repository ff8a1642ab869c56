#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_timer.h"
#include "resources/qlr_lipsyncdef.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/lipsync_form.h"
#include "support/resource_fixture.h"

using namespace qlr;

namespace {

using namespace resource_fixture;
using namespace lipsync_form;

bool LoadBytes(LipsyncDef& def, const std::vector<unsigned char>& bytes)
{
    CBufferInputStream stream(bytes.data(), int(bytes.size()));
    return def.Load(&stream);
}

bool LoadText(LipsyncDef& def, const std::string& text)
{
    return LoadBytes(def, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<Key> Keys(const LipsyncDef& def, const char* channel)
{
    std::vector<Key> keys;
    int c = def.FindChannel(channel);
    if (c < 0)
        return keys;
    for (uint i = 0; i < def.GetNumChannelKeys(uint(c)); ++i) {
        const PhoenemeKey& k = def.GetChannelKey(uint(c), i);
        keys.push_back({k.start, k.end, k.weight});
    }
    return keys;
}

void ExpectKeys(const std::vector<Key>& got, const std::vector<Key>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].start, want[i].start) << what << " key " << i;
        EXPECT_EQ(got[i].end, want[i].end) << what << " key " << i;
        EXPECT_NEAR(got[i].weight, want[i].weight, 1e-5) << what << " key " << i;
    }
}

class LipsyncText : public ResourceTest {};

} // namespace

TEST_F(LipsyncText, TagAndEnvelopeLinesBuildTheirKeys)
{
    const struct {
        const char* text;
        std::vector<Key> keys; // of channel AA
        unsigned length;
    } cases[] = {
        {"xml 1000 0 < AA duration=0.5 />", {{1000, 1500, 1.0f}}, 1000},
        {"xml 10 0 < AA />", {{10, 1010, 1.0f}}, 1000}, // defaults: one second, weight 1
        {"xml 0 0 < AA duration=0.2 blendin=0.1 blendout=0.1 weight=0.8 />",
         {{0, 50, 0.0f}, {50, 100, 0.4f}, {100, 150, 0.8f}, {150, 200, 0.4f}},
         1000},
        // Blends beyond the length become half of it each; no hold key.
        {"xml 0 0 < AA duration=0.4 blendin=0.3 blendout=0.3 />",
         {{0, 50, 0.0f}, {50, 100, 0.15625f}, {100, 150, 0.5f}, {150, 200, 0.84375f}, {200, 250, 1.0f},
          {250, 300, 0.84375f}, {300, 350, 0.5f}, {350, 400, 0.15625f}},
         1000},
        // A 30 ms blend is one piece of 30 ms.
        {"xml 0 0 < AA duration=0.1 blendin=0.03 />", {{0, 30, 0.0f}, {30, 100, 1.0f}}, 1000},
        {"xml 100 0 < AA offset=50 duration=0.1 weight=-0.5 />", {{150, 250, -0.5f}}, 1000},
        // The first key at a start stays.
        {"xml 0 0 < AA duration=0.5 weight=0.3 />\nxml 0 0 < AA duration=1 weight=0.9 />", {{0, 500, 0.3f}}, 1000},
        // Keys stay ordered by start whatever the line order.
        {"xml 500 0 < AA duration=0.1 />\nxml 100 0 < AA duration=0.1 />", {{100, 200, 1.0f}, {500, 600, 1.0f}}, 1000},
        {"phn_env 100 900 AA 3 200 0.5 400 1.0 900 0.0", {{100, 200, 0.5f}, {200, 400, 1.0f}, {400, 900, 0.0f}}, 1900},
        // Times beyond 16 bits are kept by their low 16 bits.
        {"phn_env 65636 70000 AA 1 65736 1", {{100, 200, 1.0f}}, 71000},
        // Lines of other kinds are ignored; tag lines never change the length.
        {"note 1 2 3\nxml 0 0 < AA duration=0.1 />\nphn_env 0 2500 BB 0", {{0, 100, 1.0f}}, 3500},
        // A form other than "LIPS" is read as text from the start.
        {"FORMxxxxABCD\nxml 0 0 < AA duration=0.1 />", {{0, 100, 1.0f}}, 1000},
    };
    for (const auto& c : cases) {
        LipsyncDef def;
        ASSERT_TRUE(LoadText(def, c.text)) << c.text;
        ExpectKeys(Keys(def, "AA"), c.keys, c.text);
        EXPECT_EQ(def.GetTimeLength(), c.length) << c.text;
    }
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(LipsyncText, BadLinesAreDroppedWithALineError)
{
    const char* cases[] = {
        "xml 0 0 < AA blendin=1e9 />",
        "xml 0 0 < AA duration=-1 />",
        "xml 0 0 < AA blendout=nan />",
        "xml 0 0 < AA duration=66 />",
        "xml 99999999999 0 < AA />",
        "xml 0 0 < AA offset=1e300 />",
        "xml 0 0 AA />",
        "xml 0",
        "phn_env 100 99999999999 AA 1 200 1",
        "phn_env 100 900 AA 1 99999999999 1",
        "phn_env 100 900",
    };
    for (const char* text : cases) {
        LipsyncDef def;
        TakeLog();
        ASSERT_TRUE(LoadText(def, std::string(text) + "\nxml 0 0 < ZZ duration=0.1 />")) << text;
        EXPECT_EQ(def.FindChannel("AA"), -1) << text;
        ExpectKeys(Keys(def, "ZZ"), {{0, 100, 1.0f}}, text); // the next line still reads
        EXPECT_EQ(TakeLog().size(), 1u) << text;
    }
    // A channel name over 255 characters.
    LipsyncDef def;
    ASSERT_TRUE(LoadText(def, "xml 0 0 < " + std::string(256, 'n') + " />"));
    EXPECT_EQ(def.GetNumChannels(), 0u);
    EXPECT_EQ(TakeLog().size(), 1u);
    ASSERT_TRUE(LoadText(def, "xml 0 0 < " + std::string(255, 'n') + " />"));
    EXPECT_EQ(def.GetNumChannels(), 1u);

    // An envelope cut inside its pairs keeps the complete pairs.
    ASSERT_TRUE(LoadText(def, "phn_env 100 900 EE 3 200 0.5 400"));
    ExpectKeys(Keys(def, "EE"), {{100, 200, 0.5f}}, "cut envelope");
    EXPECT_EQ(TakeLog().size(), 1u);
}

TEST_F(LipsyncText, FindKeyCoversBothEndsAndNothingElse)
{
    LipsyncDef def;
    ASSERT_TRUE(LoadText(def, "phn_env 100 400 EE 2 200 0.5 400 1.0\nphn_env 500 600 EE 1 600 0.2\n"));
    ASSERT_EQ(def.GetNumChannels(), 1u);
    EXPECT_EQ(def.GetChannelName(0), CStr("EE"));
    EXPECT_EQ(def.FindChannel("ee"), -1); // names compare with case
    const struct {
        uint time;
        int key;
    } cases[] = {{99, -1}, {100, 0}, {150, 0}, {200, 1}, {400, 1}, {450, -1}, {500, 2},
                 {600, 2}, {601, -1}, {65536, -1}, {65636, -1}, {0xFFFFFFFFu, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(def.FindKey(0, c.time), c.key) << c.time;
    EXPECT_EQ(def.FindKey(1, 150), -1);
}

TEST_F(LipsyncText, SaveThenLoadKeepsChannelsAndKeys)
{
    LipsyncDef def;
    ASSERT_TRUE(LoadText(def, "xml 0 0 < AA duration=0.2 blendin=0.1 />\nphn_env 100 900 EE 2 200 0.5 400 1.0\n"));
    MemoryBuffer buffer(64);
    CMemoryOutputStream out(&buffer);
    ASSERT_TRUE(def.Save(&out));
    std::vector<unsigned char> bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());

    // The layout: form, then 16 bytes per channel, then 8 per key.
    IffWriter w;
    w.Hunk("CHAN", IffWriter::Channels({{"AA", 3}, {"EE", 2}}));
    w.Hunk("KEYS", IffWriter::Keys({{0, 50, 0.0f}, {50, 100, 0.5f}, {100, 200, 1.0f}, {100, 200, 0.5f}, {200, 400, 1.0f}}));
    EXPECT_EQ(bytes, w.Form());

    LipsyncDef back;
    ASSERT_TRUE(LoadBytes(back, bytes));
    ASSERT_EQ(back.GetNumChannels(), 2u);
    ExpectKeys(Keys(back, "AA"), Keys(def, "AA"), "AA");
    ExpectKeys(Keys(back, "EE"), Keys(def, "EE"), "EE");
    EXPECT_EQ(back.GetTimeLength(), 1400u); // the last keys' largest end

    // Names the form cannot hold: nothing written.
    LipsyncDef longName;
    ASSERT_TRUE(LoadText(longName, "xml 0 0 < abcdefghijkl />"));
    MemoryBuffer none(16);
    CMemoryOutputStream out2(&none);
    EXPECT_FALSE(longName.Save(&out2));
    EXPECT_EQ(none.GetSize(), 0u);
    CMemoryOutputStream closed;
    EXPECT_FALSE(def.Save(&closed));
}

TEST_F(LipsyncText, IffFormsAreReadInFileOrderAndDamageChangesNothing)
{
    IffWriter w;
    w.Hunk("CHAN", IffWriter::Channels({{"ABCDEFGHIJKL", 2}, {"B", 0}, {"B", 1}}));
    w.Hunk("NOTE", {1, 2, 3});
    w.Hunk("KEYS", IffWriter::Keys({{300, 400, 1.0f}, {100, 250, 0.5f}, {7, 9, 0.25f}}));
    LipsyncDef def;
    ASSERT_TRUE(LoadBytes(def, w.Form()));
    ASSERT_EQ(def.GetNumChannels(), 3u);
    EXPECT_EQ(def.GetChannelName(0), CStr("ABCDEFGHIJKL")); // a full 12-byte name stays inside its record
    EXPECT_EQ(def.FindChannel("ABCDEFGHIJKL"), 0);
    EXPECT_EQ(def.FindChannel("B"), 1); // the first channel of a name is mapped
    ExpectKeys(Keys(def, "ABCDEFGHIJKL"), {{300, 400, 1.0f}, {100, 250, 0.5f}}, "file order");
    EXPECT_EQ(def.GetNumChannelKeys(2), 1u);
    EXPECT_EQ(def.GetTimeLength(), 1250u);

    const std::vector<unsigned char> chan = IffWriter::Channels({{"X", 2}});
    const std::vector<unsigned char> keys = IffWriter::Keys({{1, 2, 1.0f}, {3, 4, 1.0f}});
    std::vector<IffWriter> damaged(4);
    damaged[0].Hunk("CHAN", chan); // keys shorter than the counts
    damaged[0].Hunk("KEYS", IffWriter::Keys({{1, 2, 1.0f}}));
    damaged[1].Hunk("CHAN", chan); // a second channel hunk
    damaged[1].Hunk("CHAN", chan);
    damaged[1].Hunk("KEYS", keys);
    damaged[2].Hunk("KEYS", keys); // keys before channels
    damaged[2].Hunk("CHAN", chan);
    damaged[3].Hunk("CHAN", chan); // keys missing
    for (size_t i = 0; i < damaged.size(); ++i) {
        EXPECT_FALSE(LoadBytes(def, damaged[i].Form())) << i;
        EXPECT_EQ(def.GetNumChannels(), 3u) << i;
        EXPECT_EQ(def.GetTimeLength(), 1250u) << i;
    }
    // A key count far beyond the file.
    IffWriter huge;
    huge.Hunk("CHAN", IffWriter::Channels({{"X", 0xFFFFFFFFu}}));
    huge.Hunk("KEYS", keys);
    EXPECT_FALSE(LoadBytes(def, huge.Form()));
    CBufferInputStream closed;
    EXPECT_FALSE(def.Load(&closed));
    EXPECT_EQ(def.GetNumChannels(), 3u);
}

TEST_F(LipsyncText, BackgroundLoadFillsAStagingDefinitionAndSwapsOnTheMainThread)
{
    IffWriter w;
    w.Hunk("CHAN", IffWriter::Channels({{"AA", 1}}));
    w.Hunk("KEYS", IffWriter::Keys({{100, 600, 1.0f}}));
    WriteData("sounds/hello.anno", w.Form());
    auto* manager = new IResourceManager();
    VObjectResource* object = manager->GetVObject("sounds/hello.anno", VOBJ_ASYNC);
    auto* lips = LipsyncDef::SafeCast(object);
    ASSERT_TRUE(lips);
    ASSERT_TRUE(lips->IsLoading());
    LoadResource* request = lips->GetPendingRequest();
    EXPECT_STREQ(request->GetTypeName(), "LoadLipsyncDefResource");
    EXPECT_EQ(request->GetTypeID(), 9011u);
    EXPECT_TRUE(request->HasType(9006) && request->HasType(9001));
    ASSERT_NE(static_cast<LoadLipsyncDefResource*>(request)->GetLipsync(), nullptr);
    EXPECT_EQ(static_cast<LoadLipsyncDefResource*>(request)->GetLipsync()->GetName(), lips->GetName());
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    EXPECT_EQ(lips->GetNumChannels(), 0u); // not before the main thread applies it
    manager->Update(Timer::GetTicks(), 15);
    ASSERT_EQ(lips->GetNumChannels(), 1u);
    EXPECT_EQ(lips->FindKey(0, 600), 0);
    EXPECT_EQ(lips->GetTimeLength(), 1600u);
    lips->Release();
    delete manager;
}
