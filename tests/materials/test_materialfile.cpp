// Material text files: reading a material file with its includes into a
// collection and the material system, the messages of bad lines, file
// tracking, and saving changed files back (through a temporary file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "files/qlr_tparser.h"
#include "matsrc_fixture.h"
#include "support/alloc_sweep.h"
#include "support/fs_fixture.h"
#include "support/temp_folder.h"
#include "material_identity.h"

using namespace qlr;
using namespace matsrc;
using material_identity::ClassName;
using material_identity::MaterialKey;
using material_identity::SameCounted;
using material_identity::ScriptTypeName;
using material_identity::VariableName;

namespace {

class FileTest : public MatSrcTest {
protected:
    void SetUp() override
    {
        MatSrcTest::SetUp();
        CParser::Init();
        fs = CreateFileSystem((root / "profile").c_str(), false);
        ASSERT_NE(fs, nullptr);
        std::filesystem::create_directories(root / "data");
        ASSERT_TRUE(static_cast<IFileSystem*>(fs)->Add((root / "data").c_str(), 0, "data", 0));
        collection = new MaterialSourceCollection(system, script);
    }
    void TearDown() override
    {
        delete collection;
        delete fs;
        MatSrcTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { fsfix::Write(root / ("data/" + name), text); }
    std::string Read(const std::string& name) { return fsfix::ReadFileText(root / ("data/" + name)); }
    // Loads one block of lines as a file of its own.
    bool LoadBlock(const std::string& lines, const std::string& name = "materials/one.h")
    {
        Write(name, lines);
        return collection->LoadMaterialsFromScript(CStr(name.c_str()), true);
    }
    MaterialSource* Source(const char* name) { return collection->FindMaterial(CStr(name)); }

    TempFolder root;
    FileSystem* fs = nullptr;
    MaterialSourceCollection* collection = nullptr;
};

const char* const MAIN = "#include \"materials/trees.h\"\n"
                         "#include \"materials/rocks.h\"\n";

const char* const TREES = "material \"materials/trees/oak\": Rec\n"
                          "{\n"
                          "\tdescription \"An oak\"\n"
                          "\tscale 0.75\n"
                          "\ttint 0x80ff0000\n"
                          "\tdiffuse \"textures/oak\", \"textures/oak2\" alpha anim(2.7)\n"
                          "\tsort translucent\n"
                          "\tsortbias 200\n"
                          "\tcull none\n"
                          "\tpassmask nolight\n"
                          "\tsurfparm nodraw\n"
                          "\tsurfparm Metal\n"
                          "\ttcmod scale 0 0 2 2\n"
                          "\ttcmod shift (gScale) 0.5\n"
                          "\tqer_editorimage \"textures/oak.tga\"\n"
                          "}\n"
                          "material \"materials/trees/ash\": Other\n"
                          "{\n"
                          "\tcount (gCount)\n"
                          "\tlabel \"bark\"\n"
                          "\tflag true\n"
                          "\tdistance -1\n"
                          "\tenv $renderview\n"
                          "}\n";

const char* const ROCKS = "material \"materials/rocks/granite\"\n"
                          "{\n"
                          "\tcastshadow true\n"
                          "\tsurfparm dust\n"
                          "}\n"
                          "material \"materials/rocks/basalt\": Rec\n"
                          "{\n"
                          "\toffset (gVec)\n"
                          "\tdiffuse \"textures/basalt\" anim(Ship speed)\n"
                          "\tfogparms 1 \"two\" 3\n"
                          "\tvcmod sin 0 1 (Ship speed) 0.5\n"
                          "}\n";

TEST_F(FileTest, FixtureLoadsWithIncludes)
{
    Write("materials/materials.h", MAIN);
    Write("materials/trees.h", TREES);
    Write("materials/rocks.h", ROCKS);
    ASSERT_TRUE(collection->LoadMaterialsFromScript("materials/materials.h", true)) << ::testing::PrintToString(log);
    EXPECT_EQ(collection->GetMaterials().Count(), 4u);
    ASSERT_EQ(collection->GetNumFiles(), 2u);
    EXPECT_STREQ(collection->GetFileName(0), "materials/trees.h");
    EXPECT_STREQ(collection->GetFileName(1), "materials/rocks.h");

    MaterialSource* oak = Source("MATERIALS/TREES/OAK");
    ASSERT_NE(oak, nullptr);
    EXPECT_EQ(oak->GetFileIndex(), 0);
    EXPECT_STREQ(oak->GetDescription(), "An oak");
    EXPECT_FALSE(oak->IsChanged());
    Material* m = oak->GetMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ClassName(m->GetMaterialClass()), ClassName(cls));
    EXPECT_FLOAT_EQ(m->GetScalar(V_SCALE), 0.75f);
    EXPECT_STREQ(oak->GetVariable(CStr("tint"))->GetText(), "0.0000 0.0000 1.0000 0.5020");
    MaterialVarTexture* diffuse = m->GetTexture(V_DIFFUSE);
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(diffuse->count, 2u);
    EXPECT_EQ(diffuse->rate, 200u);
    auto* tex = dynamic_cast<MaterialSource::MatSrcVarTexture*>(oak->GetVariable(CStr("diffuse")));
    ASSERT_NE(tex, nullptr);
    EXPECT_FLOAT_EQ(tex->m_fAnimRate, 2.0f);
    EXPECT_TRUE(tex->IsFlagSet("anim"));
    EXPECT_TRUE(tex->IsFlagSet("alpha"));
    EXPECT_EQ(m->GetSortType(), SORT_TRANSLUCENT);
    EXPECT_EQ(m->GetSortBias(), 15);
    EXPECT_FALSE(m->IsCulling());
    EXPECT_FALSE(m->IsPassEnabled(6));
    auto* pass = dynamic_cast<MaterialSource::MatSrcVarFlags*>(oak->GetVariable(CStr("passmask")));
    ASSERT_NE(pass, nullptr);
    ASSERT_EQ(pass->GetNumFlags(), 2u);
    EXPECT_STREQ(pass->GetFlag(0), "nolight");
    EXPECT_STREQ(pass->GetFlag(1), "solid");
    EXPECT_EQ(m->GetSurfParms(), 0x80u | (3u << 24));
    EXPECT_STREQ(oak->GetVariable(CStr("physmaterial"))->GetText(), "Metal");
    ASSERT_EQ(oak->GetNumDeformFuncs(), 2u);
    EXPECT_EQ(m->GetDeformFunc(0)->type, 7);
    EXPECT_EQ(VariableName(m->GetDeformFunc(1)->parms[0]->ref), "gScale");
    EXPECT_STREQ(oak->GetVariable(CStr("qer_editorimage"))->GetText(), "\"textures/oak.tga\"");

