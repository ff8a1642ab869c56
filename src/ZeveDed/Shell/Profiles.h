// Profile folders below the profile root ("$profile:"): listing, creating,
// deleting and choosing the start profile. Names follow the profile-name
// rule (1 to 16 letters, digits, '_' or blanks); walks take no "." or "..",
// follow no links and stay below the root.
#pragma once

#include <string>
#include <vector>

#include "core/qlr_signstatusevent.h"

namespace qlr {
class TiXmlElement;
class Engine;
} // namespace qlr

// The game's sign-in event: a user signed in or out under a profile name.
class SignStatusEvent : public qlr::SignStatusEventBase {
public:
    SignStatusEvent(int user, const char* name, bool signedIn)
        : qlr::SignStatusEventBase(name), m_user(user), m_signedIn(signedIn)
    {
    }
    // The engine's layout answers the event's id (20030) and its bases'; the
    // event is named as the game's class.
    const char* GetTypeName() const override { return "SignStatusEvent"; }
    int m_user;
    bool m_signedIn;
};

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
// Signs user 0 in under the profile name: the engine's file system moves the
// profile's files (and saves) to the folder of that name.
void SelectProfile(qlr::Engine* engine, const std::string& name);
// Writes the name into the settings element "misc" (when there is one and
// the name follows the rule).
bool SetSettingsProfile(qlr::TiXmlElement* settingsRoot, const std::string& name);
