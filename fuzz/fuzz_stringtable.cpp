// Loads arbitrary bytes as a string-table file into both kinds of table and
// looks a few keys up; the editable table then saves over the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/qlr_refcount.h"
#include "files/qlr_stringtable.h"
#include "fuzz_scratch.h"

using namespace qlr;

namespace {

// The table reads files by name: each input goes through one scratch file,
// removed again after the input.
struct ScratchFile {
    std::string path = fuzz_scratch::Make("qlr_fuzz_stringtable") + "/table.xml";
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScratchFile scratch;
    const std::string& path = scratch.path;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    for (bool compact : {true, false}) {
        StringTable* table = CreateStringTable(compact);
        table->AddProperty(
            BaseVariableDef(DVT_STRING, "sound", nullptr, "editbox", nullptr, "Sound shader", nullptr));
        table->AddProperty(BaseVariableDef(DVT_INT, "count", nullptr, nullptr, nullptr, nullptr, nullptr));
        table->AddProperty(BaseVariableDef(DVT_FLOAT, "ratio", nullptr, nullptr, nullptr, nullptr, nullptr));
        table->AddProperty(BaseVariableDef(DVT_BOOL, "visible", nullptr, nullptr, nullptr, nullptr, nullptr));
        int n = table->Load(path.c_str(), "English");
        for (int i = 0; i < n && i < 8; ++i) {
            CStr key;
            const wchar* text = nullptr;
            table->GetString(i, &key, &text);
            table->FindString(key.cstr());
            table->GetPropertyText(i, 0);
            table->FindContainerOfString(i);
        }
        if (!compact)
            table->Save(path.c_str(), "German");
        ReleaseRef(table);
    }
    unlink(path.c_str());
    return 0;
}