    MaterialSource* ash = Source("materials/trees/ash");
    ASSERT_NE(ash, nullptr);
    Material* a = ash->GetMaterial();
    EXPECT_EQ(ClassName(a->GetMaterialClass()), ClassName(other));
    EXPECT_EQ(VariableName(a->GetVariable(V_COUNT)->ref), "gCount");
    EXPECT_STREQ(a->GetString(V_LABEL), "bark");
    EXPECT_TRUE(a->GetBoolean(V_FLAG));
    EXPECT_EQ(a->GetMaxDistance(), 0x7FFFFFFF);
    ASSERT_NE(a->GetTexture(V_ENV), nullptr);

    MaterialSource* granite = Source("materials/rocks/granite");
    ASSERT_NE(granite, nullptr);
    EXPECT_EQ(granite->GetFileIndex(), 1);
    EXPECT_EQ(granite->GetMaterialClass(), nullptr);
    EXPECT_TRUE(granite->GetMaterial()->IsShadowCaster());
    EXPECT_EQ(granite->GetMaterial()->GetSurfParms(), 0x80000u);

    MaterialSource* basalt = Source("materials/rocks/basalt");
    ASSERT_NE(basalt, nullptr);
    const MaterialSource::MatSrcVar* frame = basalt->GetVariable(CStr("diffuse"));
    EXPECT_EQ(VariableName(frame->GetReference().variable), "speed");
    EXPECT_EQ(ScriptTypeName(frame->GetReference().cls), "Ship");
    EXPECT_STREQ(basalt->GetVariable(CStr("fogparms"))->GetText(), "1 \"two\" 3");
    ASSERT_EQ(basalt->GetNumDeformFuncs(), 1u);
    EXPECT_EQ(VariableName(basalt->GetDeformFuncs(0)->parms[2].GetReference().variable), "speed");
    EXPECT_TRUE(basalt->GetMaterial()->NeedsVertexProcessing());
}

// Read without keeping, each block's source lives in memory that serves
// the next block again; every material is updated as a kept read does.
TEST_F(FileTest, ReadingWithoutKeepingUpdatesEveryMaterial)
{
    Write("materials/materials.h", MAIN);
    Write("materials/trees.h", TREES);
    Write("materials/rocks.h", ROCKS);
    MaterialSourceCollection loose(system, script);
    ASSERT_TRUE(loose.LoadMaterialsFromScript("materials/materials.h", false)) << ::testing::PrintToString(log);
    EXPECT_EQ(loose.GetMaterials().Count(), 0u);
    Material* oak = system->FindMaterial("materials/trees/oak");
    ASSERT_NE(oak, nullptr);
    EXPECT_FLOAT_EQ(oak->GetScalar(V_SCALE), 0.75f);
    ASSERT_NE(oak->GetTexture(V_DIFFUSE), nullptr);
    EXPECT_EQ(oak->GetTexture(V_DIFFUSE)->count, 2u);
    EXPECT_EQ(oak->GetSurfParms(), 0x80u | (3u << 24));
    ASSERT_EQ(oak->GetNumDeformFuncs(), 2u);
    EXPECT_EQ(oak->GetDeformFunc(0)->type, 7);
    EXPECT_EQ(VariableName(oak->GetDeformFunc(1)->parms[0]->ref), "gScale");
    oak->Release();
    Material* basalt = system->FindMaterial("materials/rocks/basalt");
    ASSERT_NE(basalt, nullptr);
    EXPECT_TRUE(basalt->NeedsVertexProcessing());
    ASSERT_NE(basalt->GetTexture(V_DIFFUSE), nullptr);
    EXPECT_EQ(VariableName(basalt->GetTexture(V_DIFFUSE)->ref), "speed");
    basalt->Release();
}

// A kept source's lists outgrow their first room in the collection's
// memory: every variable, texture name and deform function stays, in order,
// also once the collection is gone.
TEST_F(FileTest, KeptSourceListsGrowInOrder)
{
    ASSERT_TRUE(LoadBlock("material \"materials/many\": Rec\n{\n"
                          "\tscale 0.25\n\ttint \"1 0 0 1\"\n\tcount 3\n\tflag false\n\toffset \"1 2 3 4\"\n"
                          "\tlabel \"x\"\n\tsort translucent\n\tsortbias 2\n\tcastshadow true\n\tqer_note a b\n"
                          "\tdiffuse \"t/1\", \"t/2\", \"t/3\", \"t/4\", \"t/5\" clamp\n"
                          "\ttcmod shift 1 2\n\ttcmod rotate 3 0 0\n\ttcmod scale 0 0 2 2\n\ttcmod shift2 4 5\n"
                          "\tcount 9\n}\n"));
    MaterialSource* many = Source("materials/many");
    ASSERT_NE(many, nullptr);
    collection->RemoveMaterial(many);
    delete collection;
    collection = nullptr;

    const std::vector<std::string> names = {"scale",    "tint",       "count",    "flag",    "offset", "label",
                                            "sort",     "sortbias",   "castshadow", "qer_note", "diffuse"};
    const std::vector<std::string> texts = {"0.25", "1 0 0 1", "9", "false", "1 2 3 4", "x",
                                            "translucent", "2", "true", "a b", ""};
    ASSERT_EQ(many->GetNumVariables(), names.size());
    for (uint i = 0; i < names.size(); ++i) {
        EXPECT_STREQ(many->GetVariable(i)->GetName(), names[i].c_str()) << i;
        EXPECT_STREQ(many->GetVariable(i)->GetText(), texts[i].c_str()) << names[i];
    }
    auto* tex = dynamic_cast<MaterialSource::MatSrcVarTexture*>(many->GetVariable(CStr("diffuse")));
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->GetNumTextures(), 5u);
    for (uint i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(tex->GetTexture(i)), "t/" + std::to_string(i + 1));
    ASSERT_EQ(many->GetNumDeformFuncs(), 4u);
    const std::vector<int> types = {8, 9, 6, 12};
    for (uint i = 0; i < 4; ++i)
        EXPECT_EQ(many->GetDeformFuncs(i)->type, types[i]) << i;
    EXPECT_STREQ(many->GetDeformFuncs(3)->parms[1].GetText(), "5");
    // Still growing once the collection is gone.
    tex->AddTexture("t/6");
    EXPECT_STREQ(tex->GetTexture(5), "t/6");
    EXPECT_STREQ(tex->GetTexture(0), "t/1");
    delete many;
}

