// The shader file: reading it (with includes) into sources, writing the
// sources back, the errors it reports, and shaders made from sources.
#include "sound_fixture.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_soundshadersource.h"

using namespace qlr;
using soundtest::SoundTest;

namespace {

// The test side's writer of shader files.
struct ShaderText {
    std::string name;
    std::vector<std::string> samples;
    std::vector<std::pair<std::string, std::string>> parameters;
};

std::string ShaderFile(const std::vector<std::string>& includes, const std::vector<ShaderText>& shaders)
{
    std::string text;
    for (const std::string& include : includes)
        text += "#include \"" + include + "\"\n";
    for (const ShaderText& shader : shaders) {
        text += "// " + shader.name + "\nsound \"" + shader.name + "\"\n{\n";
        for (const auto& [name, value] : shader.parameters)
            text += "    " + name + " " + value + "\n";
        for (const std::string& sample : shader.samples)
            text += "    \"" + sample + "\"\n";
        text += "}\n";
    }
    return text;
}

// What a source holds, as text, for comparing two reads.
std::map<std::string, std::string> Describe(const SoundShaderCollection& collection)
{
    std::map<std::string, std::string> out;
    for (uint i = 0; i < collection.GetNumSources(); ++i) {
        auto* source = static_cast<SoundShaderSource*>(collection.GetSource(i));
        std::string text = "file " + std::string(collection.GetSourceFilePath(source->GetFileIndex()).cstr()) + ";";
        for (const String& sample : source->GetSamples())
            text += " \"" + std::string(sample.cstr()) + "\"";
        for (uint v = 0; v < source->GetNumVariables(); ++v) {
            if (!source->IsVariableSet(v))
                continue;
            const BaseVariableDef& def = source->GetClass()->GetVariableDef(v);
            text += std::string(" ") + def.m_Name + "=";
            switch (def.Type()) {
            case DVT_FLOAT: text += std::to_string(source->GetScalar(v)); break;
            case DVT_INT: text += std::to_string(source->GetInteger(v)); break;
            default: text += source->GetBoolean(v) ? "true" : "false"; break;
            }
        }
        out[source->GetName().cstr()] = text;
    }
    return out;
}

struct ShaderFileTest : SoundTest {
    SoundShaderCollection* Load(const std::string& text, const char* path = "sounds/shaders2.h")
    {
        WriteData(path, text);
        return system->LoadShaderSources(path);
    }
};

} // namespace

TEST_F(ShaderFileTest, ReadsIncludedFilesWritesThemBackAndReadsTheSameAgain)
{
    WriteData("sounds/weapons.h", ShaderFile({}, {{"gun.wav", {"shots/a.ogg", "shots/b"}, {{"range", "quart"}, {"priority", "300"}}},
                                                  {"cannon", {"shots/big"}, {{"type", "1"}, {"cycle", "TRUE"}}}}));
    WriteData("sounds/weather.h", ShaderFile({}, {{"rain", {"amb/rain"}, {{"stream", "true"}}}}));
    std::unique_ptr<SoundShaderCollection> collection(
        Load(ShaderFile({"sounds/weapons.h"}, {{"wind", {"amb/wind.ogg", "amb/wind.ogg"},
                                                 {{"type", "ambient"}, {"volume", "0.5"}, {"range", "3000"}}}}) +
             "#include \"sounds/weather.h\"\nSOUND \"zz\" {}\nSound \"aa\" { }\n\"sound\" \"mid\" {}\n"));
    ASSERT_TRUE(collection);
    const auto first = Describe(*collection);
    EXPECT_EQ(first, (std::map<std::string, std::string>{
                         {"gun", "file sounds/weapons.h; \"shots/a\" \"shots/b\" range=2048.000000 priority=300"},
                         {"cannon", "file sounds/weapons.h; \"shots/big\" type=1 cycle=true"},
                         {"wind", "file sounds/shaders2.h; \"amb/wind\" \"amb/wind\" type=1 volume=0.500000 "
                                  "range=3000.000000"},
                         {"rain", "file sounds/weather.h; \"amb/rain\" stream=true"},
                         {"zz", "file sounds/shaders2.h;"},
                         {"aa", "file sounds/shaders2.h;"},
                         {"mid", "file sounds/shaders2.h;"},
                     }));
    ASSERT_EQ(collection->GetNumSourceFiles(), 3u);
    for (uint i = 0; i < 3; ++i)
        EXPECT_TRUE(collection->IsSourceFileModified(i)) << "every file that defines a shader";

    ASSERT_TRUE(collection->Save(true));
    EXPECT_EQ(ReadData("sounds/weapons.h"), "sound \"cannon\"\n{\n\t\"shots/big\"\n\ttype ambient\n\tcycle true\n}\n\n"
                                            "sound \"gun\"\n{\n\t\"shots/a\"\n\t\"shots/b\"\n\trange quart\n"
                                            "\tpriority 300\n}\n\n");
    const std::string head = "#include \"sounds/weapons.h\"\n#include \"sounds/weather.h\"\nsound \"aa\"\n{\n}\n\n"
                             "sound \"mid\"\n{\n}\n\nsound \"wind\"";
    EXPECT_EQ(ReadData("sounds/shaders2.h").substr(0, head.size()), head)
        << "the includes stay, the shaders follow in name order";
    std::unique_ptr<SoundShaderCollection> again(system->LoadShaderSources("sounds/shaders2.h"));
    ASSERT_TRUE(again);
    EXPECT_EQ(Describe(*again), first);
}

