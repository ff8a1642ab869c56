#include "ZeveDed/Entities/StrategyGridLines.h"

namespace game {

namespace {

StrategyGridLines::Maker& ChosenMaker()
{
    static StrategyGridLines::Maker maker = nullptr;
    return maker;
}

} // namespace

void StrategyGridLines::ChooseMaker(Maker maker)
{
    ChosenMaker() = maker;
}

std::unique_ptr<StrategyGridLines> StrategyGridLines::Make(const char* material, unsigned rows, unsigned columns,
                                                           unsigned subdivisions)
{
    const Maker maker = ChosenMaker();
    return maker ? maker(material, rows, columns, subdivisions) : nullptr;
}

} // namespace game