// Kept sources share their collection's memory. One taken out of the
// collection outlives it, with its texts, variables and deform functions,
// and stays editable; one destroyed in the collection goes at once.
TEST_F(FileTest, SourceTakenOutOutlivesItsCollection)
{
    ASSERT_TRUE(LoadBlock("material \"materials/a\": Rec\n{\n\tdescription \"first of two\"\n\tcount 4\n"
                          "\tdiffuse \"textures/x\", \"textures/y\" clamp\n\ttcmod shift 0.5 0.25\n}\n"
                          "material \"materials/b\": Rec\n{\n\tcount 5\n}\n"));
    MaterialSource* a = Source("materials/a");
    ASSERT_NE(a, nullptr);
    collection->RemoveMaterial(a);
    collection->DestroyMaterial(Source("materials/b"));
    delete collection;
    collection = nullptr;

    EXPECT_STREQ(a->GetDescription(), "first of two");
    EXPECT_STREQ(a->GetVariable(CStr("count"))->GetText(), "4");
    const std::string longText(200, '7');
    ASSERT_NE(a->SetVariable(CStr("count"), CStr(longText.c_str())), nullptr);
    ASSERT_NE(a->SetVariable(CStr("label"), CStr("new")), nullptr);
    ASSERT_EQ(a->GetNumDeformFuncs(), 1u);
    EXPECT_STREQ(a->GetDeformFuncs(0)->parms[1].GetText(), "0.25");
    auto* tex = dynamic_cast<MaterialSource::MatSrcVarTexture*>(a->GetVariable(CStr("diffuse")));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->GetNumTextures(), 2u);
    EXPECT_TRUE(tex->IsFlagSet("clamp"));
    a->SetVariable(CStr("count"), CStr("6"));
    a->UpdateMaterial();
    EXPECT_EQ(a->GetMaterial()->GetInteger(V_COUNT), 6);
    EXPECT_STREQ(a->GetMaterial()->GetString(V_LABEL), "new");
    auto* copy = new MaterialSource(*a);
    delete a;
    EXPECT_STREQ(copy->GetVariable(CStr("label"))->GetText(), "new");
    EXPECT_STREQ(copy->GetDescription(), "first of two");
    delete copy;
}

// A flag list longer than the names a variable keeps in itself takes its
// further room in the collection's memory: it stays, in order, with the
// source once the collection is gone, and grows and copies from there.
TEST_F(FileTest, LongFlagListOutlivesItsCollection)
{
    ASSERT_TRUE(LoadBlock("material \"materials/flags\": Rec\n{\n"
                          "\tdiffuse \"t/1\" alpha clamp nomipmap noresize cube nofilter\n}\n"));
    MaterialSource* source = Source("materials/flags");
    ASSERT_NE(source, nullptr);
    collection->RemoveMaterial(source);
    delete collection;
    collection = nullptr;
    auto* tex = dynamic_cast<MaterialSource::MatSrcVarTexture*>(source->GetVariable(CStr("diffuse")));
    ASSERT_NE(tex, nullptr);
    const std::vector<std::string> flags = {"alpha", "clamp", "nomipmap", "noresize", "cube", "nofilter"};
    ASSERT_EQ(tex->GetNumFlags(), flags.size());
    for (uint i = 0; i < flags.size(); ++i)
        EXPECT_EQ(tex->GetFlag(i), flags[i]) << i;
    EXPECT_TRUE(tex->SetFlag("anim"));
    EXPECT_STREQ(tex->GetFlag(6), "anim");
    auto* copy = new MaterialSource(*source);
    delete source;
    auto* copied = dynamic_cast<MaterialSource::MatSrcVarTexture*>(copy->GetVariable(CStr("diffuse")));
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetNumFlags(), 7u);
    EXPECT_STREQ(copied->GetFlag(5), "nofilter");
    EXPECT_TRUE(copied->IsFlagSet("anim"));
    delete copy;
}

