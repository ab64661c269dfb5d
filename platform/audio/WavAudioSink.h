#pragma once
// The null sink that also records what it plays to a WAV file: the file named by
// ZUV_AUDIO_WAV_FILE (or given to the constructor). Paced like the null sink unless
// ZUV_AUDIO_WAV_PACED=0. A "%n" in the name becomes 1, 2, 3 ... in the order the sinks of the
// process play their first frame (the file is made then). Beside it, FILE.start holds the
// CLOCK_MONOTONIC time in ns at which its first frame played (paced runs), for sync checks.
#include <QFile>
#include "platform/audio/NullAudioSink.h"

class TWavAudioSink : public TNullAudioSink {
 public:
  // An empty path takes the environment setting.
  explicit TWavAudioSink(const QString& path = QString(), TNowFunction now = nullptr);
  ~TWavAudioSink() override;

  QString Name() const override { return QStringLiteral("wav"); }
  bool Open(const TAudioFormat& fmt, QString* error) override;
  void Close() override;
  void SetPaced(bool paced) override;
  QString FileName() const { return FPath; }

 protected:
  void OnPlayed(int64_t frames) override;
  void OnQueued(const uint8_t* data, size_t frames) override;
  void OnDropped() override;

 private:
  void WriteHeader(uint64_t dataBytes);
  bool OpenFile(QString* error);
  void WriteStartTime(int64_t framesPlayed);

  QString FPath;
  QFile FFile;
  std::vector<uint8_t> FQueue;  // written but not yet played
  uint64_t FDataBytes = 0;
  bool FFailed = false;
  bool FUnpacedOnly = false;  // ZUV_AUDIO_WAV_PACED=0
  bool FDeferred = false;     // the numbered file waits for the first frame
  int FNumber = 0;
};
