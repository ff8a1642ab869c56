// Reads arbitrary bytes as the game's settings document and runs every
// start-up read over it: the game mode, the static data's source, the
// screen size, the misc and controls options with the languages (which add
// what is missing), and the last profile.
#include <cstddef>
#include <cstdint>

#include "ZeveDed/Shell/SettingsReads.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"

using namespace qlr;

namespace {
void Quiet(int, const char*, void*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogSeamSink(Quiet, nullptr);
    CBufferInputStream input(data, static_cast<int>(size));
    TiXmlDocument doc;
    doc.LoadFile(input);
    TiXmlElement* root = doc.RootElement();
    if (!root)
        return 0;
    GameModeForcesNoSplash(root->FirstChildElement("gamemode"));
    ReadGameModeWord(root->FirstChildElement("gamemode"), "beta");
    ReadDatabaseSettings(root->FirstChildElement("database"), nullptr, "1");
    const VideoSettings video = ReadVideoSettings(root->FirstChildElement("video"));
    if (video.width <= 0 || video.height <= 0 || video.width > 16384 || video.height > 16384)
        __builtin_trap();
    const MiscSettings misc = ApplyMiscSettings(root);
    if (misc.languages.empty() || misc.selectedLanguage < 0 ||
        static_cast<size_t>(misc.selectedLanguage) >= misc.languages.size())
        __builtin_trap();
    const std::string profile = ReadSettingsProfile(root);
    if (!profile.empty() && !IsSafeProfileName(profile))
        __builtin_trap();
    // A second pass finds what the first one added.
    if (ApplyMiscSettings(root).languages.size() != misc.languages.size())
        __builtin_trap();
    return 0;
}
