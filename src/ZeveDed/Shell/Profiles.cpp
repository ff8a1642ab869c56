#include "ZeveDed/Shell/Profiles.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <strings.h>
#include <system_error>
#include <unistd.h>

#include "ZeveDed/Shell/SettingsReads.h"
#include "files/qlr_xml.h"
#include "shell/qlr_engine.h"

namespace fs = std::filesystem;

namespace {
// The path made absolute and normal without following links.
fs::path Normal(const std::string& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? fs::path() : absolute.lexically_normal();
}

bool IsBelow(const fs::path& path, const fs::path& root)
{
    if (path.empty() || root.empty())
        return false;
    const fs::path relative = path.lexically_relative(root);
    if (relative.empty() || relative == ".")
        return false;
    for (const fs::path& part : relative) {
        if (part == "..")
            return false;
    }
    return true;
}

bool DeleteTree(const fs::path& path)
{
    std::error_code ec;
    bool ok = true;
    fs::directory_iterator it(path, ec);
    if (ec)
        return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path entry = it->path();
        const fs::file_status status = fs::symlink_status(entry, ec);
        if (ec) {
            ok = false;
            continue;
        }
        if (fs::is_directory(status)) {
            if (!DeleteTree(entry))
                ok = false;
        } else if (!fs::remove(entry, ec) || ec) {
            ok = false;
        }
    }
    if (ec)
        ok = false;
    if (!ok)
        return false;
    return fs::remove(path, ec) && !ec;
}
} // namespace

std::vector<std::string> ListProfiles(const std::string& root)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::file_status status = fs::symlink_status(it->path(), ec);
        if (!ec && fs::is_directory(status))
            names.push_back(it->path().filename().string());
    }
    return names;
}

bool ProfileExists(const std::string& root, const std::string& name)
{
    if (!IsSafeProfileName(name))
        return false;
    for (const std::string& profile : ListProfiles(root)) {
        if (strcasecmp(profile.c_str(), name.c_str()) == 0)
            return true;
    }
    return false;
}

bool CreateProfile(const std::string& root, const std::string& name)
{
    if (!IsSafeProfileName(name))
        return false;
    std::error_code ec;
    return fs::create_directory(fs::path(root) / name, ec) && !ec;
}

bool DeleteProfile(const std::string& root, const std::string& path)
{
    const fs::path base = Normal(root);
    const fs::path target = Normal(path);
    if (!IsBelow(target, base))
        return false;
    // No link on the way down from the root.
    fs::path walk = base;
    std::error_code ec;
    for (const fs::path& part : target.lexically_relative(base)) {
        walk /= part;
        if (fs::is_symlink(fs::symlink_status(walk, ec)) || ec)
            return false;
    }
    if (!fs::is_directory(fs::symlink_status(target, ec)) || ec)
        return false;
    return DeleteTree(target);
}

std::string GetUserName()
{
    std::string name;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        name = entry->pw_name;
    else if (const char* user = std::getenv("USER"))
        name = user;
    return IsSafeProfileName(name) ? name : std::string("unknown");
}

void SelectProfile(qlr::Engine* engine, const std::string& name)
{
    if (engine && IsSafeProfileName(name))
        engine->SendEvent(SignStatusEvent(0, name.c_str(), true));
}

std::string SelectStartProfile(const std::string& root, const qlr::TiXmlElement* settingsRoot)
{
    const std::string candidate = ReadSettingsProfile(settingsRoot);
    if (!candidate.empty() && ProfileExists(root, candidate))
        return candidate;
    return GetUserName();
}

bool SetSettingsProfile(qlr::TiXmlElement* settingsRoot, const std::string& name)
{
    qlr::TiXmlElement* misc = settingsRoot ? settingsRoot->FirstChildElement("misc") : nullptr;
    if (!misc || !IsSafeProfileName(name))
        return false;
    misc->SetAttribute("profile", name.c_str());
    return true;
}
