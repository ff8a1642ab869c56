#include "ZeveDed/Strategy/ItemCategories.h"

#include "datalib/DataTemplateStore.h"

std::uint32_t ItemCategories::FlagsOfSort(int sort)
{
    switch (sort) {
    case 1:
        return 0x0002;
    case 2:
        return 0x0004;
    case 3:
        return 0x0008;
    case 4:
    case 5917:
    case 5918:
    case 6021:
        return 0x0010;
    case 5914:
        return 0x0050;
    case 5915:
        return 0x0030;
    case 5916:
        return 0x0090;
    case 5919:
    case 5920:
        return 0x0110;
    case 4107:
        return 0x0402;
    case 4108:
        return 0x0802;
    case 4109:
        return 0x1002;
    case 3106:
        return 0x2002;
    case 5313:
        return 0x4002;
    default:
        return 0;
    }
}

std::uint32_t ItemCategories::FlagsOf(const CItemTemplate* item)
{
    return item && item->SortRef ? FlagsOfSort(item->SortRef->ID) : 0;
}

int ItemCategories::EntryKindOf(const CItemTemplate* item)
{
    switch (item && item->CategoryRef ? item->CategoryRef->ID : -1) {
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 0;
    }
}

const CItemTemplate* ItemCategories::FindItem(int item)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CItemTemplateList* list = store ? store->GetItemList() : nullptr;
    const CItemTemplate* row = list ? list->Get(item) : nullptr;
    return row && row->ID == item && item != -1 ? row : nullptr;
}
