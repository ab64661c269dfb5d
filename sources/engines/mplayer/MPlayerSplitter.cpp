// The MPlayer-library splitter's filter side: the library bound from the program folder, the
// file opened and its streams chosen, the pins' types, the filter thread that moves the demuxer
// for each run or seek, and the library closed with the filter.
#include "sources/engines/mplayer/MPlayerSplitter.h"

#include <cmath>
#include <cstring>
#include "platform/com/ComApi.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/Library.h"
#include "platform/win32/Program.h"

using namespace mplayer;

namespace {

// Load binds the library, then OpenThroughLibrary goes from stream to demuxer, stream headers,
// duration, decoders and pins, each step reading records the one before filled. Pause starts a
// worker thread that positions the demuxer, tells the pins the segment and holds FReadyData up
// until a flush or the next request; SetPositionsInternal drives the same thread for a seek. The
// destructor takes it all down in the opposite direction. FFilterLock guards the filter's own
// state and FDataLock the demuxer's position. The byte-rate estimate and the picture-format probe
// both give up after kProbeFrames reads.
constexpr int kProbeFrames = 32;

}  // namespace

TMPlayerSplitter::TMPlayerSplitter(REFCLSID clsid, HWND window)
    : TBCBaseFilter("MPlayer Reader", nullptr, &FFilterLock, clsid), FHan(window) {
  CurrentMPlayerSplitterForDriver = this;
}

TMPlayerSplitter::~TMPlayerSplitter() {
  // The worker uses the pins, the demuxer and the exports, so it has to be gone before any of them
  // is released.
  if (FThread.ThreadExists()) {
    FThread.CallWorker(MPS_EXIT);
    FThread.Close();
  }
  RemoveOutputPins();
  if (FDLL) {
    if (Fsh_audio) exp_uninit_audio(Fsh_audio);
    if (Fsh_video) exp_uninit_video(Fsh_video);
    // The demuxer may carry a stream other than the one opened. It is read before the demuxer is
    // freed, and only one of the two is released afterwards.
    void* stream = FStream;
    if (FDemuxer) {
      stream = FDemuxer->stream ? FDemuxer->stream : stream;
      exp_free_demuxer(FDemuxer);
    }
    exp_reset_dbgtext();
    if (stream) exp_free_stream(stream);
    FreeLibrary(FDLL);
  }
  // The global is cleared only if it still names this filter, so a splitter created later keeps
  // its place. The local copy is needed because a failed exchange writes into it.
  TMPlayerSplitter* self = this;
  CurrentMPlayerSplitterForDriver.compare_exchange_strong(self, nullptr);
}

HRESULT TMPlayerSplitter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IFileSourceFilter::iid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  if (riid == IZuvViewDebugMsg::iid) return GetInterface(static_cast<IZuvViewDebugMsg*>(this), ppv);
  return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int TMPlayerSplitter::GetPinCount() {
  TBCAutoLock lock(&FFilterLock);
  return int(FpOutputs.size());
}

TBCBasePin* TMPlayerSplitter::GetPin(int n) {
  TBCAutoLock lock(&FFilterLock);
  return n >= 0 && n < int(FpOutputs.size()) ? FpOutputs[std::size_t(n)] : nullptr;
}

// Both ends of a connection are broken before a pin is deleted, or the peer would keep a pointer
// to it. The cached pin pointers are nulled with the list, and a zero FDurationPos makes
// SeekDemuxer count in seconds.
void TMPlayerSplitter::RemoveOutputPins() {
  for (TMPlayerOutputPin* pin : FpOutputs) {
    if (IPin* peer = pin->GetConnected()) {
      peer->Disconnect();
      pin->Disconnect();
    }
    delete pin;
  }
  FpOutputs.clear();
  FAudioPin = FVideoPin = nullptr;
  FDurationPos = 0;
}

HRESULT TMPlayerSplitter::BreakConnect(PIN_DIRECTION dir, TBCBasePin* pin) {
  if (!pin) return E_POINTER;
  // The lost connection may have been the seeking pin's, so the next pin that asks for a position
  // takes the role.
  if (dir == PINDIR_OUTPUT) FSeekerPin = nullptr;
  return S_OK;
}

