// Profile folders below the profile root ("$profile:"): listing, creating,
// deleting and choosing the start profile. Names follow the profile-name
// rule (1 to 16 letters, digits, '_' or blanks); walks take no "." or "..",
// follow no links and stay below the root.
#pragma once

#include <string>
#include <vector>

namespace qlr {
class TiXmlElement;
}

// The folders directly below the root (links are left out).
std::vector<std::string> ListProfiles(const std::string& root);
// A safe name whose folder exists (compared without case).
bool ProfileExists(const std::string& root, const std::string& name);
// Makes the folder of a safe name; false for any other name.
bool CreateProfile(const std::string& root, const std::string& name);
// Deletes a folder tree below the root (never the root itself): links are
// removed, not followed; a failure anywhere keeps the folder and answers
// false after the rest was deleted.
bool DeleteProfile(const std::string& root, const std::string& path);
// The user's name when it follows the rule, else "unknown".
std::string GetUserName();
// The settings' last profile when its folder exists, else the user's name.
std::string SelectStartProfile(const std::string& root, const qlr::TiXmlElement* settingsRoot);
// Writes the name into the settings element "misc" (when there is one and
// the name follows the rule).
bool SetSettingsProfile(qlr::TiXmlElement* settingsRoot, const std::string& name);
