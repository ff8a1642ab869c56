#include "ZeveDed/Core/StartupParams.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

int ParamToInt(const std::string& value, int fallback)
{
    if (value.empty())
        return fallback;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return fallback;
    return static_cast<int>(number);
}

StartupOptions ParseStartupParams(const std::vector<std::pair<std::string, std::string>>& params,
                                  const std::function<bool(const std::string&, std::string&)>& relative)
{
    StartupOptions options;
    for (const auto& [name, value] : params) {
        if (name.find(".ent") != std::string::npos) {
            std::string rel;
            if (relative && relative(name, rel))
                options.worldName = rel;
            else
                options.worldName = "worlds/" + name;
            options.menuStart = false;
        } else if (name == "nowaitres") {
            if (value == "1")
                options.noWaitResources = true;
        } else if (name == "campaign") {
            options.campaignName = value;
        } else if (name == "player") {
            if (strcasecmp(value.c_str(), "neutral") == 0)
                options.playerSide = 0;
            else if (strcasecmp(value.c_str(), "me") == 0)
                options.playerSide = 1;
            else if (strcasecmp(value.c_str(), "enemy") == 0)
                options.playerSide = 2;
        } else if (name == "server") {
            options.serverPort = ParamToInt(value, 9234);
        } else if (name == "client") {
            options.clientPort = ParamToInt(value, 9234);
        } else if (name == "autoexit") {
            options.autoExit = true;
        } else if (name == "load") {
            options.loadName = value;
        } else if (name == "nosplash") {
            options.noSplash = true;
        } else if (name == "inputscript") {
            options.inputScript = value;
        } else if (name == "aisync" || name == "match") {
            // A self-playing match keeps step with its AI's threads.
            options.aiSync = true;
        }
    }
    if (!options.loadName.empty())
        options.menuStart = false;
    if (options.serverPort != -1) {
        options.networkMode = 2;
        options.networkPort = options.serverPort;
    } else if (options.clientPort != -1) {
        options.networkMode = 3;
        options.networkPort = options.clientPort;
    }
    if (options.networkMode != 1)
        options.menuStart = false;
    return options;
}