TEST_F(ShaderFileTest, ASaveReadsBackAsItWasAndSavesTheSameBytesAgain)
{
    WriteData("sounds/active.h", ShaderFile({}, {{"act", {"x"}, {}}}));
    WriteData("sounds/skipped.h", ShaderFile({}, {{"skipped", {"y"}, {}}}));
    WriteData("sounds/commented.h", ShaderFile({}, {{"commented", {"z"}, {}}}));
    // Includes left out by the preprocessor or inside comments; names that
    // hold a '.' after their extension is cut.
    std::unique_ptr<SoundShaderCollection> collection(
        Load("#include \"sounds/active.h\"\n"
             "// #include \"sounds/commented.h\"\n"
             "/*\n#include \"sounds/commented.h\"\n*/\n"
             "#ifdef NEVER_DEFINED\n#include \"sounds/skipped.h\"\n#endif\n"
             "sound \"a.b.c\"\n{\n    \"shots/x.y.ogg\"\n    \"plain.wav\"\n    volume 0.5\n}\n"));
    ASSERT_TRUE(collection);
    const auto first = Describe(*collection);
    EXPECT_EQ(first, (std::map<std::string, std::string>{
                         {"act", "file sounds/active.h; \"x\""},
                         {"a.b", "file sounds/shaders2.h; \"shots/x.y\" \"plain\" volume=0.500000"},
                     }));

    ASSERT_TRUE(collection->Save(true));
    const std::string saved = ReadData("sounds/shaders2.h");
    EXPECT_EQ(saved, "#include \"sounds/active.h\"\nsound \"a.b.\"\n{\n\t\"shots/x.y.\"\n\t\"plain\"\n\tvolume 0.500000\n}\n\n");
    const std::string active = ReadData("sounds/active.h");

    std::unique_ptr<SoundShaderCollection> again(system->LoadShaderSources("sounds/shaders2.h"));
    ASSERT_TRUE(again);
    EXPECT_EQ(Describe(*again), first);
    ASSERT_TRUE(again->Save(true));
    EXPECT_EQ(ReadData("sounds/shaders2.h"), saved);
    EXPECT_EQ(ReadData("sounds/active.h"), active);
}

TEST_F(ShaderFileTest, SavesOnlyModifiedFilesUnlessAllAreAsked)
{
    WriteData("sounds/other.h", ShaderFile({}, {{"b", {"x"}, {}}}));
    std::unique_ptr<SoundShaderCollection> collection(
        Load(ShaderFile({"sounds/other.h"}, {{"a", {"s"}, {{"volume", "0.25"}}}})));
    ASSERT_TRUE(collection);
    const std::string other = ReadData("sounds/other.h");
    collection->SetSourceFileModified(static_cast<uint>(collection->FindSourceFile("sounds/other.h")), false);
    ASSERT_TRUE(collection->Save(false));
    EXPECT_EQ(ReadData("sounds/other.h"), other);
    // One sample and one parameter: five lines and an empty one.
    EXPECT_EQ(ReadData("sounds/shaders2.h"), "#include \"sounds/other.h\"\nsound \"a\"\n{\n\t\"s\"\n\tvolume 0.250000\n}\n\n");

    // A source added without a file goes to the file its name mentions,
    // which is then modified; a taken name is refused.
    auto* cls = static_cast<SoundShaderClass*>(system->GetShaderClass(0));
    const uint top = static_cast<uint>(collection->FindSourceFile("sounds/shaders2.h"));
    ASSERT_NE(top, 0u) << "file 0 would be chosen anyway";
    collection->SetSourceFileModified(top, false);
    auto* added = new SoundShaderSource(cls, "Shaders2_extra");
    ASSERT_TRUE(collection->AddSource(added));
    EXPECT_EQ(added->GetFileIndex(), static_cast<int>(top));
    EXPECT_TRUE(collection->IsSourceFileModified(top));
    SoundShaderSource taken(cls, "a");
    EXPECT_FALSE(collection->AddSource(&taken));
}