// Sources read into one collection come from several chunks of its memory
// and from several readings: the set stays in address order, so every
// source is found by name and taken out or destroyed by its address. The
// same material read again through another collection, in other letters,
// is the one the system has, and the reading keeps no reference to it.
TEST_F(FileTest, SourcesOfSeveralReadingsStayInAddressOrder)
{
    const auto blocks = [](const std::string& prefix) {
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += "material \"" + prefix + std::to_string(i) + "\": Rec\n{\n\tdescription \"d\"\n\tscale 0.5\n"
                    "\tdiffuse \"t/" + prefix + std::to_string(i) + "\" clamp\n\ttcmod shift 1 2\n}\n";
        return text;
    };
    ASSERT_TRUE(LoadBlock(blocks("materials/a"), "materials/a.h"));
    ASSERT_TRUE(LoadBlock(blocks("materials/b"), "materials/b.h"));
    const Set<MaterialSource*>& set = collection->GetMaterials();
    const auto ascending = [&set] {
        return std::adjacent_find(set.begin(), set.end(), [](const MaterialSource* x, const MaterialSource* y) {
                   return !(x < y);
               }) == set.end();
    };
    ASSERT_EQ(set.Count(), 600u);
    EXPECT_TRUE(ascending());
    for (const char* prefix : {"materials/a", "materials/b"}) {
        for (int i = 0; i < 300; ++i) {
            const std::string name = prefix + std::to_string(i);
            MaterialSource* source = Source(name.c_str());
            ASSERT_NE(source, nullptr) << name;
            EXPECT_EQ(source->GetName(), name);
            ASSERT_NE(source->GetCollection(), nullptr) << name;
            EXPECT_GE(source->GetCollection()->GetMaterials().Find(source), 0) << name; // the one holding it
            EXPECT_GE(set.Find(source), 0) << name;
        }
    }

    collection->DestroyMaterial(Source("materials/a7"));
    collection->DestroyMaterial(Source("materials/b299"));
    MaterialSource* taken = Source("materials/b0");
    collection->RemoveMaterial(taken);
    EXPECT_EQ(set.Count(), 597u);
    EXPECT_TRUE(ascending());
    EXPECT_EQ(Source("materials/a7"), nullptr);
    EXPECT_EQ(Source("materials/b0"), nullptr);
    EXPECT_EQ(set.Find(taken), -1);
    delete taken;

    Material* material = system->FindMaterial("materials/a1");
    ASSERT_NE(material, nullptr);
    const int references = material->RefCount();
    Write("materials/again.h", "material \"MATERIALS/A1\": Rec\n{\n\tscale 0.25\n}\n");
    MaterialSourceCollection again(system, script);
    ASSERT_TRUE(again.LoadMaterialsFromScript("materials/again.h", true));
    ASSERT_NE(again.FindMaterial("materials/a1"), nullptr);
    EXPECT_EQ(MaterialKey(again.FindMaterial("materials/a1")->GetMaterial()), MaterialKey(material));
    EXPECT_TRUE(SameCounted(again.FindMaterial("materials/a1")->GetMaterial(), material));
    EXPECT_EQ(material->RefCount(), references);
    EXPECT_FLOAT_EQ(material->GetScalar(V_SCALE), 0.25f);
    material->Release();
}

// A read of material files that memory refuses fails, or reads every
// material with its variables as the unfailed read did; the collection and
// the material system it filled give everything back.
TEST_F(FileTest, AllocationSweepOfReadingMaterialFiles)
{
    Write("materials/materials.h", MAIN);
    Write("materials/trees.h", TREES);
    Write("materials/rocks.h", ROCKS);
    auto read = [&]() -> SweepOutcome {
        // Under the sweep any of these may be refused.
        auto* materials = new IMaterialSystem(nullptr, false, script);
        if (!materials || !materials->IsComplete()) {
            delete materials;
            return SweepOutcome::Failed();
        }
        for (const char* name : {"Rec", "Other"}) {
            // A class the system does not take stays the caller's.
            auto* cls = new RecordingClass(materials, name);
            if (!materials->RegisterMaterialClass(cls)) {
                delete cls;
                delete materials;
                return SweepOutcome::Failed();
            }
        }
        auto* files = new MaterialSourceCollection(materials, script);
        if (!files) {
            delete materials;
            return SweepOutcome::Failed();
        }
        std::string text;
        const bool ok = files->LoadMaterialsFromScript("materials/materials.h", true);
        if (ok) {
            // Set order is by address: sort the lines.
            std::vector<std::string> lines;
            for (MaterialSource* source : files->GetMaterials()) {
                std::string line = std::string(source->GetName()) + " file " + std::to_string(source->GetFileIndex());
                for (uint i = 0; i < source->GetNumVariables(); ++i) {
                    const MaterialSource::MatSrcVar* v = source->GetVariable(i);
                    line += std::string(" ") + v->GetName() + "=" + (v->GetText() ? v->GetText() : "");
                }
                line += " deforms " + std::to_string(source->GetNumDeformFuncs());
                line += source->GetMaterial() ? " material" : " no material";
                lines.push_back(line);
            }
            std::sort(lines.begin(), lines.end());
            for (const std::string& line : lines)
                text += line + "\n";
        }
        delete files;
        delete materials;
        return ok ? SweepOutcome::Result(text) : SweepOutcome::Failed();
    };
    ExpectCleanSweep("material files", read);
}

