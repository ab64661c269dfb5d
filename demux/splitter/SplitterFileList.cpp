// Several files played as one continuous stream: one demuxer per file, their durations laid
// end to end on one time line.
#include <cmath>
#include <cstring>
#include "demux/sniffer/ContainerSniffer.h"
#include "demux/splitter/MultiSplitter.h"
#include "demux/splitter/SplitterFormats.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/MyWideFileStream.h"

namespace {
// Null covers an unset id, an id outside the stream array and a header without a bih, so a caller
// that gets a pointer can read bih without another test.
const Tdemux_video_header* selectedVideo(const Tdemuxer* d) {
  if (!d || !d->video || d->video->id < 0 || d->video->id >= Tdemuxer::MaxStreamIds) return nullptr;
  const Tdemux_video_header* sh = d->v_streams[d->video->id];
  return sh && sh->bih ? sh : nullptr;
}

const Tdemux_audio_header* selectedAudio(const Tdemuxer* d) {
  if (!d || !d->audio || d->audio->id < 0 || d->audio->id >= Tdemuxer::MaxStreamIds) return nullptr;
  const Tdemux_audio_header* sh = d->a_streams[d->audio->id];
  return sh && sh->wf ? sh : nullptr;
}

// The class id a later list file is played under; GUID_NULL when its format has none.
GUID clsidForContainer(std::int32_t code) {
  // Integer division groups the codes by family, so 60 to 69 all land on AVI. The transport stream
  // code is matched exactly, and before the test for family 7, so it wins whatever family its
  // number lies in.
  if (code / 10 == 6) return CLSID_SplitterAVI;
  if (code / 10 == 2) return CLSID_SplitterMKV;
  if (code / 10 == 1) return CLSID_SplitterASF;
  if (code == ContainerMPEGTS) return CLSID_SplitterMPEGTS;
  if (code / 10 == 7) return CLSID_SplitterMPEGPS;
  if (code / 10 == 3) return CLSID_SplitterRM;
  if (code / 10 == 5) return CLSID_SplitterOgg;
  if (code / 10 == 4) return CLSID_SplitterMOV;
  return GUID_NULL;
}

void bindSelectedHeaders(Tdemuxer* d) {
  if (Tdemux_video_header* sh = const_cast<Tdemux_video_header*>(selectedVideo(d))) {
    d->video->sh = sh;
    sh->ds = d->video;
  }
  if (Tdemux_audio_header* sh = const_cast<Tdemux_audio_header*>(selectedAudio(d))) {
    d->audio->sh = sh;
    sh->ds = d->audio;
  }
}
}  // namespace

// A kind that is asked for but absent on either side is a mismatch, so with audio set two files
// that both lack sound do not match. Exact compares the whole format blocks with their extra data,
// otherwise a few basic fields decide.
bool SplitterStreamsMatch(const Tdemuxer* a, const Tdemuxer* b, bool video, bool audio, bool exact) {
  if (video) {
    const Tdemux_video_header* va = selectedVideo(a);
    const Tdemux_video_header* vb = selectedVideo(b);
    if (!va || !vb) return false;
    const BITMAPINFOHEADER& x = *va->bih;
    const BITMAPINFOHEADER& y = *vb->bih;
    if (exact) {
      // Equal biSize comes first because one length then serves both blocks. A biSize below the
      // plain header still compares the full 40 bytes.
      if (x.biSize != y.biSize || std::memcmp(&x, &y, std::max<DWORD>(x.biSize, sizeof(BITMAPINFOHEADER))) != 0 ||
          va->frametime != vb->frametime)
        return false;
    } else if (x.biWidth != y.biWidth || x.biHeight != y.biHeight || x.biCompression != y.biCompression) {
      return false;
    }
  }
  if (audio) {
    const Tdemux_audio_header* aa = selectedAudio(a);
    const Tdemux_audio_header* ab = selectedAudio(b);
    if (!aa || !ab) return false;
    const WAVEFORMATEX& x = *aa->wf;
    const WAVEFORMATEX& y = *ab->wf;
    if (exact) {
      // 18 is the packed WAVEFORMATEX, so a cbSize of 22 compares 40 bytes.
      if (x.cbSize != y.cbSize || std::memcmp(&x, &y, std::size_t(x.cbSize) + 18) != 0) return false;
    } else if (x.wFormatTag != y.wFormatTag || x.nChannels != y.nChannels || x.nSamplesPerSec != y.nSamplesPerSec ||
               x.nBlockAlign != y.nBlockAlign) {
      return false;
    }
  }
  return true;
}

