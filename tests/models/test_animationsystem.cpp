#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "files/qlr_xml.h"
#include "files/qlr_xmlelementtable.h"
#include "models/models_fixture.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_animhooks.h"
#include "support/identity.h"

namespace qlr_test {

using AnimSystemTest = AnimTest;

TEST_F(AnimSystemTest, ModuleTypeAndTheGroupAll)
{
    EXPECT_EQ(system->GetTypeID(), 100019u);
    EXPECT_STREQ(system->GetTypeName(), "AnimationSystem");
    for (uint id : {100019u, 100000u, 0u})
        EXPECT_TRUE(system->HasType(id)) << id;
    EXPECT_TRUE(identity::IsSameItem(system, g_pAnimationSystem));
    const BoneGroupDef* all = system->GetBoneGroup("ALL");
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->IsFull());
    EXPECT_FALSE(all->IsZero());
    EXPECT_EQ(all->GetWeight(127), 1.0f);
    EXPECT_EQ(system->GetBoneGroups().Count(), 1u);
}

TEST_F(AnimSystemTest, IndicesGoToFixedBonesFirstThenTheSmallestFreeInEveryLinkedSkeleton)
{
    Skeletons("<skeleton name='A'><bone name='Spine'/><bone name='Head'/></skeleton>"
              "<skeleton name='B'><bone name='spine'/><bone name='Arm'/></skeleton>");
    ASSERT_TRUE(system->LoadSkeletons("anm/skeletons.xml"));
    ASSERT_EQ(system->GetNumBones(), 3u);
    const char* order[] = {"arm", "head", "spine"};
    for (uint i = 0; i < 3; ++i)
        EXPECT_STREQ(system->GetBoneName(i), order[i]);
    EXPECT_EQ(system->GetBoneExternIndex("ARM"), 0u);
    EXPECT_EQ(system->GetBoneExternIndex("head"), 0u);
    EXPECT_EQ(system->GetBoneExternIndex("Spine"), 1u);
    EXPECT_EQ(system->GetBoneIndex("SPINE"), 2u);
    EXPECT_STREQ(system->GetBoneName(CStr("HeAd")), "head");
    EXPECT_EQ(system->GetBoneIndex("leg"), 0xFFFFFFFFu);
    EXPECT_EQ(system->GetSkeletonBoneExternIndex("A", "spine"), 1u);
    EXPECT_EQ(system->GetSkeletonBonePosition("B", 1), 0);
    EXPECT_EQ(system->GetSkeletonBonePosition("B", 0), 1);
    EXPECT_TRUE(log.lines.empty()) << LogText();

    // A second skeleton file changes nothing.
    Skeletons("<skeleton name='C'><bone name='tail'/></skeleton>");
    EXPECT_FALSE(system->LoadSkeletons("anm/skeletons.xml"));
    EXPECT_EQ(system->GetNumBones(), 3u);
    EXPECT_EQ(system->GetNumSkeletons(), 2u);
}

