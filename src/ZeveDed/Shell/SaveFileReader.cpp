#include "ZeveDed/Shell/SaveFileReader.h"

#include <cstring>

#include "common/qlr_endian.h"
#include "common/qlr_memorybuffer.h"
#include "core/qlr_serializepool.h"
#include "files/qlr_filesystem.h"

class SaveFileReader::Adapter : public qlr::SerializeInputAdapter {
public:
    Adapter(qlr::CInputStream* stream, qlr::StaticBuffer* pool)
        : qlr::SerializeInputAdapter(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, stream, pool)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint, const char*) override { return nullptr; }
    void RestoreObject(void*, qlr::uint, const char*) override {}
};

SaveFileReader::SaveFileReader(qlr::MemoryBuffer& file) : m_stream(&file)
{
    file.Seek(0);
    m_pool.reset(qlr::CreateStaticBuffer(qlr::SerializeStringPoolSize(file.GetData(), file.GetSize()), 0));
    m_adapter = std::make_unique<Adapter>(&m_stream, m_pool.get());
}

SaveFileReader::~SaveFileReader() = default;

bool SaveFileReader::IsValid() const
{
    return m_pool && m_adapter->IsValid();
}

qlr::SerializeInputAdapter& SaveFileReader::GetAdapter()
{
    return *m_adapter;
}

bool SaveFileReader::ReadHeader(SaveInfo& info)
{
    return IsValid() && info.Read(*m_adapter);
}

bool SaveFileReader::ReadScreenshotLength(qlr::uint& length, qlr::uint limit)
{
    if (!IsValid())
        return false;
    length = m_adapter->ReadUInt32();
    if (m_adapter->HasReadError())
        return false;
    const int rest = m_stream.GetSize();
    return length <= limit && rest >= 0 && length <= static_cast<qlr::uint>(rest);
}

std::unique_ptr<qlr::MemoryBuffer> SaveFileReader::ReadScreenshot(qlr::uint limit)
{
    qlr::uint length = 0;
    if (!ReadScreenshotLength(length, limit))
        return nullptr;
    auto picture = std::make_unique<qlr::MemoryBuffer>(length ? length : 1);
    if (length) {
        qlr::uchar* bytes = picture->Append(length);
        if (!bytes)
            return nullptr;
        m_adapter->ReadData(bytes, length);
    }
    if (m_adapter->HasReadError())
        return nullptr;
    picture->Seek(0);
    return picture;
}

bool SaveFileReader::SkipScreenshot()
{
    qlr::uint length = 0;
    if (!ReadScreenshotLength(length, 0xFFFFFFFFu))
        return false;
    m_adapter->Seek(static_cast<int>(length));
    return !m_adapter->HasReadError();
}

bool LoadSaveFile(const char* path, qlr::MemoryBuffer& buffer)
{
    qlr::FileSystem* fs = qlr::GetFileSystem();
    return fs && path && fs->LoadContent(qlr::ContentType(1), path, buffer);
}

bool LoadSaveFileHeader(const char* path, qlr::MemoryBuffer& buffer, qlr::uint& head)
{
    // The header, the record after it and the screenshot's length fit
    // in this many bytes unless the record's texts are long.
    constexpr int kHeadBytes = 2048;
    // The tables are asked for by the sizes the header gives them and one
    // byte more, so that the read which takes them also meets the file's
    // end; past this much the file's length is asked instead.
    constexpr qlr::uint64 kMostTables = 1u << 20;
    head = 0;
    qlr::FileSystem* fs = qlr::GetFileSystem();
    qlr::VFile* file =
        fs && path ? fs->OpenChecked(path, qlr::FILEMODE_READ | qlr::FILEMODE_DIRECT | qlr::FILEMODE_UNSIZED)
                   : nullptr;
    if (!file)
        return false;
    bool ok = buffer.Grow(kHeadBytes);
    const int first = ok ? file->Read(buffer.GetData(), 0, kHeadBytes) : 0;
    int length = -1;
    if (ok && first < kHeadBytes) {
        // The whole file; its length is known from the short read, and a
        // directory has none.
        length = file->GetLength();
        ok = length == first;
    } else if (ok) {
        // The table of contents (and the string table after it) to the end:
        // an offset inside the first bytes takes the rest whole, one past
        // the file nothing (the container's checks refuse it). They are
        // read behind the first bytes until the length is known.
        const qlr::uchar* bytes = buffer.GetData();
        const int toc = static_cast<int>(qlr::LoadLE32(bytes + 16) & 0x7FFFFFFFu);
        const int from = toc < first ? first : toc;
        const qlr::uint64 end = static_cast<qlr::uint64>(toc) + qlr::LoadLE32(bytes + 12) + qlr::LoadLE32(bytes + 20);
        const qlr::uint64 tables = end > static_cast<qlr::uint64>(from) ? end - static_cast<qlr::uint64>(from) : 0;
        const int ask = static_cast<int>(tables < kMostTables ? tables : kMostTables) + 1;
        ok = buffer.Grow(static_cast<qlr::uint>(first + ask));
        const int got = ok ? file->Read(buffer.GetData() + first, from, ask) : 0;
        length = ok ? file->GetLength() : -1;
        ok = ok && length >= first && buffer.Grow(static_cast<qlr::uint>(length));
        if (ok && from < length) {
            qlr::uchar* data = buffer.GetData();
            const int kept = got < length - from ? got : length - from;
            std::memmove(data + from, data + first, static_cast<size_t>(kept));
            const int rest = length - from - kept;
            ok = rest == 0 || file->Read(data + from + kept, from + kept, rest) == rest;
        }
        // What lies between the first bytes and the tables is not read: it
        // reads as zeros, not as what the buffer held before (a record that
        // runs into it is read again from the whole file).
        if (ok) {
            const int unread = (from < length ? from : length) - first;
            if (unread > 0)
                std::memset(buffer.GetData() + first, 0, static_cast<size_t>(unread));
        }
    }
    file->Close();
    if (ok && length > 0)
        ok = buffer.Append(static_cast<qlr::uint>(length)) != nullptr;
    head = static_cast<qlr::uint>(first);
    return ok;
}
