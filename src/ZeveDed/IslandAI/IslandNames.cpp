#include "ZeveDed/IslandAI/IslandNames.h"

namespace game {

std::vector<std::string> IslandNames::Of(const ScriptedList& list)
{
    std::vector<std::string> names;
    const std::string& text = list.GetText();
    std::size_t start = 0;
    for (std::size_t end = text.find(';'); end != std::string::npos; end = text.find(';', start)) {
        if (end > start)
            names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace game
