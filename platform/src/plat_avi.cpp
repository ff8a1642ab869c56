#include "plat_avi.h"

#include <cstring>
#include <unistd.h>

namespace plat {

namespace {

// Offsets of the counts that are only known when the file is closed.
constexpr long RIFF_SIZE_POS = 4;
constexpr long AVIH_TOTAL_FRAMES_POS = 48;
constexpr long STRH_LENGTH_POS = 140;

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutId(std::vector<uint8_t>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

bool Write32At(std::FILE* file, long pos, uint32_t v)
{
    uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return std::fseek(file, pos, SEEK_SET) == 0 && std::fwrite(bytes, 4, 1, file) == 1;
}

} // namespace

bool AviWriter::Open(const char* path, uint32_t width, uint32_t height, uint32_t rate, const char* name)
{
    if (m_pFile || !path || !width || !height || !rate || width % 4 || width > 16384 || height > 16384)
        return false;
    m_pFile = std::fopen(path, "wb");
    if (!m_pFile)
        return false;
    m_Index.clear();
    m_bFailed = false;
    m_iFrameSize = width * height * 3;

    char streamName[64] = {};
    std::strncpy(streamName, name ? name : "", sizeof(streamName) - 1);
    uint32_t nameSize = uint32_t(std::strlen(streamName)) + 1;
    uint32_t namePadded = (nameSize + 1) & ~1u;

    std::vector<uint8_t> h;
    PutId(h, "RIFF");
    Put32(h, 0); // patched at close
    PutId(h, "AVI ");
    PutId(h, "LIST");
    uint32_t hdrlSize = 4 + (8 + 56) + (12 + (8 + 56) + (8 + 40) + (8 + namePadded));
    Put32(h, hdrlSize);
    PutId(h, "hdrl");

    PutId(h, "avih");
    Put32(h, 56);
    Put32(h, 1000000 / rate); // microseconds a frame
    Put32(h, m_iFrameSize * rate);
    Put32(h, 0);
    Put32(h, 0x10); // has an index
    Put32(h, 0);    // total frames, patched at close
    Put32(h, 0);
    Put32(h, 1); // streams
    Put32(h, m_iFrameSize + 8);
    Put32(h, width);
    Put32(h, height);
    for (int i = 0; i < 4; ++i)
        Put32(h, 0);

    PutId(h, "LIST");
    Put32(h, 4 + (8 + 56) + (8 + 40) + (8 + namePadded));
    PutId(h, "strl");
    PutId(h, "strh");
    Put32(h, 56);
    PutId(h, "vids");
    PutId(h, "DIB ");
    Put32(h, 0); // flags
    Put16(h, 0); // priority
    Put16(h, 0); // language
    Put32(h, 0); // initial frames
    Put32(h, 1); // scale
    Put32(h, rate);
    Put32(h, 0); // start
    Put32(h, 0); // length, patched at close
    Put32(h, m_iFrameSize);
    Put32(h, 0xFFFFFFFFu); // default quality
    Put32(h, 0);           // sample size: varies per sample
    Put16(h, 0);
    Put16(h, 0);
    Put16(h, uint16_t(width));
    Put16(h, uint16_t(height));

    PutId(h, "strf");
    Put32(h, 40);
    Put32(h, 40);
    Put32(h, width);
    Put32(h, height); // positive: rows bottom-up
    Put16(h, 1);
    Put16(h, 24);
    Put32(h, 0); // no compression
    Put32(h, m_iFrameSize);
    for (int i = 0; i < 4; ++i)
        Put32(h, 0);

    PutId(h, "strn");
    Put32(h, nameSize);
    h.insert(h.end(), streamName, streamName + nameSize);
    if (namePadded != nameSize)
        h.push_back(0);

    m_iMoviListPos = long(h.size());
    PutId(h, "LIST");
    Put32(h, 0); // patched at close
    PutId(h, "movi");

    if (std::fwrite(h.data(), h.size(), 1, m_pFile) != 1) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
        return false;
    }
    m_iFileSize = h.size();
    return true;
}

bool AviWriter::WriteFrame(const void* data, uint32_t size)
{
    if (!m_pFile || m_bFailed || size != m_iFrameSize)
        return false;
    // Room for this chunk and for the index entries, the new one included.
    uint64_t after = m_iFileSize + 8 + size + (size & 1) + 8 + 16 * (uint64_t(m_Index.size()) + 1);
    if (after > m_iSizeLimit || after > 0xFFFFFFF0u)
        return false;
    uint8_t head[8] = {
        '0', '0', 'd', 'b', uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    static const uint8_t pad = 0;
    if (std::fwrite(head, 8, 1, m_pFile) != 1 || std::fwrite(data, size, 1, m_pFile) != 1 ||
        ((size & 1) && std::fwrite(&pad, 1, 1, m_pFile) != 1)) {
        // The file takes no further frames; Close cuts the partial chunk.
        m_bFailed = true;
        return false;
    }
    // Offsets count from the "movi" identifier.
    m_Index.push_back({uint32_t(m_iFileSize - uint64_t(m_iMoviListPos) - 8), size});
    m_iFileSize += 8 + size + (size & 1);
    return true;
}

bool AviWriter::Close()
{
    if (!m_pFile)
        return false;
    bool ok = true;
    if (m_bFailed) {
        // Drop whatever a failed write left behind the last good frame, so
        // the file still holds every good frame.
        std::fflush(m_pFile);
        ok = ftruncate(fileno(m_pFile), off_t(m_iFileSize)) == 0;
    }
    std::vector<uint8_t> idx;
    PutId(idx, "idx1");
    Put32(idx, uint32_t(16 * m_Index.size()));
    for (const IndexEntry& e : m_Index) {
        PutId(idx, "00db");
        Put32(idx, 0x10); // key frame
        Put32(idx, e.offset);
        Put32(idx, e.size);
    }
    ok = ok && std::fseek(m_pFile, long(m_iFileSize), SEEK_SET) == 0 &&
         std::fwrite(idx.data(), idx.size(), 1, m_pFile) == 1;
    uint64_t total = m_iFileSize + idx.size();
    uint32_t frames = uint32_t(m_Index.size());
    ok = ok && Write32At(m_pFile, RIFF_SIZE_POS, uint32_t(total - 8));
    ok = ok && Write32At(m_pFile, m_iMoviListPos + 4, uint32_t(m_iFileSize - uint64_t(m_iMoviListPos) - 8));
    ok = ok && Write32At(m_pFile, AVIH_TOTAL_FRAMES_POS, frames);
    ok = ok && Write32At(m_pFile, STRH_LENGTH_POS, frames);
    if (std::fclose(m_pFile) != 0)
        ok = false;
    m_pFile = nullptr;
    m_Index.clear();
    return ok;
}

} // namespace plat
