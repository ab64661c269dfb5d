#pragma once
// A decoding channel of the audio library "bass.dll": a file, an http or ftp address, or a stream
// read from upstream, as PCM with its format, length and (for network streams) station name, bit
// rate and current title.
#include <QString>
#include <cstdint>
#include <mutex>
#include "platform/vcl/Stream.h"
#include "platform/win32/WinTypes.h"

class TMP3Decoder {
 public:
  TMP3Decoder(const QString& Filename, HRESULT& hr);
  TMP3Decoder(TStream* Stream, HRESULT& hr);
  ~TMP3Decoder();
  TMP3Decoder(const TMP3Decoder&) = delete;
  TMP3Decoder& operator=(const TMP3Decoder&) = delete;

  // Decoded bytes placed in Buffer; 0 or less: nothing more.
  int GetBuffer(void* Buffer, int Blocks);
  void SetPosition(std::int64_t value);

  std::int64_t Duration() const { return fDuration; }
  int BitsPerSample() const { return fBitsPerSample; }
  int BytesPerSample() const { return fBytesPerSample; }
  int Frequency() const { return fFrequency; }
  int Channels() const { return fChannels; }
  QString Server() const { return FServer; }
  QString Bitrate() const { return FBitrate; }
  QString Title() const;

  // Called by the library (metadata sync, download status).
  void SetTitleFromMeta(const QByteArray& meta);
  void SetTitle(const QString& title);

 private:
  void ReadFormat();
  void CloseChannel();

  std::uint32_t fChan = 0;
  std::int64_t fDuration = 0;
  int fBitsPerSample = 16, fBytesPerSample = 2, fFrequency = 0, fChannels = 0;
  TStream* fStream = nullptr;  // the caller's, in stream mode
  QString FServer, FBitrate;
  mutable std::mutex FTitleLock;  // the library writes the title from its own calls
  QString FTitle;
};

// The title a metadata block gives: the text of StreamTitle='...', else the whole block.
QString BassTitleFromMetaText(const QByteArray& meta);
// Frees the library's add-ons and the library itself (program end).
void ReleaseBassLibrary();
