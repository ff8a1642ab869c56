// Expands arbitrary texts with arbitrary values (the input's parts between
// zero bytes: the text first, then up to nine values) through a string table
// whose texts carry markup and placeholders. Values are never expanded, so
// the result stays within a bound of the input's size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/qlr_logseam.h"
#include "files/qlr_stringtable.h"
#include "widgets/qlr_iwidgetmanager.h"

using namespace qlr;

namespace {

const char16_t* const kTexts[][2] = {
    {u"A", u"%1 <b/>and %2"},
    {u"B", u"<open %9%1"},
    {u"C", u"#A %1"},
    {u"Long", u"0123456789012345678901234567890123456789"},
};

IWidgetManager* Manager()
{
    static IWidgetManager* manager = [] {
        SetLogSeamSink([](int, const char*, void*) {}, nullptr, nullptr);
        StringTable* table = CreateStringTable(false);
        const int root = table->AddContainer("root", -1);
        for (const auto& entry : kTexts) {
            std::string key;
            for (const char16_t* c = entry[0]; *c; ++c)
                key.push_back(static_cast<char>(*c));
            table->AddString(root, key.c_str(), reinterpret_cast<const wchar*>(entry[1]), nullptr);
        }
        auto* m = new IWidgetManager(table, 1280, 720);
        table->Release();
        return m;
    }();
    return manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (parts.size() == 10)
                break;
            parts.emplace_back();
        } else {
            parts.back().push_back(static_cast<char>(data[i]));
        }
    }
    std::vector<const char*> values;
    size_t longest = 0;
    for (size_t i = 1; i < parts.size(); ++i) {
        values.push_back(parts[i].c_str());
        if (parts[i].size() > longest)
            longest = parts[i].size();
    }
    values.push_back(nullptr);
    WString out;
    Manager()->TranslateString(out, parts[0].c_str(), parts.size() > 1 ? values.data() : nullptr);
    // Each byte of the text gives at most one value or one localised text
    // (whose own placeholders give values).
    const size_t bound = (parts[0].size() + 1) * (64 + 64 * (longest + 1));
    if (out.Length() > bound)
        __builtin_trap();
    return 0;
}