// The caller frees the string with CoTaskMemFree. Load stores the name before it opens anything,
// so a file that failed to open is reported too; the media type is left untouched.
HRESULT TMPlayerSplitter::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE*) {
  if (!ppszFileName) return E_POINTER;
  *ppszFileName = CoTaskMemAllocString(FCurrentFile);
  return *ppszFileName ? S_OK : E_OUTOFMEMORY;
}

// A failed open leaves the library loaded, so its messages can still be read here. With no library
// or no text the call shows nothing and still returns S_OK.
HRESULT TMPlayerSplitter::ViewDebgMsg() {
  if (FDLL && exp_get_dbgtext)
    if (const char16_t* text = exp_get_dbgtext())
      MessageBoxW(FHan, QString::fromUtf16(text), QStringLiteral("MPlayer"), MB_OK);
  return S_OK;
}

// All or nothing: a non-null FDLL means that every required export was found, which lets the other
// methods call them untested. After a failure the fields may still hold addresses inside the
// unloaded library, so FDLL has to be tested first.
bool TMPlayerSplitter::BindExports() {
  // Only the program folder's copy: a library of that name elsewhere is never loaded.
  FDLL = SafeLoadLibrary(GetProgramFolder() + QStringLiteral("mplayer.DLL"));
  if (!FDLL) return false;
  bool all = true;
  auto bind = [&](auto& field, const char* name, bool required = true) {
    field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(GetProcAddress(FDLL, name));
    if (!field && required) all = false;
  };
  bind(exp_init, "exp_init");
  bind(exp_parse_codec_cfg, "exp_parse_codec_cfg");
  bind(exp_open_stream, "exp_open_stream");
  bind(exp_demux_open, "exp_demux_open");
  bind(exp_init_best_audio_codec, "exp_init_best_audio_codec");
  bind(exp_init_best_video_codec, "exp_init_best_video_codec");
  bind(exp_init_best_video_out, "exp_init_best_video_out");
  bind(exp_video_read_properties, "exp_video_read_properties");
  bind(exp_demux_info_print, "exp_demux_info_print");
  bind(exp_video_read_frame, "exp_video_read_frame");
  bind(exp_decode_video, "exp_decode_video");
  bind(exp_decode_audio, "exp_decode_audio");
  bind(exp_vf_open_filter, "exp_vf_open_filter");
  bind(exp_append_filters, "exp_append_filters");
  bind(exp_demuxer_get_time_length, "exp_demuxer_get_time_length");
  bind(exp_uninit_audio, "exp_uninit_audio");
  bind(exp_uninit_video, "exp_uninit_video");
  bind(exp_free_demuxer, "exp_free_demuxer");
  bind(exp_demux_seek, "exp_demux_seek");
  bind(exp_free_stream, "exp_free_stream");
  bind(exp_get_dbgtext, "exp_get_dbgtext");
  bind(exp_reset_dbgtext, "exp_reset_dbgtext");
  bind(exp_set_pp, "exp_set_pp");
  bind(exp_set_dvd_device, "exp_set_dvd_device");
  bind(exp_set_dvd_chapter, "exp_set_dvd_chapter");
  bind(exp_stream_enable_cache, "exp_stream_enable_cache");
  bind(exp_get_version, "exp_get_version");
  // Code that calls an optional export must test it first. Without this one, video that has no
  // decoder cannot leave as packets.
  bind(exp_ds_fill_buffer, "exp_ds_fill_buffer", false);
  bind(exp_set_window, "exp_set_window", false);
  if (!all) {
    FreeLibrary(std::exchange(FDLL, nullptr));
    return false;
  }
  return true;
}

// FDLL stays set when the open itself fails, so another attempt after that needs a new filter.
// Only a failed bind leaves this one able to try again.
HRESULT TMPlayerSplitter::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  TBCAutoLock lock(&FFilterLock);
  // The announced format is shared by the whole process. A FourCC left by an earlier file would
  // make step 13 skip its probe and give the pin the wrong picture size.
  ClearMPlayerAnnouncedFormat();
  FCurrentFile = QString::fromUtf16(reinterpret_cast<const char16_t*>(pszFileName));
  if (FDLL) return E_FAIL;  // one file a filter
  if (!BindExports()) return E_FAIL;
  FVideoRaw = FAudioRaw = false;
  try {
    return OpenThroughLibrary(FCurrentFile);
  } catch (...) {
    return E_FAIL;
  }
}

