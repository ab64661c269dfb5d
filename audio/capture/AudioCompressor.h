#pragma once
// PCM blocks into one chosen compressed format: the formats of the compression manager's drivers,
// or the built-in encoders (MP3 through the LAME library, AC-3 through the general codec library,
// Vorbis, AAC). Input is resampled to the format's rate and its channels adapted first. Every
// call writes at most the caller's output room; what does not fit is handed out by the next call,
// which then takes no new input.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>
#include "audio/capture/AcmBinding.h"
#include "platform/win32/WinTypes.h"

class TMP3LameEncoder;
class TLibAVCodecAudio;
class TVorbisCodecAudio;
class TFAADCodecAudio;
class TAudioStreamResampler;

enum TBuiltInAudioType : int { batNone = 0, batMP3 = 1, batAC3 = 2, batVorbis = 3, batAAC = 4 };

struct TAudioTypeRec {
  HACMDRIVERID hadid = nullptr;
  ACMFORMATTAGDETAILSA paftd{};
};

class TAudioCompressor {
 public:
  TAudioCompressor();
  ~TAudioCompressor();
  TAudioCompressor(const TAudioCompressor&) = delete;
  TAudioCompressor& operator=(const TAudioCompressor&) = delete;

  // Adds a type per format tag of the manager's codec drivers.
  void ScanACMList();
  bool NeedScan() const { return FNeedScan; }
  int TypeCount() const { return int(FAudioType.size()); }
  QString TypeName(int index) const;
  int TypeIndex() const { return FTypeIndex; }
  void SelectType(int index);
  int FormatCount() const { return int(FAudioFormat.size()); }
  QString FormatName(int index) const;
  int FormatIndex() const { return FFormatIndex; }
  void SelectFormat(int index, int israte, int ibps, int inch, bool cbs);
  // The manager's format chooser, starting at the current format.
  void Configure(HWND handle);

  int Compress(int israte, int ibps, int inch, int ilen, int& iused, const void* ibuf, int olen, void* obuf, bool& ispack);
  // The run's tail, at most olen bytes a call until it returns 0: the PCM still held (padded to a
  // frame), the encoders' last frames and, for Vorbis, the end of the stream.
  int Drain(int olen, void* obuf, bool& ispack);
  void CloseCompress();

  // The selected type: a built-in number, or batNone for a manager format (or none).
  TBuiltInAudioType BuiltInType() const { return FTypeIndex >= 0 && FType ? FType->builtIn : batNone; }
  // The target format and the bytes behind it (cbSize of them).
  const WAVEFORMATEX& Format() const { return *reinterpret_cast<const WAVEFORMATEX*>(FFormat.data()); }
  QByteArray FormatBytes() const;

  int FBitRate = 128;  // kbit/s of the built-in encoders
  bool FUseRaw = false;
  int FInSampleRate = 0, FInNumCh = 0;

  static constexpr int FormatRoom = 100001;

 private:
  struct TTypeEntry {
    QString name;
    TBuiltInAudioType builtIn = batNone;
    TAudioTypeRec rec;
  };
  struct TFormatEntry {
    QString name;
    QByteArray wfx;  // empty for a built-in type's single entry
  };
  static BOOL driverEnumCallback(HACMDRIVERID hadid, DWORD_PTR instance, DWORD support);
  static BOOL formatTagEnumCallback(HACMDRIVERID hadid, ACMFORMATTAGDETAILSA* details, DWORD_PTR instance, DWORD support);
  void listAcmFormats(const TTypeEntry& type);
  void setPcmDefault();
  // Bytes for the caller: into its room, the rest held for the next call.
  void put(const std::uint8_t* data, int n);
  int takePending();
  const std::uint8_t* resample(int israte, int inch, int r, const std::uint8_t* ibuf, int& ilen);
  void encodeMp3(const std::uint8_t* ibuf, int ilen, int inch, int r);
  void encodeAc3(const std::uint8_t* ibuf, int ilen, int inch);
  void encodeAac(const std::uint8_t* ibuf, int ilen, int inch);
  int encodeAcm(const std::uint8_t* ibuf, int ilen, int ibps, int inch, DWORD flags);

  TAcmBinding FAcm;
  HACMSTREAM Fphas = nullptr;
  std::vector<std::uint8_t> FCvtBuf, FAcmBuf, FScratch, FDownMix;
  std::unique_ptr<TMP3LameEncoder> FMP3;
  std::unique_ptr<TLibAVCodecAudio> FAC3Encoder;
  std::unique_ptr<TVorbisCodecAudio> FVorbisEncoder;
  std::unique_ptr<TFAADCodecAudio> FAACEncoder;
  std::vector<std::uint8_t> FAC3Stream;  // PCM waiting for a whole AC-3 or AAC frame
  std::unique_ptr<TAudioStreamResampler> FAudioReSample;
  int FTypeIndex = -1, FFormatIndex = -1;
  const TTypeEntry* FType = nullptr;
  std::vector<std::uint8_t> FFormat;
  std::vector<TTypeEntry> FAudioType;
  std::vector<TFormatEntry> FAudioFormat;
  bool FNeedScan = true;
  int FAC3Channels = 0;
  // The call's output room, and what waits for the next call.
  std::uint8_t* FOut = nullptr;
  int FOutRoom = 0, FOutUsed = 0;
  std::vector<std::uint8_t> FPending;
  bool FDrained = false;
};

// The program folder's LAME library, as the compressor and the capture window load it.
QString LameLibraryPath();
