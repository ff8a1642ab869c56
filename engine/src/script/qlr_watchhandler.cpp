#include "script/qlr_watchhandler.h"

#include "script/qlr_watchman.h"

namespace qlr {

WatchHandler::~WatchHandler()
{
    Watchman::ForgetHandler(this);
}

const char* WatchHandler::GetTypeName(const void*)
{
    return "WatchHandler";
}
const char* WatchHandler::GetObjectName(const void*)
{
    return "";
}
const char* WatchHandler::GetInfo(const void*)
{
    return "";
}

} // namespace qlr
