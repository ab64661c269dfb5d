#pragma once
// The MPlayer-library splitter: a file (or a "dvd://" title) opened, demuxed and decoded by the
// outside "mplayer" library, presented as at most an audio and a video output pin. Each pin's
// own thread pulls one sample a pass from the library (decoded, or its demuxer's packets when it
// has no decoder), so the renderers pace it; every call into the library is under FDataLock.
#include <QString>
#include <atomic>
#include <vector>
#include "demux/sniffer/MoreMediaTypeInterfaces.h"
#include "outside/mplayer/MPlayerRecords.h"
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/BCSync.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/MediaType.h"
#include "pipeline/dshowutil/MediaTimeSeeking.h"

inline constexpr GUID CLSID_MPlayerSplitter = "{5C3A41D2-7E0B-4C9F-9B1E-2A6D0F3C8E57}"_guid;

class TMPlayerSplitter;

// The requests the filter's and the pins' threads take.
enum TMPlayerRequest : DWORD { MPS_RUN = 2, MPS_FLUSH = 3, MPS_EXIT = 4, MPS_RESTART = 5 };

class TMPlayerOutputPin : public TBCBaseOutputPin, public TFilterTimeSeeking<TMPlayerSplitter> {
 public:
  TMPlayerOutputPin(TMPlayerSplitter* filter, const char* objectName, const QString& name, const TBCMediaType& type);
  ~TMPlayerOutputPin() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT Active() override;
  HRESULT Inactive() override;
  HRESULT DeliverBeginFlush() override;
  HRESULT DeliverEndFlush() override;
  HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
  HRESULT Notify(IBaseFilter*, Quality) override { return E_NOTIMPL; }

  // IMediaSeeking: the filter's times, and its seeking.
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;

  TMPlayerSplitter* const FSplitter;
  std::atomic<HRESULT> FhrDeliver{S_OK};
  std::atomic<bool> FFlushing{false};
  REFERENCE_TIME FrtStart = 0;
  TBCMediaType FMediaType;

 private:
  class TOutputThread : public TBCAMThread {
   public:
    explicit TOutputThread(TMPlayerOutputPin* pin) : FOutput(pin) {}
    DWORD ThreadProc() override;
    TMPlayerOutputPin* FOutput;
  };
  void DeliverLoop();
  // One sample of the pin's stream filled under the library lock; false when none was.
  bool FillSample(IMediaSample* sample, BYTE* buffer);
  bool FillCompressed(IMediaSample* sample, BYTE* buffer, mplayer::Tdemux_stream* ds, bool video);
  bool FillDecodedVideo(IMediaSample* sample, BYTE* buffer);
  bool FillDecodedAudio(IMediaSample* sample, BYTE* buffer);
  void EndStream();

  TOutputThread FThread{this};
  bool FEndSent = false;
  float FLastFrameTime = 0;
  std::int64_t FAudioBytes = 0;
};

class TMPlayerSplitter : public TBCBaseFilter, public IFileSourceFilter, public IZuvViewDebugMsg {
 public:
  TMPlayerSplitter(REFCLSID clsid, HWND window);
  ~TMPlayerSplitter() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;
  HRESULT Stop() override;
  HRESULT Pause() override;

  // IFileSourceFilter
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;
  // IZuvViewDebugMsg: the library's messages in a box.
  HRESULT ViewDebgMsg() override;
  // The playback control's call.
  bool Load(const QString& fileName) { return Load(reinterpret_cast<LPCOLESTR>(fileName.utf16()), nullptr) == S_OK; }

  virtual void RemoveOutputPins();
  virtual HRESULT BreakConnect(PIN_DIRECTION dir, TBCBasePin* pin);
  HRESULT SetPositionsInternal(TMPlayerOutputPin* sender, LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                               DWORD dwStopFlags);
  // Flush of every pin begun or ended.
  void FlushAll(bool begin);
  // Under FDataLock: the library's demuxer moved to t (100 ns), and the seek start set.
  void SeekDemuxer(REFERENCE_TIME t);

  TBCCritSec FDataLock;
  std::vector<TMPlayerOutputPin*> FpOutputs;
  QString FCurrentFile;
  bool FUseSeek = true;
  LONGLONG FDurationPos = 0x7FFFFFFFFFFFFFFFLL;
  std::atomic<LONGLONG> FSeekStartPos{-1};
  std::atomic<bool> FFlushing{false};
  TMPlayerOutputPin* FSeekerPin = nullptr;
  LONGLONG FrtStart = 0, FrtStop = 0x7FFFFFFFFFFFFFFFLL;
  std::atomic<LONGLONG> FrtCurrent{0};
  LONGLONG FrtNewStart = 0, FrtNewStop = 0x7FFFFFFFFFFFFFFFLL;
  double FRate = 1.0;
  std::atomic<bool> FReadyData{false};

