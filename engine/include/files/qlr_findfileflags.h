// Flags of a folder search (FileSystem::FindFile).
#pragma once
#include "qlr_api.h"

namespace qlr {

enum FindFileFlag : uint {
    // Names and kinds alone: an entry's size and times come as 0 and its
    // attributes tell directory and hidden only (never read-only). On this
    // system that saves a status query per entry, for searches that want
    // the names.
    FINDFILE_NAMES_ONLY = 0x10000,
};

} // namespace qlr
