/*
 * Declares the xvidcore wrapper, whose decoder handle, frame record and picture planes live from
 * Init to the destructor.
 */
#pragma once
// MPEG-4 Part 2 through "xviddll.dll" (xvidcore's own interface and records).
#include <vector>
#include "codecs/video/BaseVideoCodec.h"

extern "C" {
#include <xvid.h>
}

class TXvidVideoCodec : public TBaseVideoCodec {
 public:
  ~TXvidVideoCodec() override;
  bool Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy, std::uint32_t fcc,
            const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND wnd) override;
  HRESULT Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                 std::int64_t rtStop) override;
  bool OnSeek() override;
  HRESULT Drain(IVideoDelever* trans) override;

  // Written into the version field of every record passed to xvidcore.
  static constexpr int kVersion = 0x10082;

 private:
  void makePlanes(int width, int height);
  HRESULT sendPicture(IVideoDelever* trans, int type, std::int32_t arx, std::int32_t ary);

  // Holds the handle, which is null while there is no decoder, and the current picture size.
  xvid_dec_create_t FCreate{};
  xvid_dec_frame_t FFrame{};
  bool FDiscontinue = false;
  // FFrame's plane pointers lead into this storage, so resizing it means setting them again.
  std::vector<std::uint8_t> FPlanes;
  using Txvid_global = int (*)(void*, int, void*, void*);
  using Txvid_decore = int (*)(void*, int, void*, void*);
  // Both entry points are bound by Init and stay usable only while the library is loaded.
  Txvid_global xvid_global = nullptr;
  Txvid_decore xvid_decore = nullptr;
};
