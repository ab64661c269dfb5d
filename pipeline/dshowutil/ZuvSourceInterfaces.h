#pragma once
// Private interfaces of the program's source filters that graph building asks for (native
// calls in-process, no marshalling). The filters implement them in their own subsystems.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>
#include "platform/com/Unknown.h"

class TStream;
class TMyWideStrings;
class TInt64List;

// Stream-based source filters: the stream they read.
struct IGetZuvStream : IUnknown {
  static constexpr GUID iid = "{B3E5C0A4-61F2-4D8E-9B07-2C4A1E6D5F93}"_guid;
  virtual TStream* GetStream() = 0;
};

// Network audio sources.
struct IZuvGetAudioInfo : IUnknown {
  static constexpr GUID iid = "{E9963B9D-0568-4A4D-B2AF-179688AF6912}"_guid;
  virtual void GetInfo(std::int32_t& Bitrate, std::int32_t& NumCh) = 0;
};

struct IZuvGetTitle : IUnknown {
  static constexpr GUID iid = "{F8B1DE95-540D-4B68-9962-9736BA4B1BD0}"_guid;
  virtual QString GetTitle() = 0;
};

// The splitter's playback of a file list.
struct ISeamlessControl : IUnknown {
  static constexpr GUID iid = "{2CC96268-828F-4661-A18E-5149DDF6650A}"_guid;
  virtual TMyWideStrings* GetFiles() = 0;
  virtual void GetKeyFrame(TInt64List* kfs) = 0;
  virtual std::int64_t GetIndexDuration(std::int32_t index) = 0;
  virtual std::int32_t GetCurrentIndex() = 0;
};

// What the seamless reader asks of the splitter: open a file list as one stream, and whether
// the loaded file has a video pin.
struct IZuvFileListSource : IUnknown {
  static constexpr GUID iid = "{6D1F8E27-93A4-4C5B-A8E0-7B2D4F1C9E36}"_guid;
  // The number of files taken in (the first counted); otherFormat is set when the list held a
  // file of another format.
  virtual std::int32_t OpenFileList(const TMyWideStrings& files, bool force, bool& otherFormat) = 0;
  virtual bool HasVideoPin() = 0;
};

// Network readers: the container subtype detected by the last successful Load (GUID_NULL when
// none).
struct IZuvDetectedSubtype : IUnknown {
  static constexpr GUID iid = "{0E7B3C58-4A1D-4F26-B9C3-85D2E6A17F40}"_guid;
  virtual GUID DetectedSubtype() = 0;
};

// A source pin whose sample times are decode times (AVI, ASF): the decoder reorders them with
// its pictures instead of taking them as presentation times.
struct IZuvDecodeOrderTimes : IUnknown {
  static constexpr GUID iid = "{5C0E9A71-2B4D-4E83-A6F1-93D7B8C24E05}"_guid;
  virtual bool TimesInDecodeOrder() = 0;
};

// A source pin whose stream says exactly where its sound ends (gapless MP3, Vorbis, Opus): the
// decoder plays nothing past it. The end is in the times of the samples the pin delivers now;
// negative when the stream does not say.
struct IZuvSoundEnd : IUnknown {
  static constexpr GUID iid = "{8E41D2B6-3C7F-4A95-B0E8-5D16F9A3C427}"_guid;
  virtual REFERENCE_TIME SoundEnd() = 0;
};

// The program's own AVI and AMV source.
struct IZuvAVIMediaSource : IUnknown {
  static constexpr GUID iid = "{A4C29D13-7E58-4B60-8F1A-3D96B2E05C71}"_guid;
  virtual void SetUseMultiThread(bool on) = 0;
  // S_OK when the file (or list) is open and the pins exist.
  virtual HRESULT OpenAVIMedia(const TMyWideStrings& files, bool amv) = 0;
  // Ends the threads before the graph is torn down.
  virtual void CloseMedia() = 0;
  // The media time the index covers so far.
  virtual LONGLONG GetIndexTime() = 0;
  // The title's files in play order, and the time each starts at.
  virtual QStringList FileList() = 0;
  virtual std::vector<LONGLONG> DurationList() = 0;
  // The first video stream ("vids"): its header's scale and rate and its index entries' key-frame
  // flags so far; false without one.
  virtual bool FirstVideoIndex(std::uint32_t& scale, std::uint32_t& rate, std::vector<bool>& keyFrames) = 0;
};

// The key-frame information of other makers' splitters.
struct IKeyFrameInfo : IUnknown {
  static constexpr GUID iid = "{01A5BBD3-FE71-487C-A2EC-F585918A8724}"_guid;
  virtual HRESULT GetKeyFrameCount(UINT& nKFs) = 0;
  virtual HRESULT GetKeyFrames(const GUID* pFormat, REFERENCE_TIME* pKFs, UINT& nKFs) = 0;
};
