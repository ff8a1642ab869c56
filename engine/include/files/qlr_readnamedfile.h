// Opens the file of a resource's name and hands its stream to a reader:
// false without a name or when the file does not open, else what the reader
// answers.
#pragma once
#include "common/qlr_strings.h"
#include "files/qlr_filestream.h"

namespace qlr {

template <class Read> bool ReadNamedFile(const CStr& name, Read&& read)
{
    if (!name.cstr())
        return false;
    CFileInputStream stream(name.cstr());
    if (!stream.IsOpen())
        return false;
    return read(static_cast<CInputStream*>(&stream));
}

} // namespace qlr