TEST_F(AnimSystemTest, SkeletonElementsThatCannotBeMappedAreSkippedWithAMessage)
{
    std::string many;
    for (int i = 0; i < 97; ++i)
        many += "<bone name='b" + std::to_string(i) + "'/>";
    const std::string longName(64, 'x');
    Skeletons("<skeleton name='A'><bone name='Spine' index='5'/><bone name='Spine'/></skeleton>"
              "<skeleton name='B'><bone name='spine' index='6'/><bone name='neck' index='96'/>"
              "<bone name='jaw' index='-1'/><bone name='" + longName + "'/><bone name='" + longName.substr(1) +
              "'/></skeleton>"
              "<skeleton name='Big'>" + many + "</skeleton><skeleton/>");
    ASSERT_TRUE(system->LoadSkeletons("anm/skeletons.xml"));
    std::vector<std::string> lines = Logged(4);
    auto has = [&](const std::string& text) {
        for (const std::string& l : lines)
            if (l == text)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Skeleton A has duplicite bone spine")) << LogText();
    EXPECT_TRUE(has("Skeleton 'B' is trying to map bone 'spine' to index '6', but it was already mapped to '5'"))
        << LogText();
    EXPECT_TRUE(has("Skeleton 'B' maps bone 'neck' to index '96', outside 0..95; bone skipped")) << LogText();
    EXPECT_TRUE(has("Skeleton 'B' maps bone 'jaw' to index '-1', outside 0..95; bone skipped")) << LogText();
    EXPECT_TRUE(has("Skeleton 'Big' has more than 96 bones, bone 'b96' skipped")) << LogText();
    EXPECT_TRUE(has("Skeleton 'B': bone name '" + longName.substr(1) + "...' is longer than 63 characters, skipped"))
        << LogText();
    EXPECT_EQ(system->GetBoneExternIndex("spine"), 5u);
    EXPECT_EQ(system->GetSkeletonBoneExternIndex("B", "spine"), 0xFFFFFFFFu); // not added to B
    EXPECT_EQ(system->GetSkeletonBonePosition("B", 5), -1);
    EXPECT_EQ(system->GetBoneExternIndex(CStr(longName.substr(1).c_str())), 0u); // 63 characters fit
    EXPECT_EQ(system->GetSkeletonBoneExternIndex("Big", "b95"), 95u);
    EXPECT_EQ(system->GetBoneIndex("b96"), 0xFFFFFFFFu);
}

TEST_F(AnimSystemTest, BoneVariablesOfScriptsReceiveTheirIndices)
{
    ASSERT_TRUE(Load("int B_Spine;\nconst int B_Head = 42;\nfloat B_Arm;\nint B_Unknown = 7;\nint B_" +
                     std::string(64, 'q') + " = 3;\nvoid main() {}\n"));
    Skeletons("<skeleton name='A'><bone name='Head'/><bone name='Spine'/><bone name='Arm'/></skeleton>");
    ASSERT_TRUE(system->LoadSkeletons("anm/skeletons.xml"));
    EXPECT_EQ(IntOf("B_Spine"), 2);
    EXPECT_EQ(IntOf("B_Head"), 42);
    EXPECT_EQ(FloatOf("B_Arm"), 0.0f);
    EXPECT_EQ(IntOf("B_Unknown"), 7);
    std::vector<std::string> lines = Logged(4);
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 2u) << LogText();
    EXPECT_EQ(lines[0].rfind("Bone index variable 'B_qqq", 0), 0u);
    EXPECT_EQ(lines[1], "Cannot set bone index variable 'B_Head'");
}

