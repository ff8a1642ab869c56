// The game's command-line parameters, read once by the start-up sequence.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct StartupOptions {
    std::string worldName;
    std::string loadName;
    std::string campaignName = "nerith";
    int playerSide = -1;     // 0 neutral, 1 me, 2 enemy
    bool menuStart = true;
    bool autoExit = false;
    bool noSplash = false;
    bool noWaitResources = false;
    std::string inputScript; // a file of timed key presses played as the keyboard
    // "aisync", for headless runs: each AI update ends once the AI's threads
    // are idle, and each frame's objects are loaded before the next, so that
    // runs of the same frames move the units alike.
    bool aiSync = false;
    int serverPort = -1;
    int clientPort = -1;
    int networkMode = 1;     // 1 single player, 2 server, 3 client
    int networkPort = 9234;  // the framework's port for modes 2 and 3
};

// Parameters as (name, value); names are compared with case. `relative`
// turns an absolute file name inside a mounted root into the root-relative
// name and answers false otherwise (null: no absolute names are known).
StartupOptions ParseStartupParams(const std::vector<std::pair<std::string, std::string>>& params,
                                  const std::function<bool(const std::string&, std::string&)>& relative);

// An integer parameter value, or the default when the text is no number.
int ParamToInt(const std::string& value, int fallback);
