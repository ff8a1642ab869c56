// A copy of the game's data root in a test's own temporary folder, with a
// home folder of its own set as HOME while the copy lives (the program
// keeps its settings and saves there).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/scoped_state.h"
#include "support/temp_folder.h"

class GameRootCopy {
public:
    GameRootCopy() : root(folder.Path() + "/root"), home(folder.Path() + "/home")
    {
        std::filesystem::create_directories(home);
        std::filesystem::copy(TIDEGAME_DIR, root, std::filesystem::copy_options::recursive);
        std::filesystem::remove(root + "/Tidegame");
        m_homeVariable.emplace("HOME", home.c_str());
    }

    TempFolder folder;
    const std::string root;
    const std::string home;

private:
    std::optional<ScopedEnvironment> m_homeVariable;
};
