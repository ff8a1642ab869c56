#include "ZeveDed/Shell/SaveFileReader.h"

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
    head = 0;
    qlr::FileSystem* fs = qlr::GetFileSystem();
    qlr::VFile* file = fs && path ? fs->OpenChecked(path, qlr::FILEMODE_READ | qlr::FILEMODE_DIRECT) : nullptr;
    if (!file)
        return false;
    const int length = file->GetLength();
    qlr::uchar* bytes = length > 0 ? buffer.Append(static_cast<qlr::uint>(length)) : nullptr;
    bool ok = length == 0 || bytes;
    if (ok && length > 0) {
        const int first = length < kHeadBytes ? length : kHeadBytes;
        ok = file->Read(bytes, 0, first) == first;
        // The table of contents (and the string table after it) to the end:
        // an offset inside the first bytes takes the rest whole, one past
        // the file nothing (the container's checks refuse it).
        const int toc = ok && first >= 20 ? static_cast<int>(qlr::LoadLE32(bytes + 16) & 0x7FFFFFFFu) : length;
        const int from = toc < first ? first : toc;
        if (ok && from < length)
            ok = file->Read(bytes + from, from, length - from) == length - from;
        head = static_cast<qlr::uint>(first);
    }
    file->Close();
    return ok;
}