// An early return leaves the stream and demuxer in their fields for the destructor to free.
// Success means that at least one pin was made.
HRESULT TMPlayerSplitter::OpenThroughLibrary(const QString& name) {
  exp_init();
  exp_parse_codec_cfg(nullptr);
  exp_reset_dbgtext();
  exp_set_pp(0);
  // 4. The stream: a DVD title on the drive its seventh character names, else the file.
  int fileFormat = 0;
  const QByteArray local = name.toLocal8Bit();
  if (name.startsWith(QStringLiteral("dvd://"), Qt::CaseInsensitive) && name.size() >= 7) {
    const QByteArray device = (QString(name[6]) + QStringLiteral(":/")).toLocal8Bit();
    exp_set_dvd_device(device.constData());
    exp_set_dvd_chapter(1, 0, 1);
    const QByteArray title = (QStringLiteral("dvd://") + name.mid(8)).toLocal8Bit();
    FStream = exp_open_stream(title.constData(), 0, &fileFormat);
    if (FStream) exp_stream_enable_cache(FStream, 1048576, 209715, 52428);
  } else {
    FStream = exp_open_stream(local.constData(), 0, &fileFormat);
  }
  if (!FStream) return E_FAIL;
  // 5. The demuxer and its chosen streams' headers.
  FDemuxer = exp_demux_open(FStream, fileFormat, -1, -1, -1, local.constData());
  if (!FDemuxer) return E_FAIL;
  Fd_audio = FDemuxer->audio;
  Fd_video = FDemuxer->video;
  // The id indexes the demuxer's stream table, so one outside 0 to 255, such as a negative id,
  // counts as no stream.
  Fsh_audio = Fd_audio && Fd_audio->id >= 0 && Fd_audio->id < 256 ? FDemuxer->a_streams[Fd_audio->id] : nullptr;
  Fsh_video = Fd_video && Fd_video->id >= 0 && Fd_video->id < 256 ? FDemuxer->v_streams[Fd_video->id] : nullptr;
  // 6.
  if (Fsh_video) {
    if (exp_video_read_properties(Fsh_video) == 0) {
      Fsh_video = nullptr;
      Fd_video->sh = nullptr;
    } else {
      FAspect = Fsh_video->aspect;
    }
  }
  // 7. The duration; a container that cannot tell is measured by its byte rate.
  exp_demux_info_print(FDemuxer);
  double duration = exp_demuxer_get_time_length(FDemuxer);
  // The estimate consumes frames, hence the seek back to the start. If the library still gives no
  // length, size over rate stands in: 3,000,000 bytes at 1,000,000 a second make 3 s.
  if (duration <= 0 && Fsh_video) {
    if (Fsh_video->i_bps == 0) {
      EstimateByteRate();
      duration = exp_demuxer_get_time_length(FDemuxer);
      exp_demux_seek(FDemuxer, 0, MP_SEEK_ABSOLUTE);
    }
    if (duration <= 0 && Fsh_video->i_bps > 0)
      duration = double((FDemuxer->movi_end - FDemuxer->movi_start) / Fsh_video->i_bps);
  }
  // 8. Sound without a decoder leaves compressed when its format is known.
  if (Fsh_audio) {
    if (!exp_init_best_audio_codec(Fsh_audio, nullptr, nullptr)) {
      if (Fsh_audio->wf) FAudioRaw = true;
      else Fsh_audio = nullptr;
    }
    if (Fsh_audio && Fd_audio->pts < 0) Fd_audio->pts = 0;
  }
  // 9.
  FUseSeek = FDemuxer->seekable != 0;
  // Seconds become 100 ns units, so 3 s is 30,000,000.
  FDurationPos = FrtStop = FrtNewStop = std::llround(duration * 10000000.0);
  // Without a length MPS_RUN leaves the demuxer where it is instead of seeking.
  if (duration <= 0) FUseSeek = false;
  // The header is detached here and put back at step 11, once it is settled whether the video
  // stays.
  if (Fd_video) Fd_video->sh = nullptr;
  // 10. The driver, the filter chain and the decoder.
  if (Fsh_video) {
    Fsh_video->video_out = MPlayerVideoDriver();
    void* noDriver = nullptr;
    char oldargs[] = "_oldargs_", lb[] = "lb";
    char* voArgs[] = {oldargs, reinterpret_cast<char*>(&noDriver), nullptr};
    char* ppArgs[] = {oldargs, lb, nullptr};
    // Each filter is opened with the one that follows it, so the chain is built from its end:
    // pictures pass "pp" first and then reach the driver through "vo".
    Tvf_instance* chain = exp_vf_open_filter(nullptr, "vo", voArgs);
    chain = exp_vf_open_filter(chain, "pp", ppArgs);
    Fsh_video->vfilter = exp_append_filters(chain);
    exp_init_best_video_codec(Fsh_video, nullptr, nullptr);
    if (Fd_video->pts < 0) Fd_video->pts = 0;
    // Zero means no decoder started. The video then leaves as packets if the export and the bitmap
    // header are there, is dropped if there is sound to play, and otherwise fails the load.
    if (Fsh_video->inited == 0) {
      if (exp_ds_fill_buffer && Fsh_video->bih) FVideoRaw = true;
      else if (!Fsh_audio) return E_FAIL;
      else Fsh_video = nullptr;
    }
  }
  // 11.
  if (Fd_audio) Fd_audio->sh = Fsh_audio;
  if (Fd_video) Fd_video->sh = Fsh_video;
  // 12.
  if (Fsh_audio) {
    FAudioPin = new TMPlayerOutputPin(this, "MPlayer Out1", QStringLiteral("Out 1"), AudioType());
    FpOutputs.push_back(FAudioPin);
  }
  // 13. A decoder announces its picture with its first pictures.
  if (Fsh_video && !FVideoRaw && MPlayerAnnouncedFormat().FourCC == 0) {
    // The probe only wants config to be called, so with no target the driver copies nothing. An
    // empty frame is skipped and a negative size ends the probe.
    SetMPlayerPictureTarget(nullptr, 0);
    for (int i = 0; i < kProbeFrames && MPlayerAnnouncedFormat().FourCC == 0; ++i) {
      float frameTime = 0;
      std::uint8_t* data = nullptr;
      const int size = exp_video_read_frame(Fsh_video, &frameTime, &data, 0);
      if (size < 0) break;
      if (size > 0) exp_decode_video(Fsh_video, data, size, 0);
    }
    if (MPlayerAnnouncedFormat().FourCC == 0) FVideoRaw = true;
  }
  // 14.
  if (Fsh_video && (MPlayerAnnouncedFormat().FourCC != 0 || FVideoRaw)) {
    // The probe can turn FVideoRaw on without checking the export or the header, so both are
    // tested here; VideoType reads bih without a test.
    if (!FVideoRaw || (exp_ds_fill_buffer && Fsh_video->bih)) {
      FVideoPin = new TMPlayerOutputPin(this, "MPlayer Out2", QStringLiteral("Out 2"), VideoType());
      FpOutputs.push_back(FVideoPin);
    }
  }
  // 15.
  if (FpOutputs.empty()) return E_FAIL;
  IncrementPinVersion();
  // The probe has read up to 32 frames, and this rewind returns them to playback.
  exp_demux_seek(FDemuxer, 0, MP_SEEK_FRACTION);
  return S_OK;
}