TEST_F(ShaderFileTest, AnEmptyFileGivesAnEmptyCollection)
{
    std::unique_ptr<SoundShaderCollection> collection(Load("// nothing here\n"));
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->GetNumSources(), 0u);
}

TEST_F(ShaderFileTest, ErrorsNameTheFileAndLineAndLoadNothing)
{
    WriteData("sounds/bad.h", "sound \"fine\" {}\nsound \"broken\" {\n  pitch 2\n}\n");
    const std::string longName(300, 'n');
    struct Case {
        std::string text;
        std::string message; // the end of the log line
    } cases[] = {
        {"sound \"a\"\n{\n  Volume 1\n}\n", "sounds/shaders2.h(3) Unknown keyword Volume"},
        {"\"x.wav\"\n", "sounds/shaders2.h(1) Out of sequence"},
        {"sound \"a\" {\n sound \"b\" }\n", "sounds/shaders2.h(2) Out of sequence"},
        {"sound \"a\" {\n  \".ogg\"\n}\n", "sounds/shaders2.h(2) Empty sample name"},
        {"sound \"a.wav\" {}\nsound \"a\" {}\n", "sounds/shaders2.h(2) Sound shader 'a' already exists"},
        {"sound gun {}\n", "sounds/shaders2.h(1) Expected quoted string type, got 'gun'"},
        {"sound \"a\" {\n  volume\n", "Unexpected end of file"},
        {"\n\nsound\n", "Unexpected end of file"},
        {"#include \"sounds/bad.h\"\n", "sounds/bad.h(3) Unknown keyword pitch"},
        // Sample names that would leave the data or overrun a name.
        {"sound \"a\" {\n  \"../../etc/passwd\"\n}\n", "sounds/shaders2.h(2) Sample name refused: ../../etc/passwd"},
        {"sound \"a\" {\n  \"/etc/passwd\"\n}\n", "sounds/shaders2.h(2) Sample name refused: /etc/passwd"},
        {"sound \"a\" {\n  \"c:/boot\"\n}\n", "sounds/shaders2.h(2) Sample name refused: c:/boot"},
        {"sound \"a\" {\n\n  \"" + longName + "\"\n}\n", "sounds/shaders2.h(3) Sample name refused: " + longName.substr(0, 64)},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        EXPECT_EQ(Load(c.text), nullptr) << c.text;
        ASSERT_FALSE(log.lines.empty()) << c.text;
        const std::string& line = log.lines.back();
        EXPECT_EQ(line.substr(0, 2), "4 ") << line;
        ASSERT_GE(line.size(), c.message.size()) << line;
        EXPECT_EQ(line.substr(line.size() - c.message.size()), c.message) << c.text;
        EXPECT_NE(line.find(root.Path()), std::string::npos) << "the file's full name: " << line;
    }
    EXPECT_EQ(system->GetNumShaders(), 0u);
    EXPECT_EQ(system->GetNumSamples(), 0u);
}