// One line of a block at a time: its message, the result, and whether the
// reading went on (a later material was read).
TEST_F(FileTest, EveryFailureMessageFromOneLine)
{
    struct Case {
        const char* line; // inside a block of class Rec
        const char* message;
        bool result;
        bool goesOn;
    } cases[] = {
        {"material \"inner\"", "Out of sequence", false, false},
        {"nothing 1", "Unknown material keyword nothing", true, true},
        {"scale", "Unexpected end of line", false, false},
        {"scale (gCount)", "Incompatible parameter 'gCount'", false, true},
        {"scale (nope)", "No variable or constant 'nope'", false, true},
        {"diffuse (gScale)", "Incompatible parameter 'gScale'", false, true},
        {"flag maybe", "Bad boolean value 'maybe'. Only true/false is allowed!", false, true},
        {"ptr 3", "Can't set 'ptr' variable", false, true},
        {"bits a", "Can't set 'bits' variable", false, true},
        {"diffuse alpha", "Can't set 'diffuse' variable", false, true},
        {"diffuse \"a\",", "Unexpected end of line", false, true},
        {"diffuse \"a\" 3", "Expected string type, got '3'", false, true},
        {"env $nothing", "Unknown special texture name $nothing", false, true},
        {"env $renderview anim(2)", "Can't animate special texture '$renderview'", false, true},
        {"surfparm wood", "Unknown flag switch 'wood'", false, true},
        {"passmask nolight dark", "Unknown passmask keyword 'dark'", false, true},
        {"tcmod scale 1 2 3 4 5", "Too much values for vcmod/tcmod", false, true},
        {"tcmod shift (nope) 1", "No variable or constant 'nope'", false, true},
        {"tcmod wobble 1", "", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        log.clear();
        const std::string name = "materials/case" + std::to_string(n++) + ".h";
        const std::string a = "\"a" + std::to_string(n) + "\"";
        const std::string b = "\"b" + std::to_string(n) + "\"";
        const std::string text = "material " + a + ": Rec\n{\n\t" + c.line + "\n}\nmaterial " + b + "\n{\n}\n";
        EXPECT_EQ(LoadBlock(text, name), c.result) << c.line;
        EXPECT_TRUE(Logged(c.message)) << c.line << " " << ::testing::PrintToString(log);
        EXPECT_EQ(Source(b.substr(1, b.size() - 2).c_str()) != nullptr, c.goesOn) << c.line;
    }
}

TEST_F(FileTest, MaterialLineForms)
{
    struct Case {
        const char* text;
        const char* message;
        bool result;
        bool kept; // "x" is in the collection afterwards
    } cases[] = {
        {"material \"x\": Rec ( )\n{\n}\n", "Unexpected end of line", false, false},
        {"material \"x\": Rec ( 1 )\n{\n}\n", "", true, true},
        {"material \"x\": Rec { \n}\n", "Expected '(' ,got '{'", false, false},
        {"material \"x\" {\n}\n", "", true, true},
        {"material \"x\": NULL ( anything\n{\n}\n", "", true, true},
        {"material \"x\":\n{\n}\n", "Unexpected end of line", false, false},
        {"material x\n{\n}\n", "Expected quoted string type, got 'x'", false, false},
        {"material\n", "Unexpected end of line", false, false},
        {"}\n", "Out of sequence", false, false},
        {"scale 1\nmaterial \"x\"\n{\n}\n", "Out of sequence", false, true},
        {"material \"x\": Missing\n{\n\tscale 1\n}\n", "Unknown material class Missing", true, true},
        {"material \"x\"\n{\n", "material 'x' is not closed", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        log.clear();
        delete collection;
        collection = new MaterialSourceCollection(system, script);
        const std::string name = "materials/form" + std::to_string(n++) + ".h";
        EXPECT_EQ(LoadBlock(c.text, name), c.result) << c.text;
        EXPECT_TRUE(Logged(c.message)) << c.text << " " << ::testing::PrintToString(log);
        EXPECT_EQ(Source("x") != nullptr, c.kept) << c.text;
    }
    // The unknown class leaves the material without class or variables.
    // (The system keeps "x" from the cases above.)
    EXPECT_TRUE(system->HasMaterial("x"));
}

TEST_F(FileTest, DuplicatesAndRefusedClasses)
{
    EXPECT_FALSE(LoadBlock("material \"x\"\n{\n}\nmaterial \"X\"\n{\n}\n"));
    EXPECT_TRUE(Logged("Material 'X' already exists!"));
    // Without keep, a material the system already has is refused too.
    Write("materials/again.h", "material \"x\"\n{\n}\n");
    MaterialSourceCollection loose(system, script);
    EXPECT_FALSE(loose.LoadMaterialsFromScript("materials/again.h", false));

    log.clear();
    other->accept = false;
    EXPECT_FALSE(LoadBlock("material \"y\": Other\n{\n\tscale 1\n}\n", "materials/refused.h"));
    EXPECT_TRUE(Logged("Can't set material class Other"));
    EXPECT_TRUE(Logged("Out of sequence"));
    EXPECT_EQ(Source("y"), nullptr);
}

TEST_F(FileTest, ReferenceConsumesOneMoreTokenWhenNotFound)
{
    EXPECT_FALSE(LoadBlock("material \"r\": Rec\n{\n\tscale ( nope )\n}\n"));
    EXPECT_TRUE(Logged("No variable or constant 'nope'"));
    EXPECT_EQ(CountLogged("Unexpected end of line"), 1);
    EXPECT_TRUE(Logged("Incompatible parameter '('"));
    log.clear();
    // One more ")" closes it: the variable loses its reference.
    EXPECT_TRUE(LoadBlock("material \"s\": Rec\n{\n\tscale ( nope ) )\n}\n", "materials/two.h"));
    ASSERT_NE(Source("s")->GetVariable(CStr("scale")), nullptr);
    EXPECT_FALSE(Source("s")->GetVariable(CStr("scale"))->IsVariableReference());
}

TEST_F(FileTest, RepeatedWordsReadAlikeInEveryBlockAndClass)
{
    // The same words in blocks of a class, of no class and of another
    // class: each line is read, and reported, as if it stood alone.
    const std::string text = "material \"w1\": Rec\n{\n\tscale 0.25\n\tsurfparm wood\n\tsurfparm metal\n"
                             "\ttcmod shift nope 1\n}\n"
                             "material \"w2\"\n{\n\tscale 0.5\n\tsurfparm wood\n\ttcmod shift nope 2\n}\n"
                             "material \"w3\": Other\n{\n\tscale 0.75\n\tsurfparm metal\n"
                             "\ttcmod shift (gScale) 3\n\tvcmod shift 4\n}\n";
    EXPECT_FALSE(LoadBlock(text));
    EXPECT_EQ(CountLogged("Unknown flag switch 'wood'"), 2);
    EXPECT_EQ(CountLogged("No variable or constant 'nope'"), 2);
    EXPECT_EQ(CountLogged("Unknown material keyword scale"), 1);
    MaterialSource* w1 = Source("w1");
    MaterialSource* w2 = Source("w2");
    MaterialSource* w3 = Source("w3");
    ASSERT_TRUE(w1 && w2 && w3);
    ASSERT_NE(w1->GetVariable(CStr("scale")), nullptr);
    EXPECT_STREQ(w1->GetVariable(CStr("scale"))->GetText(), "0.25");
    EXPECT_EQ(w2->GetVariable(CStr("scale")), nullptr);
    ASSERT_NE(w3->GetVariable(CStr("scale")), nullptr);
    EXPECT_STREQ(w3->GetVariable(CStr("scale"))->GetText(), "0.75");
    for (MaterialSource* s : {w1, w3}) {
        ASSERT_NE(s->GetVariable(CStr("physmaterial")), nullptr);
        EXPECT_STREQ(s->GetVariable(CStr("physmaterial"))->GetText(), "metal");
    }
    // "shift" names a deform function after "tcmod" only.
    ASSERT_EQ(w1->GetNumDeformFuncs(), 1u);
    ASSERT_EQ(w2->GetNumDeformFuncs(), 1u);
    ASSERT_EQ(w3->GetNumDeformFuncs(), 1u);
    EXPECT_FALSE(w1->GetDeformFuncs(0)->parms[0].IsVariableReference());
    EXPECT_EQ(VariableName(w3->GetDeformFuncs(0)->parms[0].GetReference().variable), "gScale");
    EXPECT_STREQ(w3->GetDeformFuncs(0)->parms[1].GetText(), "3");
}

TEST_F(FileTest, LinesOfOneVariableNameShareOneVariable)
{
    // Text and reference lines of one name, in either order and with a
    // keyword word between them, all reach the one variable of that name.
    const std::string text = "material \"v1\": Rec\n{\n\tscale (gScale)\n\tdescription \"d\"\n\tscale 0.5\n}\n"
                             "material \"v2\": Rec\n{\n\tscale 0.25\n\tscale 0.75\n\tscale (gScale)\n}\n"
                             "\"material\" \"v3\": Rec\n{\n\tscale 1.5\n\t\"description\" \"quoted\"\n}\n";
    EXPECT_TRUE(LoadBlock(text));
    struct Case {
        const char* material;
        bool reference;
        const char* text;
        const char* description;
    } cases[] = {{"v1", false, "0.5", "d"}, {"v2", true, "0.75", ""}, {"v3", false, "1.5", "quoted"}};
    for (const Case& c : cases) {
        MaterialSource* s = Source(c.material);
        ASSERT_NE(s, nullptr) << c.material;
        ASSERT_EQ(s->GetNumVariables(), 1u) << c.material;
        const MaterialSource::MatSrcVar* v = s->GetVariable(0u);
        EXPECT_STREQ(v->GetName(), "scale") << c.material;
        EXPECT_EQ(v->IsVariableReference(), c.reference) << c.material;
        EXPECT_STREQ(v->GetText(), c.text) << c.material;
        EXPECT_STREQ(s->GetDescription(), c.description) << c.material;
    }
}

TEST_F(FileTest, LongLinesAndNamesHaveNoFixedLimits)
{
    // 40 texture names and 33 distinct flags: the names all stay, the 33rd
    // flag is refused.
    std::string names, flags;
    for (int i = 0; i < 40; ++i)
        names += std::string(i ? ", " : "") + "\"t" + std::to_string(i) + "\"";
    for (int i = 0; i < 33; ++i)
        flags += " k" + std::to_string(i);
    EXPECT_FALSE(LoadBlock("material \"long\": Rec\n{\n\tdiffuse " + names + flags + "\n}\n"));
    EXPECT_TRUE(Logged("Can't set 'diffuse' variable"));
    auto* tex = dynamic_cast<MaterialSource::MatSrcVarTexture*>(Source("long")->GetVariable(CStr("diffuse")));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->GetNumTextures(), 40u);
    EXPECT_EQ(tex->GetNumFlags(), MaterialSource::MAX_FLAGS);

    // A surface word far past 255 characters is looked up whole.
    const std::string word(300, 'q');
    Variable* global = script->AddVariable(CStr(("MATERIAL_" + std::string(300, 'Q')).c_str()).Static().cstr(),
                                           script->GetIntType(), 1, 0);
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(LoadBlock("material \"wide\": Rec\n{\n\tsurfparm " + word + "\n}\n", "materials/wide.h"));
    EXPECT_STREQ(Source("wide")->GetVariable(CStr("physmaterial"))->GetText(), word.c_str());

    // More than 64 files are all tracked, and a long name finds its file.
    std::string main;
    for (int i = 0; i < 70; ++i) {
        const std::string file = "materials/f" + std::to_string(i) + ".h";
        Write(file, "material \"" + std::string(280, 'x') + "/m" + std::to_string(i) + "\"\n{\n}\n");
        main += "#include \"" + file + "\"\n";
    }
    Write("materials/many.h", main);
    ASSERT_TRUE(collection->LoadMaterialsFromScript("materials/many.h", true)) << ::testing::PrintToString(log);
    EXPECT_EQ(collection->GetNumFiles(), 72u); // one.h, wide.h and the 70
    auto* late = new MaterialSource((std::string(280, 'y') + "/f5").c_str(), nullptr, nullptr);
    collection->AddMaterial(late);
    EXPECT_STREQ(collection->GetFileName(static_cast<uint>(late->GetFileIndex())), "materials/f5.h");
}

TEST_F(FileTest, BestFileByBaseName)
{
    Write("materials/materials.h", MAIN);
    Write("materials/trees.h", TREES);
    Write("materials/rocks.h", ROCKS);
    ASSERT_TRUE(collection->LoadMaterialsFromScript("materials/materials.h", true));
    struct Case {
        const char* name;
        int file;
    } cases[] = {{"materials/trees/pine", 0}, {"MATERIALS/ROCKS/SLATE", 1}, {"materials/water", 0}};
    for (const Case& c : cases) {
        auto* s = new MaterialSource(c.name, nullptr, nullptr);
        collection->AddMaterial(s);
        EXPECT_EQ(s->GetFileIndex(), c.file) << c.name;
        ASSERT_NE(collection->FindMaterial(CStr(c.name)), nullptr) << c.name;
        EXPECT_STREQ(collection->FindMaterial(CStr(c.name))->GetName(), s->GetName());
        collection->DestroyMaterial(s);
        EXPECT_EQ(collection->FindMaterial(CStr(c.name)), nullptr);
    }
    // Renaming moves the name-map entry.
    MaterialSource* oak = Source("materials/trees/oak");
    oak->SetName("materials/trees/elm");
    EXPECT_EQ(Source("materials/trees/oak"), nullptr);
    ASSERT_NE(Source("materials/trees/elm"), nullptr);
    EXPECT_STREQ(Source("materials/trees/elm")->GetName(), "materials/trees/elm");
    EXPECT_STREQ(oak->GetName(), "materials/trees/elm");
}

// ---- Saving ---------------------------------------------------------------------------------

class SaveTest : public FileTest {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        Write("materials/materials.h", MAIN);
        Write("materials/extra.h", "// nothing here\n");
        Write("materials/trees.h", std::string("#include \"materials/extra.h\"\n") + TREES);
        Write("materials/rocks.h", ROCKS);
        ASSERT_TRUE(collection->LoadMaterialsFromScript("materials/materials.h", true))
            << ::testing::PrintToString(log);
    }
};

