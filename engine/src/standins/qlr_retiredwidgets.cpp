#include "standins/qlr_retiredwidgets.h"

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

#include "standins/qlr_standinwidget.h"

namespace qlr {

namespace {

using RetiredKey = std::pair<uint, std::type_index>;

struct Retired {
    std::mutex lock;
    std::map<RetiredKey, std::vector<StandInWidget*>> byType;

    Retired() = default;
    Retired(const Retired&) = delete;
    Retired& operator=(const Retired&) = delete;
    ~Retired()
    {
        for (auto& entry : byType)
            for (StandInWidget* widget : entry.second)
                delete widget;
    }
};

Retired& Widgets()
{
    static Retired retired;
    return retired;
}

} // namespace

void RetiredWidgets::Keep(StandInWidget* widget)
{
    Retired& retired = Widgets();
    std::lock_guard<std::mutex> hold(retired.lock);
    retired.byType[RetiredKey(widget->GetType(), std::type_index(typeid(*widget)))].push_back(widget);
}

void* RetiredWidgets::Take(uint type, const std::type_info& kind)
{
    StandInWidget* widget = nullptr;
    {
        Retired& retired = Widgets();
        std::lock_guard<std::mutex> hold(retired.lock);
        auto found = retired.byType.find(RetiredKey(type, std::type_index(kind)));
        if (found == retired.byType.end() || found->second.empty())
            return nullptr;
        widget = found->second.back();
        found->second.pop_back();
    }
    std::destroy_at(widget);
    return static_cast<void*>(widget);
}

} // namespace qlr
