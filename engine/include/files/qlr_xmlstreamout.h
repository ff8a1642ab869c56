// A forward-only XML writer: elements, attributes and text go straight into
// an output stream, with no document built in memory.
#pragma once
#include "common/qlr_strings.h"

namespace qlr {

class COutputStream;

class QLR_API XmlStreamOut {
public:
    QLR_MEMORY_OPERATORS

    // Elements nest at most this deep (the indentation has 32 spaces);
    // a deeper element is refused with all it holds, and its EndElement
    // only ends the refusal.
    static constexpr int MAX_DEPTH = 32;

    // Writes the declaration at once.
    explicit XmlStreamOut(COutputStream* stream);
    // Writes nothing: elements still open stay open.
    ~XmlStreamOut() = default;
    XmlStreamOut(const XmlStreamOut&) = default;
    XmlStreamOut& operator=(const XmlStreamOut&) = default;

    // The name must live until the element is closed.
    void BeginElement(CStr name);
    // Into the start tag of the innermost element, before any child or data.
    void WriteAttribute(CStr name, CStr value);
    void WriteAttribute(CStr name, int value);
    void WriteAttribute(CStr name, float value);
    void WriteData(CStr text);
    // Nothing when no element is open.
    void EndElement();

    int GetDepth() const { return m_iDepth; }

    // The last `depth` of 32 spaces.
    static const char* Indent(int depth);

private:
    struct Entry {
        int kind; // always 1
        CStr name;
        bool closed; // the start tag ended with ">"
    };

    void Put(const char* text);
    void PutEscaped(const char* text);

    Entry m_Stack[MAX_DEPTH] = {};
    int m_iDepth = 0;
    int m_iRefused = 0; // elements begun past MAX_DEPTH and not yet ended
    COutputStream* m_pStream;
};

} // namespace qlr