TEST_F(SaveTest, OnlyChangedFilesAreWrittenInNameOrder)
{
    const std::string rocks = Read("materials/rocks.h");
    Source("materials/trees/oak")->SetDescription("An old oak");
    char errors[256] = "";
    ASSERT_TRUE(collection->SaveMaterialsToScript(1, errors, sizeof errors));
    EXPECT_STREQ(errors, "");
    EXPECT_EQ(Read("materials/rocks.h"), rocks);
    const std::string trees = Read("materials/trees.h");
    EXPECT_EQ(trees.rfind("#include \"materials/extra.h\"\n", 0), 0u) << trees;
    const size_t ash = trees.find("material \"materials/trees/ash\": Other");
    const size_t oak = trees.find("material \"materials/trees/oak\": Rec");
    ASSERT_NE(ash, std::string::npos) << trees;
    ASSERT_NE(oak, std::string::npos) << trees;
    EXPECT_LT(ash, oak);
    EXPECT_NE(trees.find("\tdescription \"An old oak\"\n"), std::string::npos);
    EXPECT_NE(trees.find("\tsurfparm nodraw\n"), std::string::npos) << trees;
    EXPECT_NE(trees.find("\tsurfparm Metal\n"), std::string::npos) << trees;
    EXPECT_NE(trees.find("\tpassmask nolight solid\n"), std::string::npos) << trees;
    EXPECT_NE(trees.find("\tqer_editorimage \"textures/oak.tga\"\n"), std::string::npos) << trees;
    EXPECT_NE(trees.find("\ttcmod shift (gScale) 0.5 \n"), std::string::npos) << trees;
    EXPECT_NE(trees.find("\tdiffuse \"textures/oak\",\"textures/oak2\" alpha anim(2)\n"), std::string::npos)
        << trees;
    EXPECT_FALSE(std::filesystem::exists(root / "data/materials/trees.h.tmp"));
    EXPECT_FALSE(collection->IsFileChanged(0));
    // Properties come first, in registry order.
    EXPECT_LT(trees.find("\tcull none"), trees.find("\tsort translucent"));
    EXPECT_LT(trees.find("\tsort translucent"), trees.find("\tscale 0.75"));
}