// 32 frames of 320,000 bytes in all at 0.04 s each give 10,000 / 0.04 = 250,000 bytes a second. If
// no frame can be read, i_bps keeps its value. The frames are consumed, so the caller must seek
// back.
void TMPlayerSplitter::EstimateByteRate() {
  std::int64_t bytes = 0;
  int frames = 0;
  for (; frames < kProbeFrames; ++frames) {
    float frameTime = 0;
    std::uint8_t* data = nullptr;
    const int size = exp_video_read_frame(Fsh_video, &frameTime, &data, 0);
    if (size < 0) break;
    bytes += size;
  }
  // Bytes a frame over the time of a frame: compressed bytes a second.
  const double frameTime = Fsh_video->frametime > 0 ? Fsh_video->frametime : 0.04;
  if (frames > 0) Fsh_video->i_bps = int(double(bytes) / frames / frameTime);
}

TBCMediaType TMPlayerSplitter::AudioType() {
  TBCMediaType mt;
  mt.majortype = MEDIATYPE_Audio;
  mt.formattype = FORMAT_WaveFormatEx;
  // FAudioRaw is set only when the stream has a wave format, so wf is not null here. The cbSize
  // bytes behind the structure travel with it.
  if (FAudioRaw) {
    const WAVEFORMATEX* wf = Fsh_audio->wf;
    mt.subtype = FourCCGuid(wf->wFormatTag);
    mt.SetFormat(reinterpret_cast<const BYTE*>(wf), ULONG(sizeof(WAVEFORMATEX) + wf->cbSize));
    mt.lSampleSize = std::max<ULONG>(wf->nBlockAlign, 1);
    return mt;
  }
  WAVEFORMATEX wf{};
  wf.wFormatTag = 1;
  wf.nChannels = WORD(Fsh_audio->channels);
  wf.nSamplesPerSec = DWORD(Fsh_audio->samplerate);
  wf.wBitsPerSample = 16;
  wf.nBlockAlign = WORD(wf.nChannels * 2);
  // 44,100 Hz stereo gives blocks of 4 bytes and 176,400 bytes a second.
  wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
  mt.subtype = MEDIASUBTYPE_PCM;
  mt.SetFormat(reinterpret_cast<const BYTE*>(&wf), sizeof(WAVEFORMATEX));
  mt.lSampleSize = wf.nAvgBytesPerSec;
  // Set only for decoded sound; FAudDiv stays 0 when packets are passed on.
  FAudDiv = int(wf.nAvgBytesPerSec);
  return mt;
}

