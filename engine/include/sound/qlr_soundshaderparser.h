// The parser of the sound shader file: the engine files' parser that also
// tells the shader collection every include it carries out, with the file
// that holds it. Includes in comments or in blocks that the preprocessor
// leaves out are never carried out, so they are never told.
#pragma once
#include "files/qlr_tparser.h"

namespace qlr {

class SoundShaderCollection;

class QLR_API SoundShaderParser : public EParser {
public:
    explicit SoundShaderParser(SoundShaderCollection* collection) : m_pCollection(collection) {}

    bool IncludeAllowed(const char* name) override;

private:
    SoundShaderCollection* m_pCollection;
};

} // namespace qlr