TEST_F(ShaderFileTest, ShadersLoadFromTheCollectionAndTakeTheirValues)
{
    std::unique_ptr<SoundShaderCollection> collection(Load(ShaderFile(
        {}, {{"quiet", {"q"}, {{"range", "quart"}, {"minrange", "high"}}},
             {"far", {"f1", "f2"}, {{"range", "4096"}, {"minrange", "5000"}, {"priority", "300"}, {"frequency", "70000"},
                                   {"beginloop", "800"}, {"endloop", "200"}, {"freqcontrol", "true"}, {"notest", "true"}}},
             {"near", {}, {{"range", "10"}, {"priority", "-300"}, {"type", "music"}, {"beginloop", "5"}, {"endloop", "5"}}},
             {"plain", {"p"}, {}},
             {"cone", {}, {{"directional", "true"}, {"innerconeangle", "120"}, {"outerconeangle", "60"}}},
             {"widecone", {}, {{"directional", "true"}, {"innerconeangle", "-10"}, {"outerconeangle", "720"}}}})));
    ASSERT_TRUE(collection);
    ASSERT_TRUE(system->LoadShaders(collection.get()));
    EXPECT_EQ(system->GetNumShaders(), 6u);
    EXPECT_EQ(system->GetNumSamples(), 4u);
    auto shader = [&](const char* name) {
        XSoundShader* s = system->GetShader(name, 0);
        s->Release();
        return s;
    };
    constexpr float rad = 3.1415927f / 180.0f;
    struct Case {
        const char* name;
        float range, minRange;
        int priority;
        uint rate, loopBegin, loopEnd, flags;
        float inner, outer;
    } cases[] = {
        // The minimum distance at or above the range becomes three quarters of it.
        {"quiet", 2048, 1536, 0, 0, 0, 0, 0, 45 * rad, 90 * rad},
        {"far", 4096, 3072, 127, 70000 & 0xFFFF, 200, 800, SSF_LOOP | SSF_FREQCONTROL | SSF_NOTEST, 45 * rad, 90 * rad},
        {"near", 10, 7.5f, -128, 0, 5, 5, SSF_MUSIC, 45 * rad, 90 * rad},
        {"plain", 8192, 16, 0, 0, 0, 0, 0, 45 * rad, 90 * rad},
        {"cone", 8192, 16, 0, 0, 0, 0, SSF_DIRECTIONAL, 120 * rad, 120 * rad},
        {"widecone", 8192, 16, 0, 0, 0, 0, SSF_DIRECTIONAL, 0.0f, 6.2831855f},
    };
    for (const Case& c : cases) {
        XSoundShader* s = shader(c.name);
        EXPECT_FLOAT_EQ(s->GetRange(), c.range) << c.name;
        EXPECT_FLOAT_EQ(s->GetMinRange(), c.minRange) << c.name;
        EXPECT_EQ(s->GetPriority(), c.priority) << c.name;
        EXPECT_EQ(s->GetRate(), c.rate) << c.name;
        EXPECT_EQ(s->GetLoopBegin(), c.loopBegin) << c.name;
        EXPECT_EQ(s->GetLoopEnd(), c.loopEnd) << c.name;
        EXPECT_EQ(s->GetFlags(), c.flags) << c.name;
        EXPECT_TRUE(s->IsFlagSet(c.flags) || c.flags == 0) << c.name;
        EXPECT_FLOAT_EQ(s->GetCone().innerAngle, c.inner) << c.name;
        EXPECT_FLOAT_EQ(s->GetCone().outerAngle, c.outer) << c.name;
    }
    EXPECT_STREQ(shader("far")->GetSampleName(1).cstr(), "f2");
    EXPECT_FLOAT_EQ(shader("plain")->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(shader("plain")->GetCone().outerVolume, 0.708f);

    // The cone parameters count only where the source is directional.
    const SoundShaderClass* cls = system->GetShaderClass(0);
    auto* cone = collection->FindSource("cone");
    auto* plain = collection->FindSource("plain");
    EXPECT_TRUE(cls->IsVariableUsed(SoundShaderClass::OUTERCONEANGLE, cone));
    EXPECT_FALSE(cls->IsVariableUsed(SoundShaderClass::OUTERCONEANGLE, plain));
    EXPECT_TRUE(cls->IsVariableUsed(SoundShaderClass::VOLUME, plain));
}

TEST_F(ShaderFileTest, ANewSampleListKeepsTheSamplesItStillUses)
{
    auto* cls = static_cast<SoundShaderClass*>(system->GetShaderClass(0));
    SoundShaderSource source(cls, "s");
    source.GetSamples().Insert(String("a"));
    source.GetSamples().Insert(String("b"));
    XSoundShader* shader = system->CreateShader("s");
    shader->InitFromSource(&source);
    XSoundSample* a = shader->GetSample(0);
    a->AddRef();
    const int before = a->RefCount();
    source.GetSamples()[1] = String("c");
    shader->InitFromSource(&source);
    // The kept sample is the one held before: the same name, and its
    // references neither dropped nor taken again.
    ASSERT_NE(shader->GetSample(0), nullptr);
    EXPECT_EQ(std::string(shader->GetSample(0)->GetName().cstr()), std::string(a->GetName().cstr()));
    EXPECT_EQ(a->RefCount(), before);
    EXPECT_EQ(system->FindSample("b"), nullptr) << "the sample no longer used is released";
    EXPECT_NE(system->FindSample("C"), nullptr);
    a->Release();
}

TEST_F(ShaderFileTest, RandomPicksNeverRepeatTheLastOneAndCyclingGoesInOrder)
{
    auto* cls = static_cast<SoundShaderClass*>(system->GetShaderClass(0));
    SoundShaderSource source(cls, "r");
    for (const char* name : {"s0", "s1", "s2", "s3"})
        source.GetSamples().Insert(String(name));
    auto fresh = [&](const std::string& name) {
        XSoundShader* made = system->CreateShader(name.c_str());
        made->InitFromSource(&source);
        return made;
    };
    XSoundShader* shader = nullptr;

    static std::vector<int> numbers;
    static size_t next = 0;
    auto previous = XSoundShader::SetRandomFunction([] { return numbers[next++ % numbers.size()]; });
    auto pick = [&] {
        CStr name = shader->GetSample(0xFFFFFFFFu)->GetName();
        return static_cast<int>(name.cstr()[1] - '0');
    };
    struct Case {
        std::vector<int> numbers;
        std::vector<int> picks;
    } cases[] = {
        // d = r * 3 / 32767, moved up by one when at or past the last pick.
        {{0, 0, 0, 0}, {1, 0, 1, 0}},
        {{32767, 32767, 32767}, {3, 3, 3}}, // the one repeat: r = 32767
        {{10923, 10923, 21845, 0}, {2, 1, 3, 0}},
        {{16000, 16000, 16000, 16000}, {2, 1, 2, 1}},
        // Draws past 32767 (the C library's range here) count by their low
        // 15 bits: 32768 is 0, 65536 + 10923 is 10923, 2147483647 is 32767.
        {{32768, 65536 + 10923, 2147483647, 32768 * 5}, {1, 2, 3, 0}},
    };
    int made = 0;
    for (const Case& c : cases) {
        numbers = c.numbers;
        next = 0;
        shader = fresh("random" + std::to_string(made++)); // its last pick is 0
        std::vector<int> got;
        for (size_t i = 0; i < c.picks.size(); ++i)
            got.push_back(pick());
        EXPECT_EQ(got, c.picks);
        for (size_t i = 1; i < got.size(); ++i)
            if (got[i] == got[i - 1]) {
                EXPECT_EQ(got[i], 3);
            }
    }
    // Two samples alternate strictly.
    numbers = {5, 31000, 123, 20000, 7};
    SoundShaderSource two(cls, "two");
    two.GetSamples().Insert(String("s0"));
    two.GetSamples().Insert(String("s1"));
    XSoundShader* pair = system->CreateShader("two");
    pair->InitFromSource(&two);
    int last = -1;
    for (int i = 0; i < 5; ++i) {
        const int now = pair->GetSample(0xFFFFFFFFu)->GetName().cstr()[1] - '0';
        EXPECT_NE(now, last);
        last = now;
    }
    XSoundShader::SetRandomFunction(previous);

    // With the C library's own rand the picks of two samples alternate but
    // for the rare draw of 32767.
    std::srand(144);
    XSoundShader* drawn = system->CreateShader("drawn");
    drawn->InitFromSource(&two);
    int repeats = 0;
    last = drawn->GetSample(0xFFFFFFFFu)->GetName().cstr()[1] - '0';
    for (int i = 0; i < 300; ++i) {
        const int now = drawn->GetSample(0xFFFFFFFFu)->GetName().cstr()[1] - '0';
        repeats += now == last ? 1 : 0;
        last = now;
    }
    EXPECT_LE(repeats, 2);

    source.SetVariable(SoundShaderClass::CYCLE, "true");
    shader = fresh("cycling");
    std::vector<int> cycled;
    for (int i = 0; i < 6; ++i)
        cycled.push_back(pick());
    EXPECT_EQ(cycled, (std::vector<int>{0, 1, 2, 3, 0, 1}));
}
