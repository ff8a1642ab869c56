// The formations read from the formations file, in file order, and the
// count of the holders that use them. The library loads the file when a
// holder comes and finds it empty, and empties itself when the last holder
// goes. The game's holders share one library (Shared).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AILib/Formation.h"

namespace qlr {
class CInputStream;
}

class FormationLibrary {
public:
    static constexpr const char* kFileName = "scripts/formations.xml";

    explicit FormationLibrary(std::string fileName = kFileName) : m_fileName(std::move(fileName)) {}
    FormationLibrary(const FormationLibrary&) = delete;
    FormationLibrary& operator=(const FormationLibrary&) = delete;

    static FormationLibrary& Shared();

    // Reads the file into the library; a file that does not open or parse
    // leaves it as it was. Answers the number of formations added.
    size_t Load();
    // Reads a document from the stream: every "formation" element under the
    // root with an "id" and a "coherence" becomes a formation, with its
    // "slot" elements that have "x", "y" and "z"; an element without them
    // is skipped, told in the log. Answers the number of formations added.
    size_t Read(qlr::CInputStream& stream);
    void Clear() { m_formations.clear(); }

    bool IsEmpty() const { return m_formations.empty(); }
    const std::vector<std::unique_ptr<Formation>>& GetFormations() const { return m_formations; }
    const std::string& GetFileName() const { return m_fileName; }

    // A holder comes (the file is loaded when the library is empty) or goes
    // (the last one empties it).
    void AddHolder();
    void RemoveHolder();
    int GetHolderCount() const { return m_holders; }

private:
    std::string m_fileName;
    std::vector<std::unique_ptr<Formation>> m_formations;
    int m_holders = 0;
};
