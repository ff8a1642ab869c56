#include "ZeveDed/Cutscene/DialogFiles.h"

#include <vector>

#include "files/qlr_stringtable.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xsoundsystem.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetmanager.h"

namespace {

qlr::StringTable* DialogStringTable()
{
    return qlr::g_pWidgetManager ? qlr::g_pWidgetManager->GetStringTable() : nullptr;
}

// The row's value in the named column; empty when the column or the value
// is missing.
std::string DialogColumn(qlr::StringTable* table, int row, const char* column)
{
    const int property = table->FindProperty(column);
    const char* text = property >= 0 ? table->GetPropertyText(row, property) : nullptr;
    return text ? text : "";
}

} // namespace

std::string ResolveDialogSound(const char* key)
{
    const std::string name = key ? key : "";
    qlr::StringTable* table = DialogStringTable();
    const int row = table && !name.empty() ? table->FindString(name.c_str()) : -1;
    if (row < 0)
        return "dialogs/" + name;
    std::string sound = DialogColumn(table, row, "sound");
    if (!sound.empty())
        return sound;
    // The groups from the row's own up to the root's child, then reversed;
    // the walk is bounded by the table's size so a broken chain ends.
    std::vector<std::string> groups;
    int container = table->FindContainerOfString(row);
    for (int steps = 0; container > 0 && steps <= qlr::StringTable::MAX_STRINGS; ++steps) {
        qlr::CStr group;
        table->GetContainerName(&group, container);
        groups.emplace_back(group.cstr() ? group.cstr() : "");
        container = table->GetContainerParent(container);
    }
    std::string path;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        path += *it + "/";
    return path + name;
}

std::string ResolveLipsyncFile(const char* key)
{
    qlr::StringTable* table = DialogStringTable();
    const int row = table && key && *key ? table->FindString(key) : -1;
    if (row >= 0) {
        std::string file = DialogColumn(table, row, "lipsyncFile");
        if (!file.empty())
            return file;
    }
    const std::string sound = ResolveDialogSound(key);
    if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent()) {
        if (qlr::XSoundShader* shader = sounds->GetShader(qlr::CStr(sound.c_str()), qlr::SSL_QUIET)) {
            const qlr::CStr sample = shader->GetNumSamples() ? shader->GetSampleName(0) : qlr::CStr("");
            std::string first = sample.cstr() ? sample.cstr() : "";
            shader->Release();
            if (!first.empty())
                return first + ".anno";
        }
    }
    return "sounds/" + sound + ".anno";
}
