// Small file helpers for the file-system tests (scratch folders: TempFolder).
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/qlr_vfile.h"
#include "support/temp_folder.h"

namespace fsfix {

inline void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
