/*
 * Builds a Windows media type from FFmpeg's codec parameters as one byte vector, the record first
 * and its format block directly behind. WmvMediaTypeOf fills a video or audio format block with
 * the codec's extra data appended, and withFormat then puts the record in front. Streams of other
 * kinds give an empty vector, so a caller must test for that before reading a record from it.
 */
#include "outside/wmvcore/WmvMediaType.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <cstring>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {

std::vector<BYTE> withFormat(const GUID& major, const GUID& subtype, const GUID& formatType, const std::vector<BYTE>& format,
                             ULONG sampleSize) {
  std::vector<BYTE> out(sizeof(WM_MEDIA_TYPE) + format.size(), 0);
  auto* mt = reinterpret_cast<WM_MEDIA_TYPE*>(out.data());
  mt->majortype = major;
  mt->subtype = subtype;
  // A sample size of 0 means that the samples vary in size.
  mt->bFixedSizeSamples = sampleSize ? TRUE : FALSE;
  mt->bTemporalCompression = major == MEDIATYPE_Video ? TRUE : FALSE;
  mt->lSampleSize = sampleSize;
  mt->formattype = formatType;
  mt->cbFormat = ULONG(format.size());
  // Points into the vector's own storage: moving the vector keeps it valid, but a copy still
  // points into the original and needs it set anew.
  mt->pbFormat = format.empty() ? nullptr : out.data() + sizeof(WM_MEDIA_TYPE);
  if (!format.empty()) std::memcpy(out.data() + sizeof(WM_MEDIA_TYPE), format.data(), format.size());
  return out;
}

}  // namespace

std::vector<BYTE> WmvMediaTypeOf(const AVCodecParameters& par) {
  const std::size_t extra = par.extradata && par.extradata_size > 0 ? std::size_t(par.extradata_size) : 0;
  if (par.codec_type == AVMEDIA_TYPE_VIDEO) {
    std::vector<BYTE> format(sizeof(VIDEOINFOHEADER) + extra, 0);
    auto* vi = reinterpret_cast<VIDEOINFOHEADER*>(format.data());
    vi->dwBitRate = DWORD(par.bit_rate > 0 ? par.bit_rate : 0);
    // The extra data counts as part of the bitmap header, so 4 extra bytes give 40 + 4 = 44.
    vi->bmiHeader.biSize = DWORD(sizeof(BITMAPINFOHEADER) + extra);
    vi->bmiHeader.biWidth = par.width;
    vi->bmiHeader.biHeight = par.height;
    vi->bmiHeader.biPlanes = 1;
    vi->bmiHeader.biBitCount = WORD(par.bits_per_coded_sample > 0 ? par.bits_per_coded_sample : 24);
    vi->bmiHeader.biCompression = par.codec_tag;
    vi->rcSource = {0, 0, par.width, par.height};
    vi->rcTarget = vi->rcSource;
    if (extra) std::memcpy(format.data() + sizeof(VIDEOINFOHEADER), par.extradata, extra);
    return withFormat(MEDIATYPE_Video, FourCCGuid(par.codec_tag), FORMAT_VideoInfo, format, 0);
  }
  if (par.codec_type == AVMEDIA_TYPE_AUDIO) {
    std::vector<BYTE> format(sizeof(WAVEFORMATEX) + extra, 0);
    auto* wf = reinterpret_cast<WAVEFORMATEX*>(format.data());
    wf->wFormatTag = WORD(par.codec_tag);
    wf->nChannels = WORD(par.ch_layout.nb_channels);
    wf->nSamplesPerSec = DWORD(par.sample_rate);
    // Bits to bytes: 128,000 bits per second become 16,000.
    wf->nAvgBytesPerSec = DWORD(par.bit_rate > 0 ? par.bit_rate / 8 : 0);
    wf->nBlockAlign = WORD(par.block_align);
    wf->wBitsPerSample = WORD(par.bits_per_coded_sample);
    wf->cbSize = WORD(extra);
    if (extra) std::memcpy(format.data() + sizeof(WAVEFORMATEX), par.extradata, extra);
    // The block size serves as the fixed sample size, and a stream without one is marked as
    // varying.
    return withFormat(MEDIATYPE_Audio, FourCCGuid(DWORD(par.codec_tag)), FORMAT_WaveFormatEx, format,
                      par.block_align > 0 ? ULONG(par.block_align) : 0);
  }
  return {};
}
