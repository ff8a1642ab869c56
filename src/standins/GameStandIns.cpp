#include "standins/GameStandIns.h"

#include <cstdio>

namespace gamestandins {

std::vector<std::string>& StepLog()
{
    static std::vector<std::string> log;
    return log;
}

void NoteValue(const char* step, double value)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %.2f", step, value);
    StepLog().push_back(text);
}

} // namespace gamestandins
