// Writing uncompressed video into RIFF AVI files (one 24-bit video stream,
// frames stored as bottom-up bitmaps, with an index), which common players
// read. A file stops taking frames at its size limit (1 GiB unless set
// otherwise), the size that older readers of the format accept; the writer's
// user then continues in a new file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

namespace plat {

class AviWriter {
public:
    static constexpr uint64_t DEFAULT_SIZE_LIMIT = uint64_t(1) << 30;

    AviWriter() = default;
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;
    ~AviWriter() { Close(); }

    // Creates (or truncates) the file and writes the headers. The width must
    // be a multiple of 4 so that rows need no padding; the rate is in frames
    // a second. `name` names the stream.
    bool Open(const char* path, uint32_t width, uint32_t height, uint32_t rate, const char* name);
    // Appends one frame of width * height * 3 bytes (blue, green, red; the
    // bottom row first). False when the file is closed, the write fails, or
    // the frame would take the file past its size limit.
    bool WriteFrame(const void* data, uint32_t size);
    // Writes the index and the final counts; false when that fails.
    bool Close();

    bool IsOpen() const { return m_pFile != nullptr; }
    uint32_t GetFrameCount() const { return uint32_t(m_Index.size()); }
    void SetSizeLimit(uint64_t bytes) { m_iSizeLimit = bytes; }

private:
    struct IndexEntry {
        uint32_t offset;
        uint32_t size;
    };

    std::FILE* m_pFile = nullptr;
    std::vector<IndexEntry> m_Index;
    uint64_t m_iSizeLimit = DEFAULT_SIZE_LIMIT;
    uint64_t m_iFileSize = 0;
    uint32_t m_iFrameSize = 0;
    long m_iMoviListPos = 0; // offset of the "LIST" of the frame data
    bool m_bFailed = false;
};

} // namespace plat
