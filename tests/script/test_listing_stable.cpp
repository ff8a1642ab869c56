// The listing of every test script is the one recorded in
// tests/data/scripts/listings: what the compiler writes stays the same
// however the interpreter runs it.
#include <fstream>
#include <regex>
#include <sstream>

#include "code_fixture.h"
#include "support/temp_folder.h"

using namespace qlr;
using namespace qlr_test;

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ListingStable : public CodeTest {};

TEST_F(ListingStable, EveryTestScriptListsAsRecorded)
{
    const std::string dir = std::string(QLR_TEST_DATA_DIR) + "/scripts/";
    TempFolder folder;
    for (const char* name : {"codegen_listing", "codegen_run", "decl_arrays", "decl_classes", "decl_constants",
                             "decl_functions", "decl_modifiers", "vm_programs"}) {
        SCOPED_TRACE(name);
        const std::string source = ReadText(dir + name + ".c");
        ASSERT_FALSE(source.empty());
        module->Cleanup();
        const std::string path = folder.File(std::string(name) + ".lst");
        EParser parser;
        ASSERT_EQ(parser.Parse(CStr((std::string("scripts/") + name + ".c").c_str()), source.c_str(),
                               static_cast<int>(source.size())),
                  PE_OK);
        compiler->SetListing(true);
        compiler->Compile(&parser, context, module, path.c_str());
        // Unnamed variables list by their addresses ("[%p]"), which differ
        // from run to run and are as short as the allocator makes them; no
        // zero leads one, as it does a listed index ("0x%06x").
        const std::string text =
            std::regex_replace(ReadText(path), std::regex("\\[0x[1-9a-f][0-9a-f]{6,}\\]"), "[[tmp]]");
        const std::string recordedPath = dir + "listings/" + name + ".lst";
        ASSERT_TRUE(std::ifstream(recordedPath).good());
        const std::string recorded = ReadText(recordedPath);
        EXPECT_TRUE(text == recorded) << text;
    }
}

} // namespace
