// Sound set definitions and sound sets: the definitions file with nested
// definitions, ".sset" files read, played from and written back.
#include "sound_fixture.h"

#include "files/qlr_xml.h"
#include "sound/qlr_soundshadersource.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsetdef.h"

using namespace qlr;
using soundtest::SoundTest;

namespace {

const char* kDefinitions = R"(<?xml version="1.0"?>
<definitions>
  <setdef name="Vehicle">
    <sound id="engine"><!--Engine loop--></sound>
    <sound id="horn"/>
    <sound id="Fire">not a comment<!--late--></sound>
    <sound id=""/>
    <sound/>
    <setdef name="Boat">
      <sound id="anchor"><!--Drop anchor--></sound>
      <sound id="engine"><!--ignored: inherited--></sound>
      <setdef name="Tug">
        <sound id="tow"/>
      </setdef>
    </setdef>
  </setdef>
  <setdef name="VEHICLE"><sound id="other"/></setdef>
  <setdef><sound id="nameless"/></setdef>
</definitions>
)";

std::vector<std::string> Ids(const XSoundsetDef* def)
{
    std::vector<std::string> ids;
    for (const XSoundsetDef::Def& entry : def->GetDefs())
        ids.push_back(std::string(entry.id) + (entry.description ? "=" + std::string(entry.description) : ""));
    return ids;
}

struct SoundsetTest : SoundTest {
    void SetUp() override
    {
        SoundTest::SetUp();
        WriteData("sounds/soundsetdef.xml", kDefinitions);
        ASSERT_TRUE(system->LoadSoundsetDefinitions("sounds/soundsetdef.xml"));
        auto* cls = static_cast<SoundShaderClass*>(system->GetShaderClass(0));
        for (const char* name : {"gun", "bell"}) {
            SoundShaderSource source(cls, name);
            source.GetSamples().Insert(String(name));
            system->CreateShader(name)->InitFromSource(&source);
        }
    }
};

} // namespace

TEST_F(SoundsetTest, NestedDefinitionsInheritTheIdentifiersOfTheEnclosingOnes)
{
    const XSoundsetDef* vehicle = system->GetSoundsetDef("vehicle");
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(Ids(vehicle), (std::vector<std::string>{"Fire", "engine=Engine loop", "horn"}));
    EXPECT_EQ(Ids(system->GetSoundsetDef("BOAT")),
              (std::vector<std::string>{"Fire", "anchor=Drop anchor", "engine=Engine loop", "horn"}));
    EXPECT_EQ(Ids(system->GetSoundsetDef("tug")),
              (std::vector<std::string>{"Fire", "anchor=Drop anchor", "engine=Engine loop", "horn", "tow"}));
    // The position in identifier order is the index; identifiers keep their case.
    EXPECT_EQ(vehicle->GetIndex("horn"), 2);
    EXPECT_EQ(vehicle->GetIndex("fire"), -1);
    EXPECT_EQ(system->GetSoundsetDef("Tug")->GetIndex("tow"), 4);
    EXPECT_EQ(system->GetSoundsetDef("nothing"), nullptr);
    // Definitions load once.
    EXPECT_FALSE(system->LoadSoundsetDefinitions("sounds/soundsetdef.xml"));
}

TEST_F(SoundTest, DefinitionsReadTheFirstTwoHundredFiftySixSoundsAndFailOnBadFiles)
{
    EXPECT_FALSE(system->LoadSoundsetDefinitions("sounds/none.xml"));
    WriteData("sounds/broken.xml", "<definitions><setdef name=\"a\">");
    EXPECT_FALSE(system->LoadSoundsetDefinitions("sounds/broken.xml"));
    std::string text = "<definitions><setdef name=\"many\">";
    for (int i = 0; i < 300; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "s%03d", i);
        text += std::string("<sound id=\"") + id + "\"/>";
    }
    text += "</setdef></definitions>";
    WriteData("sounds/many.xml", text);
    ASSERT_TRUE(system->LoadSoundsetDefinitions("sounds/many.xml"));
    const XSoundsetDef* many = system->GetSoundsetDef("many");
    ASSERT_TRUE(many);
    EXPECT_EQ(many->GetNumDefs(), 256u);
    EXPECT_EQ(many->GetIndex("s255"), 255);
    EXPECT_EQ(many->GetIndex("s256"), -1);
}