TBCMediaType TMPlayerSplitter::VideoType() const {
  TBCMediaType mt;
  mt.majortype = MEDIATYPE_Video;
  mt.formattype = FORMAT_VideoInfo;
  const REFERENCE_TIME frame = Fsh_video->fps > 0 ? REFERENCE_TIME(10000000.0 / Fsh_video->fps) : 0;
  if (FVideoRaw) {
    const BITMAPINFOHEADER* bih = Fsh_video->bih;
    // The bitmap header begins 48 bytes into VIDEOINFOHEADER. Copying biSize bytes keeps any data
    // stored behind the standard 40; a plain header makes an 88-byte format.
    std::vector<BYTE> format(48 + bih->biSize, 0);
    reinterpret_cast<VIDEOINFOHEADER*>(format.data())->AvgTimePerFrame = frame;
    std::memcpy(format.data() + 48, bih, bih->biSize);
    mt.subtype = FourCCGuid(Fsh_video->format);
    mt.SetFormat(format.data(), ULONG(format.size()));
    mt.lSampleSize = ULONG(std::int64_t(Fsh_video->disp_w) * Fsh_video->disp_h * 4);
    return mt;
  }
  const TMPlayerPictureFormat pic = MPlayerAnnouncedFormat();
  VIDEOINFOHEADER vih{};
  vih.AvgTimePerFrame = frame;
  vih.bmiHeader.biSize = 40;
  vih.bmiHeader.biWidth = pic.Width;
  vih.bmiHeader.biHeight = pic.Height;
  vih.bmiHeader.biCompression = pic.FourCC;
  const bool yv12 = pic.FourCC == IMGFMT_YV12;
  vih.bmiHeader.biPlanes = yv12 ? 3 : 1;
  vih.bmiHeader.biBitCount = yv12 ? 12 : 16;
  // A 320 × 240 picture takes 115,200 bytes as YV12 and 153,600 as YUY2. The 64-bit product keeps
  // large sizes from overflowing int.
  vih.bmiHeader.biSizeImage = DWORD(yv12 ? std::int64_t(pic.Width) * pic.Height * 12 / 8 : std::int64_t(pic.Width) * pic.Height * 2);
  mt.subtype = FourCCGuid(pic.FourCC);
  mt.SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof(VIDEOINFOHEADER));
  mt.lSampleSize = ULONG(std::int64_t(pic.Width) * pic.Height * 4);
  return mt;
}

// FFlushing goes up before the first pin is told and comes down after the last, so WaitForFlush is
// released for the whole flush.
void TMPlayerSplitter::FlushAll(bool begin) {
  if (begin) FFlushing = true;
  for (TMPlayerOutputPin* pin : FpOutputs) begin ? pin->DeliverBeginFlush() : pin->DeliverEndFlush();
  if (!begin) FFlushing = false;
}

void TMPlayerSplitter::SeekDemuxer(REFERENCE_TIME t) {
  TBCAutoLock lock(&FDataLock);
  try {
    // With a known length the position is a fraction: 10,000,000 of 30,000,000 is a third.
    // Otherwise it goes as seconds, and testing FDurationPos also avoids a division by zero.
    if (FDurationPos > 0) exp_demux_seek(FDemuxer, float(double(t) / double(FDurationPos)), MP_SEEK_FRACTION);
    else exp_demux_seek(FDemuxer, float(double(t) / 10000000.0), MP_SEEK_ABSOLUTE);
    if (Fsh_video) {
      // Timestamps and sound buffered before the move belong to the old position and would
      // otherwise come out at the new one.
      Fsh_video->pts = Fd_video->pts;
      Fsh_video->num_buffered_pts = 0;
    }
    if (Fsh_audio) Fsh_audio->a_buffer_len = Fsh_audio->a_out_buffer_len = 0;
  } catch (...) {
  }
  FSeekStartPos = t;
}