// The first file that fails ends the list and those before it stay. The result counts the files
// from the start of the list, but is 0 when this call added none: with a demuxer already open and
// three names whose last fails it is 2, with one name it is 0.
std::int32_t TMultiSplitter::OpenFileList(const TMyWideStrings& Files, bool Force, bool& exist_other_fmt) {
  exist_other_fmt = false;
  const int n = Files.GetCount();
  if (n <= 0) return 0;
  const GUID entryClsid = FCLSID;
  std::int32_t result = 0;
  bool added = false;
  FCurrentFile = Files.Get(0);
  std::vector<Tdemuxer*> list(std::size_t(n), nullptr);
  std::vector<std::int64_t> offsets(std::size_t(n), 0);
  int opened = 0;
  int i = 0;
  if (FDemuxer) {
    list[0] = FDemuxer;
    FFiles.Add(Files.Get(0));
    opened = i = 1;
  }
  for (; i < n; ++i) {
    TStream* stream = nullptr;
    try {
      stream = new TBufferedStreamReader(new TMyWideFileStream(Files.Get(i), 64), 0x10000);
    } catch (...) {
      stream = nullptr;
    }
    if (!stream) break;
    if (Force && i > 0) {
      std::int32_t code = ContainerUnknown;
      try {
        QString fourcc;
        code = DetectMediaFormat(stream, fourcc);
      } catch (...) {
        code = ContainerUnknown;
      }
      const GUID clsid = clsidForContainer(code);
      if (clsid == GUID_NULL) {
        delete stream;
        break;
      }
      if (clsid != entryClsid) exist_other_fmt = true;
      SetClassID(clsid);
      // Detection has read from the stream, so the parser needs it back at byte 0.
      stream->Seek(0, soBeginning);
    }
    Tdemuxer* d = NewDemuxer(stream, 0, -1, -1, -1);
    d->mainwnd = FMainWnd;
    d->clsid = FCLSID;
    bool ok = false;
    {
      TBCAutoLock l(&FDataLock);
      TSplitterFormat format{};
      try {
        // The tests run from cheap to costly: a known id, a registered parser, permission for
        // lists, then the open and the header read. FLV has no EntryFileList bit in the built-in
        // table and stops here.
        ok = FindSplitterFormat(FCLSID, format) && format.open && (format.entries & EntryFileList) &&
             format.open(d) == 1 && d->read_header && d->read_header(d) == 1;
      } catch (...) {
        ok = false;
      }
    }
    if (ok && i > 0) {
      if (!SplitterStreamsMatch(FDemuxer, d, true, true, false)) {
        exist_other_fmt = true;
        ok = Force;
      }
      // Force excuses a format mismatch, but a later file still needs usable video and a seekable
      // demuxer.
      ok = ok && selectedVideo(d) && d->seekable;
    }
    if (!ok) {
      TBCAutoLock l(&FDataLock);
      FreeDemuxer(d);
      break;
    }
    list[std::size_t(i)] = d;
    opened = i + 1;
    if (i == 0) {
      {
        TBCAutoLock l(&FDataLock);
        FDemuxer = d;
        FDemuxerList = {d};
        FDurationList = {0};
      }
      CreateOutputPins();
    } else {
      TBCAutoLock l(&FDataLock);
      bindSelectedHeaders(d);
      offsets[std::size_t(i)] = FDurationPos;
      d->sum_time = FDurationPos;
      double seconds = 0;
      if (d->demux_control) d->demux_control(d, DemuxCtrlTimeLength, &seconds);
      // 9.2e11 seconds is 9.2e18 units of 100 ns, just under the 64-bit limit. An unusable length
      // adds nothing: from 600000000, a 30 second file moves the end to 900000000, one of unknown
      // length leaves it there.
      if (std::isfinite(seconds) && seconds > 0 && seconds < 9.2e11) FDurationPos += std::int64_t(std::nearbyint(seconds * 1e7));
      FrtStop = FrtNewStop = FDurationPos;
    }
    FFiles.Add(Files.Get(i));
    result = i + 1;
    added = true;
  }
  TBCAutoLock l(&FDataLock);
  // Both lists are cut to the same length and stored under one lock, so an index means the same
  // file in each.
  list.resize(std::size_t(opened));
  offsets.resize(std::size_t(opened));
  FDemuxerList = list;
  FDurationList = offsets;
  return added ? result : 0;
}
