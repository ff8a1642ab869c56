// One texture cut into named images. Image 0 is the empty image every set
// has, so an index of 0 means no image wherever one is stored; the images
// of the file follow from 1 in document order. Names are found with case.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "widgets/qlr_imagedef.h"

namespace qlr {

class Texture;

class QLR_API ImageSet : public RefCountObject {
public:
    static constexpr uint NO_IMAGE = 0xFFFFFFFFu;

    // Takes a reference to the texture (which may be null in tests of the
    // set alone).
    ImageSet(CStr fileName, CStr name, CStr imageFile, Texture* texture);
    ~ImageSet() override;
    ImageSet(const ImageSet&) = delete;
    ImageSet& operator=(const ImageSet&) = delete;

    CStr GetName() const { return CStr(m_Name.cstr()); }
    CStr GetFileName() const { return CStr(m_FileName.cstr()); }
    CStr GetImageFile() const { return CStr(m_ImageFile.cstr()); }
    Texture* GetTexture() const { return m_pTexture; }
    uint GetNumImages() const { return m_Images.Count(); }
    // The index must be below GetNumImages.
    const ImageDef& GetImage(uint index) const { return m_Images[index]; }
    CStr GetImageName(uint index) const { return CStr(m_Images[index].name); }
    const ImageDef* GetImage(CStr name) const;
    uint GetImageIndex(CStr name) const;
    // Appends an image (its name pooled by the caller); a name already
    // there keeps its first index. Answers the new index.
    uint AddImage(const ImageDef& image);

protected:
    void Cleanup();

private:
    String m_FileName;
    String m_Name;
    String m_ImageFile;
    Texture* m_pTexture = nullptr;
    HashMap<const char*, uint> m_ImageTable;
    Array<ImageDef> m_Images;
};

} // namespace qlr