TEST_F(SaveTest, SavedCollectionReloadsToEqualSources)
{
    char errors[64];
    errors[0] = 0;
    ASSERT_TRUE(collection->SaveMaterialsToScript(0, errors, sizeof errors));
    IMaterialSystem second(nullptr, false, script);
    second.RegisterMaterialClass(new RecordingClass(&second, "Rec"));
    second.RegisterMaterialClass(new RecordingClass(&second, "Other"));
    MaterialSourceCollection again(&second, script);
    ASSERT_TRUE(again.LoadMaterialsFromScript("materials/materials.h", true)) << ::testing::PrintToString(log);
    ASSERT_EQ(again.GetMaterials().Count(), collection->GetMaterials().Count());
    for (MaterialSource* a : collection->GetMaterials()) {
        MaterialSource* b = again.FindMaterial(CStr(a->GetName()));
        ASSERT_NE(b, nullptr) << a->GetName();
        EXPECT_STREQ(a->GetDescription(), b->GetDescription());
        EXPECT_EQ(a->GetMaterialClass() ? std::string(a->GetMaterialClass()->GetName()) : "",
                  b->GetMaterialClass() ? std::string(b->GetMaterialClass()->GetName()) : "");
        ASSERT_EQ(a->GetNumVariables(), b->GetNumVariables()) << a->GetName();
        for (uint i = 0; i < a->GetNumVariables(); ++i) {
            const MaterialSource::MatSrcVar* va = a->GetVariable(i);
            const MaterialSource::MatSrcVar* vb = b->GetVariable(CStr(va->GetName()));
            ASSERT_NE(vb, nullptr) << va->GetName();
            EXPECT_STREQ(va->GetText(), vb->GetText()) << va->GetName();
            EXPECT_EQ(VariableName(va->GetReference().variable), VariableName(vb->GetReference().variable))
                << va->GetName();
            EXPECT_EQ(ScriptTypeName(va->GetReference().cls), ScriptTypeName(vb->GetReference().cls))
                << va->GetName();
            auto* fa = dynamic_cast<const MaterialSource::MatSrcVarFlags*>(va);
            auto* fb = dynamic_cast<const MaterialSource::MatSrcVarFlags*>(vb);
            ASSERT_EQ(fa != nullptr, fb != nullptr);
            if (fa) {
                ASSERT_EQ(fa->GetNumFlags(), fb->GetNumFlags()) << va->GetName();
                for (uint f = 0; f < fa->GetNumFlags(); ++f)
                    EXPECT_TRUE(fb->IsFlagSet(fa->GetFlag(f))) << va->GetName();
            }
        }
        ASSERT_EQ(a->GetNumDeformFuncs(), b->GetNumDeformFuncs());
        for (uint d = 0; d < a->GetNumDeformFuncs(); ++d) {
            EXPECT_EQ(a->GetDeformFuncs(d)->type, b->GetDeformFuncs(d)->type);
            ASSERT_EQ(a->GetDeformFuncs(d)->numParms, b->GetDeformFuncs(d)->numParms);
            for (uint p = 0; p < a->GetDeformFuncs(d)->numParms; ++p) {
                EXPECT_STREQ(a->GetDeformFuncs(d)->parms[p].GetText(), b->GetDeformFuncs(d)->parms[p].GetText());
                EXPECT_EQ(VariableName(a->GetDeformFuncs(d)->parms[p].GetReference().variable),
                          VariableName(b->GetDeformFuncs(d)->parms[p].GetReference().variable));
            }
        }
    }
    // Saving again gives the same text.
    const std::string rocks = Read("materials/rocks.h");
    ASSERT_TRUE(again.SaveMaterialsToScript(0, nullptr, 0));
    EXPECT_EQ(Read("materials/rocks.h"), rocks);
    EXPECT_NE(rocks.find("anim(Ship speed)"), std::string::npos) << rocks;
    EXPECT_NE(rocks.find("\tfogparms 1 \"two\" 3\n"), std::string::npos) << rocks;
}

