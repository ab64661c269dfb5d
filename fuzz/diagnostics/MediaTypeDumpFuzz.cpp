// The media-type dump over any format block: the first byte picks the format type and the major
// type, the rest is the block, held in memory of exactly its size so a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include "pipeline/diagnostics/MediaTypeDump.h"
#include "platform/dshow/MediaGuids.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const GUID formats[] = {FORMAT_VideoInfo, FORMAT_VideoInfo2, FORMAT_MPEGVideo, FORMAT_MPEG2Video,
                                 FORMAT_WaveFormatEx, GUID_NULL};
  AM_MEDIA_TYPE mt{};
  mt.formattype = formats[data[0] % 6];
  mt.majortype = data[0] & 0x80 ? MEDIATYPE_Audio : MEDIATYPE_Video;
  mt.subtype = FourCCGuid(0x1u + data[0]);
  std::unique_ptr<BYTE[]> block(size > 1 ? new BYTE[size - 1] : nullptr);
  if (size > 1) std::memcpy(block.get(), data + 1, size - 1);
  mt.cbFormat = ULONG(size - 1);
  mt.pbFormat = block.get();
  QStringList lines;
  int kind = -1;
  QString video, audio;
  GUID sub = GUID_NULL;
  DescribeMediaType(lines, mt, kind, video, audio, sub);
  if (kind < 0 || kind > 2 || sub != mt.subtype || lines.first() != QStringLiteral("AM_MEDIA_TYPE:")) __builtin_trap();
  return 0;
}
