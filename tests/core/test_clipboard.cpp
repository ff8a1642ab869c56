#include <gtest/gtest.h>

#include "core/qlr_clipboard.h"

using namespace qlr;

TEST(Clipboard, KeepsLastImport)
{
    _ExportToClipboard("copied text");
    EXPECT_STREQ(_ImportFromClipboard(), "copied text");
    _ExportToClipboard("");
    EXPECT_STREQ(_ImportFromClipboard(), "");
}
