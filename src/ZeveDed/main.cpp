// Tidegame: the game program. Joins its arguments into the command line,
// starts headless (no window or device of its own), and runs the
// application from its data root: the folder of the program.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <limits.h>
#include <unistd.h>

#include "ZeveDed/ChooseGameParts.h"
#include "ZeveDed/Core/ScreenSaverGuard.h"
#include "ZeveDed/Shell/QuellarAPI.h"

namespace {
void OnQuitSignal(int)
{
    NoteQuitSignal();
}

std::string ProgramFolder(const char* argv0)
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string folder = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string(argv0 ? argv0 : "");
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}
} // namespace

int main(int argc, char** argv)
{
    // The screen stays on while the game runs; its timeouts come back as
    // the program returns.
    const ScreenSaverGuard screenSaver;
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // TIDEGAME_ROOT names another data root (the required-file checks run
    // on copies of the root).
    const char* root = std::getenv("TIDEGAME_ROOT");
    const std::string folder = root && *root ? std::string(root) : ProgramFolder(argc > 0 ? argv[0] : nullptr);
    ChooseGameParts();
    return RunApplication(commandLine.c_str(), folder.c_str(), true);
}
