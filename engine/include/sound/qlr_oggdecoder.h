// Decodes an Ogg Vorbis file through libogg and libvorbis into 16-bit
// samples: mono, or stereo interleaved left, right. The codec libraries
// allocate through the memory manager (sound/qlr_codecallocator.h); a
// request it refuses fails the decode.
#pragma once
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include "qlr_api.h"

#include <cstdint>

namespace qlr {

class VFile;

class QLR_API OggDecoder {
public:
    static constexpr uint READ_CHUNK = 16384;

    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Reads the three header packets from the file's current position.
    bool Open(VFile* file);
    // Up to n values (frames × channels); fewer at the end of the stream.
    // Streams of more than two channels give none.
    uint Read(int16_t* out, uint n);
    // Back to the state before Open.
    void Close();
    // A request of the codec was refused during Open or Read: the decode
    // gives nothing more until Close.
    bool HasFailed() const { return m_bFailed; }

    uint GetChannels() const { return m_bOpen ? uint(m_Info.channels) : 0; }
    uint GetRate() const { return m_bOpen ? uint(m_Info.rate) : 0; }
    long GetBitrateNominal() const { return m_Info.bitrate_nominal; }
    long GetBitrateUpper() const { return m_Info.bitrate_upper; }
    long GetBitrateLower() const { return m_Info.bitrate_lower; }

private:
    bool OpenHeaders(VFile* file);
    bool ReadMore();
    bool NextPage();
    bool NextPacket();
    // Notes a refusal since `refusals` (the codec allocator's count when the
    // call began); true when the decode has failed.
    bool Refused(uint refusals);

    VFile* m_pFile = nullptr;
    ogg_sync_state m_Sync;
    ogg_stream_state m_Stream;
    ogg_page m_Page;
    ogg_packet m_Packet;
    vorbis_info m_Info;
    vorbis_comment m_Comment;
    vorbis_dsp_state m_Dsp;
    vorbis_block m_Block;
    bool m_bStream = false;
    bool m_bDsp = false;
    bool m_bOpen = false;
    bool m_bEnd = false;
    bool m_bFailed = false;
};

} // namespace qlr
