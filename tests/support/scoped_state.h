// Scoped changes of what a process shares between its tests: the current
// folder and environment variables are put back as they were found when the
// guard goes, however the test ends (a failed assertion returns early).
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

// Makes `folder` the current folder for the guard's life.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::filesystem::path& folder) : m_Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(m_Previous, ec);
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path m_Previous;
};

// Sets (or, with null, removes) an environment variable for the guard's life.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        if (const char* previous = std::getenv(name)) {
            m_bHad = true;
            m_Previous = previous;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_bHad)
            ::setenv(m_Name.c_str(), m_Previous.c_str(), 1);
        else
            ::unsetenv(m_Name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_Name;
    std::string m_Previous;
    bool m_bHad = false;
};
