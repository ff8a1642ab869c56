// A search over the entries of directories of the operating system, for
// IFileSystemPosix::FindFile: bound to one directory, or over the same
// folder in every directory mount in search order.
#pragma once
#include "files/qlr_filesystem.h"
#include "plat_file.h"

namespace qlr {

class IFileSystemPosix;

class QLR_API VFindFilePosix : public VFindFile {
public:
    // mountIndex -1: bound to one directory (a named mount or an absolute
    // pattern).
    VFindFilePosix(IFileSystemPosix* fs, const char* pattern, int mountIndex, uint flags);
    ~VFindFilePosix() override;

    // Bound searches: the first match in the directory; false when none.
    bool Start(const char* directory, SFileDescription& description);
    // Searches over the mounts: the folder inside each mount, then the first
    // match from the current mount on.
    void SetRest(const char* rest) { m_Rest = rest; }
    bool StartMounts(SFileDescription& description);
    bool GetNext(SFileDescription& description) override;
    void Close() override { delete this; }
    // The caller's flags, kept with the search.
    uint GetFlags() const { return m_iFlags; }

private:
    bool Open(const char* directory);
    // The next matching entry of the open search other than "." and "..";
    // sawEntry tells whether anything matched at all.
    bool NextInDirectory(SFileDescription& description, bool* sawEntry);

    IFileSystemPosix* m_pFS;
    String m_Pattern; // the name part
    String m_Rest;    // the pattern inside each mount
    int m_iMount;
    uint m_iFlags;
    void* m_hFind = nullptr;
    plat::FindData m_First; // the entry FindFirstFile gave, not yet handed out
    bool m_bFresh = false;
};

} // namespace qlr