TEST_F(AnimSystemTest, PivotsAreCaseSensitiveAndRangeChecked)
{
    Write("anm/pivots.xml", "<pivots><pivot name='Hand' index='3'/><pivot name='hand' index='4'/>"
                            "<pivot name='Hand' index='9'/><pivot name='Big' index='256'/>"
                            "<pivot name='Neg' index='-1'/><pivot name='Top' index='255'/>"
                            "<pivot index='1'/><pivot name='Zero'/></pivots>");
    ASSERT_TRUE(system->LoadPivots("anm/pivots.xml"));
    EXPECT_EQ(system->GetPivotIndex("Hand"), 3u);
    EXPECT_EQ(system->GetPivotIndex("hand"), 4u);
    EXPECT_EQ(system->GetPivotIndex("HAND"), 0xFFFFFFFFu);
    EXPECT_EQ(system->GetPivotIndex("Top"), 255u);
    EXPECT_EQ(system->GetPivotIndex("Zero"), 0u);
    EXPECT_EQ(system->GetPivotIndex("Big"), 0xFFFFFFFFu);
    EXPECT_EQ(Logged(4), (std::vector<std::string>{"Pivot's 'Big' index (256) is out of range",
                                                   "Pivot's 'Neg' index (-1) is out of range"}));

    // Bones take their pivot from a script int, a pivot name or the number.
    ASSERT_TRUE(Load("int P_Script = 77;\nfloat P_Float = 1.5;\nvoid main() {}\n"));
    Skeletons("<skeleton name='A'><bone name='a' pivot='P_Script'/><bone name='b' pivot='Hand'/>"
              "<bone name='c' pivot='12'/><bone name='d' pivot='P_Float'/><bone name='e'/></skeleton>");
    ASSERT_TRUE(system->LoadSkeletons("anm/skeletons.xml"));
    const uint expected[] = {77, 3, 12, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (uint i = 0; i < 5; ++i)
        EXPECT_EQ(system->GetBonePivotIndex(i), expected[i]) << i;
}

TEST_F(AnimSystemTest, BrokenOrMissingFilesAreReported)
{
    Write("anm/broken.xml", "<pivots><pivot name='a'></pivots>");
    EXPECT_FALSE(system->LoadPivots("anm/broken.xml"));
    EXPECT_FALSE(system->LoadSkeletons("anm/missing.xml"));
    // Bone groups and definitions stay true, with the message.
    EXPECT_TRUE(system->LoadBoneGroups("anm/broken.xml"));
    EXPECT_TRUE(system->LoadAnimsetDefinitions("anm/missing.xml"));
    std::vector<std::string> lines = Logged(4);
    ASSERT_EQ(lines.size(), 8u) << LogText();
    EXPECT_EQ(lines[0], "Can't load anm/broken.xml");
    EXPECT_NE(lines[1].find(", line 1, column "), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "Can't load anm/missing.xml");
    EXPECT_EQ(lines[4], "Can't load anm/broken.xml");
    EXPECT_EQ(lines[6], "Can't load anm/missing.xml");
}

TEST_F(AnimSystemTest, BoneGroupsTakeMembersAboveHalfWeight)
{
    Skeletons("<skeleton name='A'><bone name='spine' index='2'/><bone name='head' index='7'/>"
              "<bone name='arm' index='95'/></skeleton>");
    ASSERT_TRUE(system->LoadSkeletons("anm/skeletons.xml"));
    Write("anm/bonegroups.xml", "<groups><bonegroup name='Upper'><bone name='Spine' weight='0.51'/>"
                                "<bone name='head' weight='0.5'/><bone name='arm' weight='1'/>"
                                "<bone name='leg' weight='1'/><bone name='spine'/></bonegroup>"
                                "<bonegroup name='upper'/><bonegroup name='Empty'><bone name='head'/></bonegroup>"
                                "<bonegroup/></groups>");
    ASSERT_TRUE(system->LoadBoneGroups("anm/bonegroups.xml"));
    const BoneGroupDef* upper = system->GetBoneGroup("UPPER");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->GetMask(), BoneMask(4, 0, 0x80000000u, 0));
    EXPECT_EQ(upper->GetWeight(2), 1.0f);
    EXPECT_EQ(upper->GetWeight(7), 0.0f);
    EXPECT_FALSE(upper->IsFull());
    ASSERT_TRUE(system->GetBoneGroup("empty"));
    EXPECT_TRUE(system->GetBoneGroup("empty")->IsZero());
    EXPECT_EQ(system->GetBoneGroups().Count(), 3u);
    EXPECT_EQ(Logged(4), (std::vector<std::string>{"Bone 'leg' in bonegroup 'Upper' is not defined",
                                                   "BoneGroup 'upper' already exists"}));
}

TEST_F(AnimSystemTest, TheStatisticCountsTheModuleItsSkeletonsAndGroups)
{
    const int withModule = MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS);
    EXPECT_GT(withModule, statBefore);
    Skeletons("<skeleton name='A'><bone name='a'/></skeleton><skeleton name='B'><bone name='b'/></skeleton>");
    ASSERT_TRUE(system->LoadSkeletons("anm/skeletons.xml"));
    EXPECT_GT(MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS), withModule);
    system->UnloadBoneGroups();
    EXPECT_EQ(system->GetBoneGroup("all"), nullptr);
}

