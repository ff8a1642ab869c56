#include "ZeveDed/Strategy/UnitOrders.h"

namespace {

UnitOrders*& Chosen()
{
    static UnitOrders* chosen = nullptr;
    return chosen;
}

} // namespace

UnitOrders* UnitOrders::Get()
{
    return Chosen();
}

void UnitOrders::Choose(UnitOrders* orders)
{
    Chosen() = orders;
}
