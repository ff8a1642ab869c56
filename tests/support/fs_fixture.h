// Scratch folders and small file helpers for the file-system tests.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/qlr_vfile.h"

namespace fsfix {

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/qlr_vfs_XXXXXX";
        m_Path = ::mkdtemp(pattern);
    }
    ~TempDir()
    {
        std::error_code ec;
        // Read-only files made by tests must not block the clean-up.
        for (auto& entry : std::filesystem::recursive_directory_iterator(m_Path, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

inline void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads the whole file in one call and closes it; "<null>" for no file.
inline std::string Slurp(qlr::VFile* file)
{
    if (!file)
        return "<null>";
    std::string text(static_cast<size_t>(file->GetLength()), '\0');
    int n = text.empty() ? 0 : file->Read(text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    file->Close();
    return text;
}

} // namespace fsfix
