// What the start-up reads from the settings document: the game mode, the
// static data's source, the screen size, the misc and controls options with
// the language list, and the last profile.
#pragma once

#include <string>
#include <vector>

namespace qlr {
class TiXmlElement;
}

// The settings element "gamemode" may force one parameter: only "nosplash"
// is taken from its attribute "start".
bool GameModeForcesNoSplash(const qlr::TiXmlElement* gamemode);

// The game mode word: the attribute "run" of "gamemode", or when that is
// empty the parameter (null: none); "full" when both are empty.
std::string ReadGameModeWord(const qlr::TiXmlElement* gamemode, const char* param);

struct DatabaseSettings {
    bool localDatabase = true;
    bool localStrategicData = true;
    bool forcePreload = true;
};
// From the element "database" and the parameters "localdb" and "localstart"
// (null when not given): a value counts as true when it is present and
// neither "0" nor "false"; an absent attribute counts as true.
DatabaseSettings ReadDatabaseSettings(const qlr::TiXmlElement* database, const char* localdb,
                                      const char* localstart);

struct VideoSettings {
    bool windowed = false;
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;
};
// "fullscreen" selects a window only when it reads as the integer 0; both
// "screenwidth" and "screenheight" (positive, at most 16384) give the size.
VideoSettings ReadVideoSettings(const qlr::TiXmlElement* video);

struct MiscSettings {
    bool loaded = false;
    bool subtitles = false;
    // The misc attribute "developeractions" (absent: off): the free
    // camera's teleport and capture actions act.
    bool developerActions = false;
    bool joypadPreferred = false;
    bool joypadHints = false;
    int controlsPreset = 0;
    int selectedLanguage = -1;
    int loadedLanguage = -1;
    std::vector<std::string> languages;
};
// Reads "misc" (created when missing) and "controls" below the root; adds
// what is missing (an "English" language, "subtitles" "0", "currlanguage").
MiscSettings ApplyMiscSettings(qlr::TiXmlElement* root);

// The string file of a language: "scripts/strings_" + name + ".xml".
std::string GetLanguageFile(const std::string& name);

// A profile or user name the game takes: 1 to 16 letters, digits, '_' or
// blanks.
bool IsSafeProfileName(const std::string& name);
// The attribute "profile" of "misc"; empty when missing or not a safe name.
std::string ReadSettingsProfile(const qlr::TiXmlElement* root);
