// A save file opened for its header: the adapter over the file's bytes
// (code "SCVH", version 3, flags 1), the header record and the picture that
// follows it. It creates no objects; the session's load reads the content
// with its own reader.
#pragma once

#include <memory>

#include "ZeveDed/Shell/SaveInfo.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"

namespace qlr {
class MemoryBuffer;
}

class SaveFileReader {
public:
    // The file's bytes stay the caller's and must outlive the reader.
    explicit SaveFileReader(qlr::MemoryBuffer& file);
    ~SaveFileReader();
    SaveFileReader(const SaveFileReader&) = delete;
    SaveFileReader& operator=(const SaveFileReader&) = delete;

    // Whether the container was accepted.
    bool IsValid() const;
    // The header record; false (record unchanged) when it cannot be read.
    bool ReadHeader(SaveInfo& info);
    // The picture's length after the header: false when it is missing or
    // longer than the rest of the file or than the limit.
    bool ReadScreenshotLength(qlr::uint& length, qlr::uint limit);
    // The picture's bytes into a new buffer; null when they cannot be read.
    std::unique_ptr<qlr::MemoryBuffer> ReadScreenshot(qlr::uint limit);
    // Passes over the picture; false when it cannot.
    bool SkipScreenshot();
    qlr::SerializeInputAdapter& GetAdapter();

private:
    class Adapter;
    qlr::CMemoryInputStream m_stream;
    std::unique_ptr<qlr::StaticBuffer> m_pool;
    std::unique_ptr<Adapter> m_adapter;
};

// The whole file of a "$saves:" path read into the buffer; false when it
// cannot be opened or read.
bool LoadSaveFile(const char* path, qlr::MemoryBuffer& buffer);

// For a reader of the header alone: the buffer (empty on entry) takes the
// file's size, and of its bytes only the first `head` (or all of a smaller
// file) and those from the table of contents on, which the container's
// checks read, each with one read call; the bytes between are not read.
// The file's length comes from those reads where they meet its end, so a
// well-formed file costs no status query. `head` answers how many lie at
// the start. False when the file cannot be opened or read.
bool LoadSaveFileHeader(const char* path, qlr::MemoryBuffer& buffer, qlr::uint& head);