// Everything the four files fill that can be asked for, as text.
std::string AnimRegistryText(AnimationSystem& s)
{
    std::string out;
    for (uint i = 0; i < s.GetNumBones(); ++i)
        out += std::string("bone ") + s.GetBoneName(i) + " " + std::to_string(s.GetBoneExternIndex(i)) + " " +
               std::to_string(s.GetBonePivotIndex(i)) + "\n";
    for (const char* pivot : {"Hand", "Root", "Big", "hand"})
        out += std::string("pivot ") + pivot + " " + std::to_string(s.GetPivotIndex(pivot)) + "\n";
    for (const char* skeleton : {"A", "B"})
        for (uint e = 0; e < MAX_BONES; ++e)
            if (s.GetSkeletonBonePosition(skeleton, e) >= 0)
                out += std::string("skeleton ") + skeleton + " " + std::to_string(e) + " " +
                       std::to_string(s.GetSkeletonBonePosition(skeleton, e)) + "\n";
    for (const char* group : {"upper", "lower", "all"}) {
        const BoneGroupDef* g = s.GetBoneGroup(group);
        out += std::string("group ") + group;
        for (uint w = 0; g && w < 4; ++w)
            out += " " + std::to_string(g->GetMask().GetUInt32(w));
        out += "\n";
    }
    for (AnimsetDef* def : s.GetAnimsetDefs()) {
        out += std::string("def ") + (def->GetName().cstr() ? def->GetName().cstr() : "(null)") + ":";
        for (const AnimsetDef::Def& d : def->GetDefs())
            out += std::string(" ") + d.id + "=" + (d.value ? "'" + std::string(d.value) + "'" : "null");
        for (const AnimAttr& a : def->GetAttributes())
            out += std::string(" @") + a.name + "/" + std::to_string(a.type);
        for (const AnimAction& a : def->GetActions())
            out += std::string(" !") + a.name + "/" + (a.handler ? a.handler : "null") + "/" +
                   std::to_string(a.paramType);
        out += "\n";
    }
    return out;
}

// The four definition files of a small registry, with the faults the
// readers skip.
const char* const kAnimRegistryFiles[][2] = {
    {"anm/pivots.xml", "<pivots><!-- hands --><pivot name='Hand' index='3'/>\r\n"
                       "<pivot name=\"Root\" index=\"0\" index=\"1\"/><pivot name='Big' index='300'/>"
                       "<pivot name='Hand' index='5'/><pivot index='2'/></pivots>"},
    {"anm/skeletons.xml", "<skeletons><skeleton name='A'><bone name='Spine' pivot='Hand'/>"
                          "<bone name='Head' index='4'/><bone name='spine'/><bone name='Jaw' pivot='Root'/>"
                          "</skeleton>\n<skeleton name='B'><bone name='spine'/><bone name='Arm' pivot='7'/>"
                          "<bone name='head' index='5'/><bone/></skeleton><skeleton><bone name='x'/></skeleton>"
                          "</skeletons>"},
    {"anm/bonegroups.xml", "<groups><bonegroup name='Upper'><bone name='spine' weight='1'/>"
                           "<bone name='leg' weight='1'/><bone name='arm' weight='0.5'/></bonegroup>"
                           "<bonegroup name='upper'/><bonegroup name='lower'><bone name='JAW' weight='0.7'/>"
                           "<bone name='head' weight='1' weight='0'/></bonegroup></groups>"},
    {"anm/animsetdef.xml",
     "<defs><setdef name='Base'><attributes><attribute name='speed' type='float'/>"
     "<attribute name='speed' type='int'/><attribute type='bool'/></attributes>"
     "<actions><action name='Step' handler='script' param='int'/><action name='Wave' handler=''/></actions>"
     "<anm id='walk'>  two \t words  </anm><anm id='idle'><!-- none --></anm><anm id='run'/><anm>x</anm>"
     "</setdef><other/><setdef name='Child' parent='BASE'><anm id='walk'>other</anm>"
     "<anm id='jump'>up<x/>more</anm></setdef><setdef parent='nobody'><anm id='a'>b</anm></setdef></defs>"},
};

