// The video-output driver the splitter hands the library ("zuv renderer"): it takes YV12 and
// YUY2, remembers the format the decoder announces, and copies each drawn picture packed into
// the media sample the video pin is filling (YV12 as Y, then V, then U).
#include <cstring>
#include <mutex>
#include "sources/engines/mplayer/MPlayerSplitter.h"

using namespace mplayer;

// While it decodes, the library calls into kDriver: control says which formats are taken, config
// records size and FourCC, and a draw request copies the picture into the buffer set last. Whoever
// wants a picture sets the buffer, decodes, and then reads the byte count. The format, buffer and
// count are shared by the whole process under gLock, and copying needs the current splitter to
// have a video pin.
std::atomic<TMPlayerSplitter*> CurrentMPlayerSplitterForDriver{nullptr};

namespace {

std::mutex gLock;
TMPlayerPictureFormat gFormat;
BYTE* gTarget = nullptr;
int gCapacity = 0;
int gCopied = 0;

int preinit(const char*) { return 0; }

int config(std::uint32_t width, std::uint32_t height, std::uint32_t, std::uint32_t, std::uint32_t, char*, std::uint32_t format) {
  std::lock_guard<std::mutex> g(gLock);
  gFormat = {int(width), int(height), format};
  return 0;
}

// The padding between rows is dropped. The destination is a reference that moves on, so the next
// plane lands right behind this one.
void copyRows(BYTE*& to, const std::uint8_t* from, int stride, int rows, int bytes) {
  for (int r = 0; r < rows; ++r) {
    std::memcpy(to, from + std::ptrdiff_t(r) * stride, std::size_t(bytes));
    to += bytes;
  }
}

int drawImage(const Tmp_image* img) {
  TMPlayerSplitter* splitter = CurrentMPlayerSplitterForDriver.load();
  // The answer is 1 whether or not a picture was copied; only gCopied tells the difference.
  if (!splitter || !splitter->FVideoPin || !img) return 1;
  std::lock_guard<std::mutex> g(gLock);
  const int w = img->width, h = img->height;
  if (w <= 0 || h <= 0 || !gTarget) return 1;
  const bool yv12 = gFormat.FourCC == IMGFMT_YV12;
  // A 720 × 480 picture needs 518,400 bytes as YV12 and 691,200 as YUY2.
  const std::int64_t size = yv12 ? std::int64_t(w) * h * 3 / 2 : std::int64_t(w) * h * 2;
  // A picture larger than the sample the pin negotiated is not copied.
  if (size > gCapacity || !img->planes[0]) return 1;
  BYTE* to = gTarget;
  if (yv12) {
    if (!img->planes[1] || !img->planes[2]) return 1;
    copyRows(to, img->planes[0], img->stride[0], h, w);
    copyRows(to, img->planes[2], img->stride[2], h / 2, w / 2);
    copyRows(to, img->planes[1], img->stride[1], h / 2, w / 2);
  } else {
    copyRows(to, img->planes[0], img->stride[0], h, w * 2);
  }
  gCopied = int(to - gTarget);
  return 1;
}

int control(std::uint32_t request, void* data) {
  if (request == VOCTRL_QUERY_FORMAT) {
    const std::uint32_t fourcc = data ? *static_cast<const std::uint32_t*>(data) : 0;
    return fourcc == IMGFMT_YV12 || fourcc == IMGFMT_YUY2 ? VFCAP_DRIVER_TAKES : 0;
  }
  if (request == VOCTRL_DRAW_IMAGE) return drawImage(static_cast<const Tmp_image*>(data));
  return 0;
}

// Pictures arrive only through VOCTRL_DRAW_IMAGE, so the frame and slice entries do nothing.
int drawFrame(std::uint8_t*[]) { return 0; }
int drawSlice(std::uint8_t*[], int[], int, int, int, int) { return 0; }
void nothing() {}

const Tvo_info kInfo{"zuv renderer", "zuv", "Rerudoza", "pictures into the splitter's video pin"};
const Tvo_functions kDriver{&kInfo, &preinit, &config, &control, &drawFrame, &drawSlice, &nothing, &nothing, &nothing, &nothing};

}  // namespace

const Tvo_functions* MPlayerVideoDriver() { return &kDriver; }

// Resetting the count means that 0 after a decode shows no picture came. The caller must clear the
// target before its buffer goes away, as the pointer is kept.
void SetMPlayerPictureTarget(BYTE* buffer, int capacity) {
  std::lock_guard<std::mutex> g(gLock);
  gTarget = buffer;
  gCapacity = buffer ? capacity : 0;
  gCopied = 0;
}

int MPlayerPictureBytes() {
  std::lock_guard<std::mutex> g(gLock);
  return gCopied;
}

TMPlayerPictureFormat MPlayerAnnouncedFormat() {
  std::lock_guard<std::mutex> g(gLock);
  return gFormat;
}

void ClearMPlayerAnnouncedFormat() {
  std::lock_guard<std::mutex> g(gLock);
  gFormat = {};
}
