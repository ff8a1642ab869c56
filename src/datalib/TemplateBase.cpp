#include "datalib/TemplateBase.h"

#include "ZeveDed/Core/AssertContext.h"
#include "core/qlr_logseam.h"

namespace {

// The file and line that the report of a failed lookup names, as the game's
// assertion reports have always shown them.
constexpr const char* kLookupAssertFile = "datalib\\generated\\../TemplateBase";
constexpr int kLookupAssertLine = 189;

} // namespace

void ReportMissingDummy(int id)
{
    AssertContext& context = GetAssertContext();
    context.SetLocation(kLookupAssertFile, kLookupAssertLine);
    context.Fail("Invalid id %d, dummy item does not exist!", id);
}

void ReportTableFailure(const char* table, int row, const std::string& reason, std::size_t kept, bool dummyAdded)
{
    const char* dummy = dummyAdded ? "; a default dummy record stands in" : "";
    if (row > 0)
        qlr::LogSeamF(2, "!!! Template table %s: stopped at row %d (%s); %zu rows kept, the rest skipped%s", table,
                      row, reason.c_str(), kept, dummy);
    else
        qlr::LogSeamF(2, "!!! Template table %s not loaded (%s)%s", table, reason.c_str(), dummy);
}