  // The library's exports (the last two may be missing).
  mplayer::Texp_init exp_init = nullptr;
  mplayer::Texp_parse_codec_cfg exp_parse_codec_cfg = nullptr;
  mplayer::Texp_open_stream exp_open_stream = nullptr;
  mplayer::Texp_demux_open exp_demux_open = nullptr;
  mplayer::Texp_init_best_audio_codec exp_init_best_audio_codec = nullptr;
  mplayer::Texp_init_best_video_codec exp_init_best_video_codec = nullptr;
  mplayer::Texp_init_best_video_out exp_init_best_video_out = nullptr;
  mplayer::Texp_video_read_properties exp_video_read_properties = nullptr;
  mplayer::Texp_demux_info_print exp_demux_info_print = nullptr;
  mplayer::Texp_video_read_frame exp_video_read_frame = nullptr;
  mplayer::Texp_decode_video exp_decode_video = nullptr;
  mplayer::Texp_decode_audio exp_decode_audio = nullptr;
  mplayer::Texp_vf_open_filter exp_vf_open_filter = nullptr;
  mplayer::Texp_append_filters exp_append_filters = nullptr;
  mplayer::Texp_demuxer_get_time_length exp_demuxer_get_time_length = nullptr;
  mplayer::Texp_uninit_audio exp_uninit_audio = nullptr;
  mplayer::Texp_uninit_video exp_uninit_video = nullptr;
  mplayer::Texp_free_demuxer exp_free_demuxer = nullptr;
  mplayer::Texp_demux_seek exp_demux_seek = nullptr;
  mplayer::Texp_free_stream exp_free_stream = nullptr;
  mplayer::Texp_get_dbgtext exp_get_dbgtext = nullptr;
  mplayer::Texp_reset_dbgtext exp_reset_dbgtext = nullptr;
  mplayer::Texp_set_pp exp_set_pp = nullptr;
  mplayer::Texp_set_dvd_device exp_set_dvd_device = nullptr;
  mplayer::Texp_set_dvd_chapter exp_set_dvd_chapter = nullptr;
  mplayer::Texp_stream_enable_cache exp_stream_enable_cache = nullptr;
  mplayer::Texp_get_version exp_get_version = nullptr;
  mplayer::Texp_ds_fill_buffer exp_ds_fill_buffer = nullptr;
  mplayer::Texp_set_window exp_set_window = nullptr;

  HMODULE FDLL = nullptr;
  void* FStream = nullptr;
  mplayer::Tdemuxer* FDemuxer = nullptr;
  mplayer::Tdemux_stream *Fd_video = nullptr, *Fd_audio = nullptr;
  mplayer::Tsh_audio* Fsh_audio = nullptr;
  mplayer::Tsh_video* Fsh_video = nullptr;
  int FAudDiv = 0;
  HWND FHan = nullptr;
  TMPlayerOutputPin* FAudioPin = nullptr;
  TMPlayerOutputPin* FVideoPin = nullptr;
  float FAspect = 1.0f;
  bool FVideoRaw = false;
  bool FAudioRaw = false;

 private:
  class TFilterThread : public TBCAMThread {
   public:
    explicit TFilterThread(TMPlayerSplitter* filter) : FFilter(filter) {}
    DWORD ThreadProc() override;
    TMPlayerSplitter* FFilter;
  };
  HRESULT OpenThroughLibrary(const QString& name);
  bool BindExports();
  void EstimateByteRate();
  TBCMediaType AudioType();
  TBCMediaType VideoType() const;
  void WaitForFlush();

  TBCCritSec FFilterLock;
  TFilterThread FThread{this};
};

// The splitter created last: the video-output driver's pictures go to its video pin.
extern std::atomic<TMPlayerSplitter*> CurrentMPlayerSplitterForDriver;
// The driver handed to the library, and the picture copy of its draw request.
const mplayer::Tvo_functions* MPlayerVideoDriver();
// Where the next decoded picture goes, and how many bytes the last one took (0 when none came).
void SetMPlayerPictureTarget(BYTE* buffer, int capacity);
int MPlayerPictureBytes();
// The announced picture: width, height and FourCC (cleared at each load).
struct TMPlayerPictureFormat {
  int Width = 0, Height = 0;
  std::uint32_t FourCC = 0;
};
TMPlayerPictureFormat MPlayerAnnouncedFormat();
void ClearMPlayerAnnouncedFormat();
