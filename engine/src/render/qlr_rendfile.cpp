// Files the renderer writes (shader cache files, saved textures) go through
// a temporary file, so that a failed write never destroys the file it was
// to replace.
#include <cstring>

#include "common/qlr_stream.h"
#include "files/qlr_filesystem.h"
#include "qlr_rendinternal.h"

namespace qlr {

namespace {

// An output stream over a file that notes every write that did not go out
// whole.
class CheckedFileStream : public COutputStream {
public:
    explicit CheckedFileStream(VFile* file) : m_pFile(file) {}
    bool IsOpen() const override { return m_pFile != nullptr; }
    int Seek(int position) override
    {
        if (!m_pFile || !m_pFile->Seek(position, SEEK_FROM_START))
            m_bFailed = true;
        return position;
    }
    int GetCurrentPosition() override { return m_pFile ? m_pFile->GetPos() : 0; }
    void Close() override {}
    int Write(const void* buffer, int count) override
    {
        if (count < 0 || !m_pFile || (count > 0 && !buffer)) {
            m_bFailed = true;
            return 0;
        }
        int written = count ? m_pFile->Write(buffer, count) : 0;
        if (written != count)
            m_bFailed = true;
        return written;
    }
    bool Failed() const { return m_bFailed; }

private:
    VFile* m_pFile;
    bool m_bFailed = false;
};

} // namespace

bool WriteFileSafely(FileSystem* fs, const char* name, const std::function<bool(COutputStream&)>& write)
{
    if (!fs || !name || !*name)
        return false;
    const size_t length = std::strlen(name);
    if (length + 5 >= size_t(FileSystem::MAX_NAME))
        return false;
    char temporary[FileSystem::MAX_NAME];
    std::memcpy(temporary, name, length);
    std::memcpy(temporary + length, ".tmp", 5);
    VFile* file = fs->Open(temporary, FILEMODE_CREATE);
    if (!file) {
        // A fresh data root has no cache folders yet: make the file's folder
        // and try once more.
        const char* slash = std::strrchr(name, '/');
        if (!slash || slash == name)
            return false;
        char folder[FileSystem::MAX_NAME];
        std::memcpy(folder, name, size_t(slash - name));
        folder[slash - name] = 0;
        if (!fs->MakeDirectory(folder) || !(file = fs->Open(temporary, FILEMODE_CREATE)))
            return false;
    }
    CheckedFileStream stream(file);
    const bool wrote = write(stream) && !stream.Failed();
    file->Close();
    if (wrote && fs->Rename(temporary, name))
        return true;
    fs->Delete(temporary);
    return false;
}

} // namespace qlr