TEST_F(AnimSystemTest, TheFilesFillTheSameRegistriesWhetherReadAsTablesOrAsDocuments)
{
    // Read once as they are (element tables), once with a declaration in
    // front, which leaves them to the document.
    std::string results[2];
    std::vector<std::string> messages[2];
    for (int pass = 0; pass < 2; ++pass) {
        const std::string lead = pass ? "<?xml version='1.0'?>\n" : "";
        for (auto& file : kAnimRegistryFiles) {
            Write(file[0], lead + file[1]);
            XmlElementTable table;
            EXPECT_EQ(table.Parse((lead + file[1]).c_str()), pass == 0) << file[0];
        }
        const size_t before = Logged(4).size();
        AnimationSystem s;
        s.SetCurrent();
        EXPECT_TRUE(s.LoadAnimsetDefinitions("anm/animsetdef.xml"));
        EXPECT_TRUE(s.LoadPivots("anm/pivots.xml"));
        EXPECT_TRUE(s.LoadSkeletons("anm/skeletons.xml"));
        EXPECT_TRUE(s.LoadBoneGroups("anm/bonegroups.xml"));
        results[pass] = AnimRegistryText(s);
        const std::vector<std::string> all = Logged(4);
        messages[pass].assign(all.begin() + static_cast<long>(before), all.end());
        system->SetCurrent();
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_NE(results[0].find("def Base: idle=null run=null walk='two words' @speed/3 !Step/script/2 !Wave//0"),
              std::string::npos)
        << results[0];
    EXPECT_NE(results[0].find("pivot Root 1"), std::string::npos) << results[0];
    EXPECT_EQ(messages[0].size(), 5u) << LogText();
}

// Without the engine's string pool the names the registries keep are
// pooled all the same: they outlive the documents and buffers they were read
// from, and the registries fill as they do with the pool.
TEST_F(AnimSystemTest, NamesOutliveTheirTextsWithoutTheEnginePool)
{
    for (auto& file : kAnimRegistryFiles)
        Write(file[0], file[1]);
    auto readRegistries = [&] {
        AnimationSystem s;
        s.SetCurrent();
        s.LoadAnimsetDefinitions("anm/animsetdef.xml");
        s.LoadPivots("anm/pivots.xml");
        s.LoadSkeletons("anm/skeletons.xml");
        s.LoadBoneGroups("anm/bonegroups.xml");
        std::string text = AnimRegistryText(s);
        system->SetCurrent();
        return text;
    };
    const std::string pooled = readRegistries();

    struct PoolAside {
        StaticBuffer* saved = g_pStatic;
        PoolAside() { g_pStatic = nullptr; }
        ~PoolAside() { g_pStatic = saved; }
    } aside;
    EXPECT_EQ(readRegistries(), pooled);

    // Names handed over in a buffer that is overwritten once they are kept.
    char text[32];
    AnimsetDef def(CStr(std::strcpy(text, "Walker")), nullptr);
    BoneGroupDef group(CStr(std::strcpy(text, "Upper")));
    AnimInfo info;
    {
        std::string xml = "<setdef><attributes><attribute name='pace' type='float'/></attributes>"
                          "<actions><action name='Say' handler='voice' param='string'/></actions>"
                          "<anm id='talk'>lips</anm></setdef>";
        TiXmlDocument document;
        document.Parse(xml.c_str());
        ASSERT_FALSE(document.Error());
        ASSERT_TRUE(def.Load(document.RootElement()));
        ASSERT_EQ(info.AddAnimHook(&def, 2.0f, 0, CStr(std::strcpy(text, "hello"))), 0u);
        std::fill(xml.begin(), xml.end(), '#');
    }
    std::memset(text, '#', sizeof(text));
    EXPECT_EQ(def.GetName(), CStr("Walker"));
    EXPECT_EQ(group.GetName(), CStr("Upper"));
    EXPECT_STREQ(def.GetAttributeName(0), "pace");
    EXPECT_STREQ(def.GetAction(0).name, "Say");
    EXPECT_STREQ(def.GetAction(0).handler, "voice");
    ASSERT_EQ(def.GetDefs().Count(), 1u);
    EXPECT_STREQ(def.GetDefs()[0].id, "talk");
    EXPECT_STREQ(def.GetDefs()[0].value, "lips");
    EXPECT_STREQ(info.GetAnimHook(0).action, "Say");
    EXPECT_STREQ(info.GetAnimHook(0).param, "hello");
}

} // namespace qlr_test
