#include "datalib/StoreCompare.h"

#include "datalib/DataTemplateStore.h"

bool EqualStores(const DataTemplateStore& a, const DataTemplateStore& b, std::string* difference)
{
    return EqualListSets<TemplateListSet>(a, b, difference);
}
