// The stand-ins that every test, fuzz, benchmark and tool program over the
// game's libraries chooses for its whole run, as the game program's set-up
// chooses them: what the game object makes for itself (SessionParts) and
// the services the entities, the players and the session's network side
// reach. They are chosen as the program starts, before any test runs; the
// parts the shell makes (GameParts) stay each test's own choice. The
// programs get this file through their CMake set-up.
#include "ZeveDed/ChooseGameParts.h"

namespace {

bool ChooseProgramStandIns()
{
    ChooseSessionParts();
    return true;
}

[[maybe_unused]] const bool g_programStandInsChosen = ChooseProgramStandIns();

} // namespace
