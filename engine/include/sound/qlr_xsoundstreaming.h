// The streaming state of one playing sound: three buffers that are filled in
// turn from a producer and queued on the sound's voice, so one can be filled
// while the other two play. A sound record owns its state and deletes it with
// itself.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "sound/qlr_commonformat.h"

#include <cstdint>

namespace qlr {

class VFile;
class XAudio2System;

class QLR_API XSoundStreaming {
public:
    QLR_SMALLBLOCK_OPERATORS

    static constexpr uint NUM_BUFFERS = 3;
    // What Read and StreamNext answer.
    static constexpr int READ_END = 0;
    static constexpr int READ_DATA = 1;
    static constexpr int READ_NOT_READY = 2;

    XSoundStreaming(const XSoundStreaming&) = delete;
    XSoundStreaming& operator=(const XSoundStreaming&) = delete;
    // Frees the buffers and closes the input stream.
    virtual ~XSoundStreaming();

    // Reads n samples (single 16-bit values; bytes × 8 / bits in general)
    // into destination. READ_DATA when count > 0, READ_END at the end,
    // READ_NOT_READY when the producer has too little yet.
    virtual int Read(uint8_t* destination, uint n, bool loop, uint& count) = 0;
    // Fills the next buffer and queues it on the voice of the slot, starting
    // the voice within the operation set on the first call. READ_DATA when a
    // full buffer was queued, READ_END when the last (short or silent) one
    // was, READ_NOT_READY when nothing changed. The last buffer carries
    // endContext to the voice's callback.
    virtual int StreamNext(XAudio2System* module, uint slot, bool loop, uint operationSet, void* endContext);
    virtual void GetFormat(CommonFormat& format) const { format = m_Format; }
    virtual bool IsStarted() const { return m_iIndex >= 0; }

    // False when the header could not be read: the stream has no buffers.
    bool IsValid() const { return m_pBuffers[0] != nullptr; }
    uint GetBufferSize() const { return m_iBufferSize; }
    const uint8_t* GetBuffer(uint index) const { return index < NUM_BUFFERS ? m_pBuffers[index] : nullptr; }

protected:
    // Takes the input stream over (null for producers without a file).
    explicit XSoundStreaming(VFile* stream);
    // Stores the format and allocates the three buffers of
    // 2 × rate × bits / 8 bytes each. False for an unusable format.
    bool SetFormat(const CommonFormat& format);
    // The same with buffers of bufferBytes.
    bool SetFormat(const CommonFormat& format, uint64_t bufferBytes);

    uint8_t* m_pBuffers[NUM_BUFFERS] = {};
    int m_iIndex = -1;
    uint m_iBufferSize = 0;
    VFile* m_pStream;
    CommonFormat m_Format;
};

} // namespace qlr
