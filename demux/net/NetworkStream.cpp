#include "demux/net/NetworkStream.h"
#include "demux/common/Demuxer.h"

std::int32_t TNetworkStream::Read(void* buffer, std::int32_t count) {
  Tstreaming_ctrl* ctrl = Fdemuxer ? Fdemuxer->streaming_ctrl : nullptr;
  if (!ctrl || !ctrl->streaming_read || count <= 0) return 0;
  const std::int32_t n = ctrl->streaming_read(Fdemuxer, buffer, count, ctrl);
  if (n > 0) FPosition += n;
  return n > 0 ? n : 0;
}

std::int64_t TNetworkStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: FPosition = offset; break;
    case TSeekOrigin::soCurrent: FPosition += offset; break;
    case TSeekOrigin::soEnd:
      if (!Fdemuxer || !Fdemuxer->seekable || Fdemuxer->movi_end <= 0) return NetworkUnknownSize;
      FPosition = Fdemuxer->movi_end + offset;
      break;
  }
  return FPosition;
}
