// The one scratch folder of the tests: a fresh folder under the system's
// temporary folder, removed with everything in it when the object goes.
// When the folder cannot be made the test fails at once (an exception, which
// GoogleTest reports as a failure): the helper never hands out, nor removes,
// a folder it did not make itself.
#pragma once
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

class TempFolder {
public:
    TempFolder() { m_Path = Make(); }
    // A folder shared with the death-test child of this test, which runs the
    // test body again in a new process: the first run names it in the
    // environment variable, the child finds it there and leaves it alone.
    explicit TempFolder(const char* variable)
    {
        if (const char* inherited = std::getenv(variable)) {
            m_Path = inherited;
            m_bOwned = false;
            return;
        }
        m_Path = Make();
        setenv(variable, m_Path.c_str(), 1);
        m_Variable = variable;
    }
    ~TempFolder()
    {
        if (!m_Variable.empty())
            unsetenv(m_Variable.c_str());
        if (!m_bOwned || m_Path.empty())
            return;
        namespace fs = std::filesystem;
        std::error_code ec;
        // Read-only entries made by a test must not block the clean-up.
        fs::permissions(m_Path, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& entry : fs::recursive_directory_iterator(m_Path, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_Path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }
    std::string operator/(const std::string& name) const { return File(name); }

private:
    static std::string Make()
    {
        std::error_code ec;
        std::filesystem::path root = std::filesystem::temp_directory_path(ec);
        if (ec)
            root = "/tmp";
        std::string pattern = (root / "qlr_test_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a temporary folder from " + pattern + ": " + std::strerror(errno));
        }
        return pattern;
    }

    std::string m_Path;
    std::string m_Variable;
    bool m_bOwned = true;
};
