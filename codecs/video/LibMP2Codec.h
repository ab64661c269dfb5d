#pragma once
// MPEG-1 and MPEG-2 video through "libmpeg2.dll": its own deinterlacing, film detection and the
// line-21 captions of the group-of-pictures user data.
#include <memory>
#include <vector>
#include "codecs/captions/CCDecoder.h"
#include "codecs/video/BaseVideoCodec.h"
#include "codecs/video/Mpeg2Fields.h"
#include "outside/videolibs/Mpeg2Records.h"

// The sequence header an MPEG video format block carries (FORMAT_MPEGVideo at offset 96,
// FORMAT_MPEG2Video at 132), cut to the block; empty for any other format.
std::vector<std::uint8_t> MpegSequenceHeaderOf(const AM_MEDIA_TYPE& mt);

class TLibMP2Codec : public TBaseVideoCodec {
 public:
  ~TLibMP2Codec() override;
  bool Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy, std::uint32_t fcc,
            const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND wnd) override;
  HRESULT Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                 std::int64_t rtStop) override;
  bool OnSeek() override;
  HRESULT Drain(IVideoDelever* trans) override;
  // Hands bytes (a sequence header) to the library ahead of the next sample; they are kept until
  // the next feed, as the library reads them in place.
  void FeedBitstream(const std::uint8_t* data, std::size_t length);

 private:
  HRESULT outputPicture(IVideoDelever* trans);
  void makeBuffers(std::size_t lumaSize, std::size_t chromaSize);
  void freeBuffers();

  bool FfFilm = false;
  std::uint32_t FOldFlag = 0;
  std::int64_t FOldRtStop = 0;
  std::unique_ptr<TCCDecoder> FCCDecoder;
  TMpeg2Decoder* FMpeg2dec = nullptr;
  const TMpeg2Info* FInfo = nullptr;
  bool FEnded = false;  // the stream's own end code came: its last picture is shown
  std::uint8_t* Data1 = nullptr;
  std::uint8_t* Data2 = nullptr;
  std::uint8_t* Data3 = nullptr;
  bool FIsKeyFrame = false;
  std::vector<std::uint8_t> fExtraBuf;
  std::vector<std::uint8_t> FFedBytes;
  std::size_t FOldValue = 0, FOldChroma = 0;

  Tmpeg2_set_accel mpeg2_set_accel = nullptr;
  Tmpeg2_init mpeg2_init = nullptr;
  Tmpeg2_info mpeg2_info = nullptr;
  Tmpeg2_buffer mpeg2_buffer = nullptr;
  Tmpeg2_parse mpeg2_parse = nullptr;
  Tmpeg2_close mpeg2_close = nullptr;
  Tmpeg2_set_rtStart mpeg2_set_rtStart = nullptr;
  Tmpeg2_accel mpeg2_accel = nullptr;
  Tmpeg2_reset mpeg2_reset = nullptr;
};