// A pending request ends the wait but is not taken here; ThreadProc's next GetRequest picks it up.
void TMPlayerSplitter::WaitForFlush() {
  while (!FFlushing && !FThread.WaitForRequest(5)) {
  }
}

DWORD TMPlayerSplitter::TFilterThread::ThreadProc() {
  TMPlayerSplitter* f = FFilter;
  f->FFlushing = false;
  for (;;) {
    const DWORD request = GetRequest();
    switch (request) {
      case MPS_RUN:
      case MPS_RESTART:
        // A restart always seeks, while a run seeks only when the source allows it. The reply
        // comes after the move, so a caller back from CallWorker finds FrtStart and the demuxer
        // already changed.
        if (request == MPS_RESTART || f->FUseSeek) {
          f->FrtStart = f->FrtNewStart;
          f->FrtStop = f->FrtNewStop;
          f->SeekDemuxer(f->FrtStart);
        }
        Reply(S_OK);
        for (TMPlayerOutputPin* pin : f->FpOutputs) pin->DeliverNewSegment(f->FrtStart, f->FrtStop, f->FRate);
        f->FReadyData = true;
        f->WaitForFlush();
        f->FReadyData = false;
        break;
      case MPS_EXIT:
        Reply(S_OK);
        return 0;
      // MPS_FLUSH ends here. Its reply is enough, as it proves that the thread has left
      // WaitForFlush and lowered FReadyData.
      default:
        Reply(S_OK);
        break;
    }
  }
}

HRESULT TMPlayerSplitter::Pause() {
  TBCAutoLock lock(&FFilterLock);
  FSeekerPin = nullptr;
  // Read before the base class changes FState: only a start from stopped needs the worker, and
  // pausing a running graph must not move the demuxer.
  const bool wasStopped = FState == State_Stopped;
  const HRESULT hr = TBCBaseFilter::Pause();
  if (SUCCEEDED(hr) && wasStopped && FDemuxer) {
    if (!FThread.ThreadExists()) FThread.Create();
    FThread.CallWorker(MPS_RUN);
  }
  return hr;
}

HRESULT TMPlayerSplitter::Stop() {
  TBCAutoLock lock(&FFilterLock);
  // Flushing first frees deliveries blocked downstream and lets the worker out of its wait, before
  // the base class stops the pins.
  FlushAll(true);
  if (FThread.ThreadExists()) {
    FThread.CallWorker(MPS_EXIT);
    FThread.Close();
  }
  FlushAll(false);
  return TBCBaseFilter::Stop();
}

HRESULT TMPlayerSplitter::SetPositionsInternal(TMPlayerOutputPin* sender, LONGLONG* pCurrent, DWORD dwCurrentFlags,
                                               LONGLONG* pStop, DWORD dwStopFlags) {
  TBCAutoLock lock(&FFilterLock);
  // Each renderer may pass on the same graph seek. The first pin to ask owns seeking until Pause
  // or a broken connection clears it, and the others get S_OK without a second seek.
  if (!FSeekerPin) FSeekerPin = sender;
  if (sender != FSeekerPin) return S_OK;
  LONGLONG newCurrent = FrtCurrent, newStop = FrtStop;
  const HRESULT hr = RequestedPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags, newCurrent, newStop);
  if (FAILED(hr)) return hr;
  FrtNewStart = newCurrent;
  FrtCurrent = newCurrent;
  FrtNewStop = newStop;
  // The order matters: the flush empties downstream, MPS_FLUSH waits for the worker to go idle,
  // the flush ends, and only then does the restart move the demuxer and send a new segment.
  // Without a thread the positions just wait for the next run.
  if (FThread.ThreadExists()) {
    FlushAll(true);
    FThread.CallWorker(MPS_FLUSH);
    FlushAll(false);
    FThread.CallWorker(MPS_RESTART);
    if (pCurrent) *pCurrent = FrtStart;
  }
  return S_OK;
}
