#include "ZeveDed/Cutscene/DialogFiles.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/qlr_logseam.h"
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

// A path the key's line may open: relative to the data root, with forward
// slashes and no ".." segment. Any other is refused with one line and
// comes back empty.
std::string WithinDataRoot(std::string path, const char* what, const std::string& key)
{
    bool outside = path.find('\\') != std::string::npos || (!path.empty() && path[0] == '/');
    for (std::size_t start = 0; !outside && start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        outside = path.compare(start, end - start, "..") == 0 && end - start == 2;
        start = end + 1;
    }
    if (!outside)
        return path;
    qlr::LogSeamF(3, "!!! Dialog %s of key '%s' refused: '%s' lies outside the data root", what, key.c_str(),
                  path.c_str());
    return std::string();
}

std::string UncheckedDialogSound(const std::string& name)
{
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

} // namespace

std::string ResolveDialogSound(const char* key)
{
    const std::string name = key ? key : "";
    return WithinDataRoot(UncheckedDialogSound(name), "sound", name);
}

std::string ResolveLipsyncFile(const char* key)
{
    qlr::StringTable* table = DialogStringTable();
    const int row = table && key && *key ? table->FindString(key) : -1;
    if (row >= 0) {
        std::string file = DialogColumn(table, row, "lipsyncFile");
        if (!file.empty())
            return WithinDataRoot(file, "lip-sync file", key);
    }
    const std::string sound = ResolveDialogSound(key);
    if (sound.empty())
        return std::string();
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
