// Pak archives: a "PAC1" chunk file with a header hunk, the file bodies and
// a directory tree, read once when mounted. Entries are found by path
// (without case, '/' between components) and read as files, stored bodies
// straight from the archive and packed bodies through zlib.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "files/qlr_archive.h"

namespace qlr {

class PakDirectory;
class PakFileEntry;

class QLR_API PakArchive : public IArchive {
public:
    // Deepest entry below the root and longest path of an entry: what the
    // 256-character names of the file system can carry.
    static constexpr int MAX_DEPTH = 64;
    static constexpr int MAX_PATH = 255;
    static constexpr int HEAD_SIZE = 35;

    // Reads the header and the directory tree; null when the file is no
    // pak archive or its tree does not fit its bytes. On success the
    // archive owns the file.
    static PakArchive* Open(VFile* file);

    ~PakArchive() override;
    void Close() override;
    int Find(const char* path) override;
    bool Exists(const char* path) override { return Find(path) != -1; }
    int GetNumFiles() override { return static_cast<int>(m_Files.Count()); }
    bool GetFileDescription(int index, SFileDescription& description) override;
    uint GetHeaderValue() override { return m_iHeaderValue; }
    const uchar* GetBlock() override { return m_Block; }
    VFile* OpenEntry(FileHandleTable* handles, FileSystemDef* mount, int index, uint mode) override;

    // Reads the archive's file at an absolute offset, serialised. The
    // offset is wide: a body offset from the file plus a position in the body
    // must not wrap around to the archive's first bytes.
    int ReadAt(void* buffer, uint64 offset, int count);
    const SDateTime& GetDate() const { return m_Date; }

private:
    PakArchive() = default;
    struct Reader;
    // Reads count entries into parent; with keep false they are only read
    // past (the contents of a refused directory).
    bool ReadDirectory(Reader& reader, int count, PakDirectory* parent, int depth, int pathLength, bool keep);
    // The entry of a file index the archive itself handed out.
    const PakFileEntry* GetEntry(int index) const;
    // The entry's path below the root.
    void GetPath(const PakFileEntry* entry, char* path) const;

    Array<PakFileEntry*> m_Files;
    PakDirectory* m_pRoot = nullptr;
    VFile* m_pFile = nullptr;
    SDateTime m_Date;
    CriticalSection m_Lock;
    uint m_iHeaderValue = 0;
    uchar m_Block[16] = {};
};

} // namespace qlr