TEST_F(SaveTest, UnwritableFileIsReportedOnceAndNothingIsLost)
{
    const std::string trees = Read("materials/trees.h");
    // A folder in the way of the temporary file.
    std::filesystem::create_directories(root / "data/materials/trees.h.tmp/x");
    char errors[128] = "";
    EXPECT_FALSE(collection->SaveMaterialsToScript(0, errors, sizeof errors));
    EXPECT_STREQ(errors, "File 'materials/trees.h' cannot be opened.\n");
    EXPECT_EQ(Read("materials/trees.h"), trees);
    // A buffer too small for the message stays as it was, terminated.
    char small[8] = "";
    EXPECT_FALSE(collection->SaveMaterialsToScript(0, small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(collection->SaveMaterialsToScript(0, nullptr, 100));
}

TEST_F(SaveTest, VariablesWithoutValueAreLeftOut)
{
    // Lines without a value would stop the reading of the saved file.
    MaterialSource* granite = Source("materials/rocks/granite");
    granite->SetVariable(*system->FindProperty("distance"), CStr(""));
    granite->SetVariable(*system->FindProperty("mirror"), MaterialSource::VariableRef{});
    MaterialSource* basalt = Source("materials/rocks/basalt");
    basalt->SetVariableTexture(*cls->GetVariableDef(V_ENV));
    basalt->SetVariable(MaterialVarDef(DVT_STRING, "qer_empty", nullptr, nullptr, nullptr, nullptr), CStr(""));
    ASSERT_TRUE(collection->SaveMaterialsToScript(1, nullptr, 0));
    const std::string rocks = Read("materials/rocks.h");
    EXPECT_EQ(rocks.find("distance"), std::string::npos) << rocks;
    EXPECT_EQ(rocks.find("mirror"), std::string::npos) << rocks;
    EXPECT_EQ(rocks.find("\tenv"), std::string::npos) << rocks;
    EXPECT_NE(rocks.find("\tqer_empty \n"), std::string::npos) << rocks;
    MaterialSourceCollection again(system, script);
    EXPECT_TRUE(again.LoadMaterialsFromScript("materials/rocks.h", true)) << ::testing::PrintToString(log);
    EXPECT_EQ(again.GetMaterials().Count(), 2u);
}

TEST_F(SaveTest, PassMaskOfFourLightFlagsIsWrittenAsNoLight)
{
    MaterialSource* granite = Source("materials/rocks/granite");
    MaterialSource::MatSrcVarFlags* pass = granite->SetVariableFlags(*system->FindProperty("passmask"));
    for (const char* f : {"noambient", "nospecular", "nodiffuse", "noenvironment"})
        pass->SetFlag(f);
    MaterialSource::MatSrcVarFlags* empty = granite->SetVariableFlags(*cls->GetVariableDef(V_BITS));
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(collection->SaveMaterialsToScript(1, nullptr, 0));
    const std::string rocks = Read("materials/rocks.h");
    EXPECT_NE(rocks.find("\tpassmask nolight\n"), std::string::npos) << rocks;
    EXPECT_EQ(rocks.find("\tbits"), std::string::npos) << rocks; // flags without flags are not written
    EXPECT_NE(rocks.find("material \"materials/rocks/granite\": Null\n"), std::string::npos) << rocks;
}

} // namespace
