// What archives, their entries and the files of the operating system need of
// the file system that opens them, without the rest of it: the table of file
// handles, the mounts files belong to, and the archive interface a mount
// holds its archive through.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "files/qlr_vfile.h"

namespace qlr {

class FileSystemDef;

// The file system's table of file handles. A handle is the entry's index in
// its low 16 bits and the entry's generation in its high 16 bits; -1 is no
// handle.
class QLR_API FileHandleTable {
public:
    // Registers the name (copied unless keepName: then the caller keeps it
    // alive) for a file of the mount, which the handle holds a reference
    // to; value is an archive entry's index (0 otherwise). Answers the
    // handle with one reference, or -1.
    virtual int AllocHandle(FileSystemDef* mount, const char* name, bool keepName, int value) = 0;
    // One more reference; answers the count (0 for no handle).
    virtual int AddRefHandle(int handle) = 0;
    // One reference less; answers the references left.
    virtual int FreeHandle(int handle) = 0;
    virtual const char* GetNameFromHandle(int handle) = 0;

protected:
    ~FileHandleTable() = default;
};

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
    // Opens an entry, its handle registered in handles (none when null).
    virtual VFile* OpenEntry(FileHandleTable* handles, FileSystemDef* mount, int index, uint mode) = 0;
};

// One mount: a directory of the operating system or an archive. The mount
// list holds one reference, every handle of one of its files another; the
// last release closes the archive.
class QLR_API FileSystemDef : public RefCountObject {
public:
    QLR_SMALLBLOCK_OPERATORS
    enum MountKind { MOUNT_DIRECTORY = 0, MOUNT_ARCHIVE = 1 };

    FileSystemDef(IArchive* archive, const char* path, const char* name, uint flags)
        : m_pArchive(archive), m_Path(path ? path : ""), m_Name(name ? name : ""),
          m_iKind(archive ? MOUNT_ARCHIVE : MOUNT_DIRECTORY), m_iFlags(flags)
    {
    }
    ~FileSystemDef() override
    {
        if (m_pArchive)
            m_pArchive->Close();
    }

    IArchive* m_pArchive;
    BaseString<CStrTraits> m_Path;
    BaseString<CStrTraits> m_Name;
    int m_iKind;
    uint m_iFlags;
};

} // namespace qlr
