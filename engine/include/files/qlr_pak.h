// Pak archives: a "PAC1" chunk file with a header hunk, the file bodies and
// a directory tree, read once when mounted. Entries are found by path
// (without case, '/' between components) and read as files, stored bodies
// straight from the archive and packed bodies through zlib.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "files/qlr_filesystem.h"

namespace qlr {

class QLR_API IArchive {
public:
    QLR_MEMORY_OPERATORS
    virtual ~IArchive() = default;
    // Closes the archive's file and destroys the archive.
    virtual void Close() = 0;
    // The file index of a path, or -1.
    virtual int Find(const char* path) = 0;
    virtual bool Exists(const char* path) = 0;
    virtual int GetNumFiles() = 0;
    virtual bool GetFileDescription(int index, SFileDescription& description) = 0;
    virtual uint GetHeaderValue() = 0;
    virtual const uchar* GetBlock() = 0;
    virtual VFile* OpenEntry(IFileSystem* fs, IFileSystem::FileSystemDef* mount, int index, uint mode) = 0;
};

class PakDirectory;

class PakNode {
public:
    QLR_SMALLBLOCK_OPERATORS
    PakNode(const char* name, uint length, PakDirectory* parent) : m_pParent(parent) { m_Name.Append(name, length); }
    virtual ~PakNode() = default;
    virtual bool IsFile() const { return false; }
    virtual bool IsDirectory() const { return false; }

    String m_Name;
    PakDirectory* m_pParent;
};

class PakFileEntry : public PakNode {
public:
    using PakNode::PakNode;
    bool IsFile() const override { return true; }

    uint m_iOffset = 0;
    uint m_iStoredSize = 0;
    uint m_iSize = 0;
    uint m_iReserved = 0;
    ushort m_iReserved2 = 0;
    uchar m_iMethod = 0;
    uchar m_iPacked = 0;
    int m_iIndex = 0;
};

class PakDirectory : public PakNode {
public:
    using PakNode::PakNode;
    ~PakDirectory() override;
    bool IsDirectory() const override { return true; }

    // Children in file order; entries of unknown kinds take no place.
    Array<PakNode*> m_Children;
    HashMap<CStr, PakNode*, HashTraitsI> m_Names;
};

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
    VFile* OpenEntry(IFileSystem* fs, IFileSystem::FileSystemDef* mount, int index, uint mode) override;

    // Reads the archive's file at an absolute offset, serialised. The
    // offset is wide: a body offset from the file plus a position in the body
    // must not wrap around to the archive's first bytes.
    int ReadAt(void* buffer, uint64 offset, int count);
    const SDateTime& GetDate() const { return m_Date; }
    // The entry's path below the root.
    void GetPath(const PakFileEntry* entry, char* path) const;
    const PakFileEntry* GetEntry(int index) const { return m_Files[static_cast<uint>(index)]; }

private:
    PakArchive() = default;
    struct Reader;
    bool ReadDirectory(Reader& reader, int count, PakDirectory* parent, int depth, int pathLength);

    Array<PakFileEntry*> m_Files;
    PakDirectory* m_pRoot = nullptr;
    VFile* m_pFile = nullptr;
    SDateTime m_Date;
    CriticalSection m_Lock;
    uint m_iHeaderValue = 0;
    uchar m_Block[16] = {};
};

} // namespace qlr