TEST_F(SoundsetTest, SetsAssignShadersPlayByIdentifierAndIndexAndSaveWithoutLoss)
{
    WriteData("sets/tug.sset", R"(<soundset version="1.0" name="a tug" def="tug">
  <sound id="engine" shader="gun.wav"><extra speed="3"><inner/></extra><ignored/></sound>
  <sound id="anchor" shader="lost_shader"><note text="kept"/></sound>
  <sound id="horn" shader="gun"/>
  <sound id="horn" shader="BELL"/>
  <sound id="tow"/>
  <sound id="unknown" shader="gun"/>
  <sound id="fire" shader="gun"/>
</soundset>
)");
    log.lines.clear();
    XSoundset* set = system->GetSoundset("sets/tug.sset");
    ASSERT_TRUE(set);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"4 Missing sound shader gun.wav", "4 Missing sound shader lost_shader"}))
        << "shader names are looked up as written";
    EXPECT_STREQ(set->GetName().cstr(), "sets/tug.sset");
    EXPECT_EQ(set->GetNumSounds(), 5u);
    EXPECT_EQ(set->GetSound("anchor"), nullptr) << "a missing shader leaves the sound unset";
    EXPECT_STREQ(set->GetRef(1).GetShaderName().cstr(), "lost_shader");
    EXPECT_STREQ(set->GetRef(1).GetXMLElement()->Value(), "note");
    ASSERT_TRUE(set->GetSound("horn"));
    EXPECT_STREQ(set->GetSound("horn")->GetShaderName().cstr(), "BELL") << "the last assignment";
    EXPECT_EQ(set->GetSound("Fire"), nullptr);
    EXPECT_EQ(set->GetSound("tow"), nullptr);

    EXPECT_EQ(system->Play(0, set, "anchor", 0, nullptr, 1.0f), SOUND_NOT_PLAYING);
    EXPECT_EQ(system->Play(0, set, "tow", 0, nullptr, 1.0f), SOUND_NOT_PLAYING);
    EXPECT_EQ(system->Play(0, set, "nothing", 0, nullptr, 1.0f), SOUND_NOT_PLAYING);
    EXPECT_NE(system->Play(0, set, "horn", 0, nullptr, 1.0f), SOUND_NOT_PLAYING);
    EXPECT_NE(system->Play(0, set, 3u, 0, nullptr, 1.0f), SOUND_NOT_PLAYING);
    EXPECT_EQ(system->Play(0, set, 1u, 0, nullptr, 1.0f), SOUND_NOT_PLAYING);
    EXPECT_EQ(system->played, (std::vector<std::string>{"bell", "bell"}));

    // An editor's round trip keeps the missing shader's name and the
    // attached elements.
    XSoundShader* gun = system->GetShader("gun", 0);
    set->SetSound(3, "gun", gun);
    ASSERT_TRUE(set->Save());
    set->Release();
    EXPECT_EQ(system->GetNumSoundsets(), 0u);
    TiXmlDocument saved;
    ASSERT_TRUE(saved.LoadFile((root / "data/sets/tug.sset").c_str()));
    const TiXmlElement* top = saved.RootElement();
    EXPECT_STREQ(top->Value(), "soundset");
    EXPECT_STREQ(top->Attribute("version", "").cstr(), "1.0");
    EXPECT_STREQ(top->Attribute("name", "").cstr(), "sets/tug.sset");
    EXPECT_STREQ(top->Attribute("def", "").cstr(), "Tug");
    std::vector<std::string> sounds;
    for (const TiXmlElement* e = top->FirstChildElement("sound"); e; e = e->NextSiblingElement("sound")) {
        std::string line = std::string(e->Attribute("id", "").cstr()) + ":" + e->Attribute("shader", "").cstr();
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            line += std::string(" <") + c->Value() + (c->FirstChildElement() ? " with child>" : ">");
        sounds.push_back(line);
    }
    EXPECT_EQ(sounds, (std::vector<std::string>{"anchor:lost_shader <note>", "engine:gun.wav <extra with child>",
                                                "horn:gun"}));

    set = system->GetSoundset("SETS/tug.sset");
    ASSERT_TRUE(set);
    EXPECT_STREQ(set->GetRef(0).GetShaderName().cstr(), "");
    EXPECT_STREQ(set->GetSound("horn")->GetShaderName().cstr(), "gun");
    EXPECT_STREQ(set->GetRef(2).GetXMLElement()->Attribute("speed", "").cstr(), "3");
    // Assigning the shader a sound holds already keeps one reference of it.
    XSoundShader* again = system->GetShader("gun", 0);
    const int held = again->RefCount();
    set->SetSound(3, "gun", again);
    EXPECT_EQ(again->RefCount(), held - 1);
    set->RemoveSound(3);
    EXPECT_EQ(set->GetSound("horn"), nullptr);
    set->Release();
}

TEST_F(SoundsetTest, ASetIsSharedWhileReferencedAndFailuresGiveNull)
{
    WriteData("sets/boat.sset", "<soundset def=\"Boat\"><sound id=\"horn\" shader=\"bell\"/></soundset>");
    XSoundset* first = system->GetSoundset("sets/boat.sset");
    XSoundset* second = system->GetSoundset("Sets/Boat.sset");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // One set, referenced twice: the second lookup made none of its own.
    EXPECT_EQ(system->GetNumSoundsets(), 1u);
    EXPECT_EQ(first->RefCount(), 2);
    EXPECT_EQ(std::string(second->GetName().cstr()), std::string(first->GetName().cstr()));
    ASSERT_TRUE(first->GetSoundsetDef());
    ASSERT_TRUE(system->GetSoundsetDef("boat"));
    EXPECT_EQ(std::string(first->GetSoundsetDef()->GetName().cstr()),
              std::string(system->GetSoundsetDef("boat")->GetName().cstr()));
    first->Release();
    second->Release();
    EXPECT_EQ(system->GetNumSoundsets(), 0u);
    XSoundset* third = system->GetSoundset("sets/boat.sset");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->RefCount(), 1);

    WriteData("sets/nodef.sset", "<soundset><sound id=\"horn\" shader=\"bell\"/></soundset>");
    WriteData("sets/unknown.sset", "<soundset def=\"plane\"/>");
    WriteData("sets/broken.sset", "<soundset def=\"boat\">");
    log.lines.clear();
    for (const char* path : {"sets/none.sset", "sets/nodef.sset", "sets/unknown.sset", "sets/broken.sset"})
        EXPECT_EQ(system->GetSoundset(path), nullptr) << path;
    EXPECT_TRUE(log.lines.empty());

    // Still referenced at shutdown: listed, with the shader the set holds.
    system->Cleanup();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"4 --- Sound shaders leaks: ---", "4 bell", "4 --- end ---",
                                                   "4 --- SoundSet leaks: ---", "4 sets/boat.sset", "4 --- end ---"}));
    delete system;
    system = nullptr;
    third->Release();
}
