#pragma once
// Time code played through the sound output: a run of segments of a few seconds, each made just
// before it is needed and queued right behind the one playing, so the code runs on without a gap.
// The memory mode plays the segments as made; the file mode writes each to a WAVE file (in a
// private folder) and plays the file.
#include <QString>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include "audio/timecode/LtcGenerator.h"

class TAudioSink;
class QTemporaryDir;

enum TPlayWave { pwFile, pwMem };

class TLTCPlayer {
 public:
  TLTCPlayer();
  ~TLTCPlayer();
  TLTCPlayer(const TLTCPlayer&) = delete;
  TLTCPlayer& operator=(const TLTCPlayer&) = delete;

  // False ("Init Error") when the sound output cannot be opened.
  bool PlayTimeCodeGenerate(const QString& StartTime, int Duration, int CycleLength, int ChannelCount, int BitDepth, int SampleRate,
                            TFlavor Flavor, double Amplify);
  bool CycleTimeCodeGenerate(const QString& StartTime, int Duration, int CycleLength, int ChannelCount, int BitDepth, int SampleRate,
                             TFlavor Flavor, double Amplify);
  // Stops either mode; harmless while idle.
  void TimecodePlayStop();
  bool Playing() const { return FThread.joinable() && !FDone; }
  // Blocks until the last segment has been played (or the run was stopped).
  void WaitUntilPlayed();

  TPlayWave FPlayWave = pwMem;
  QString LastError;

 private:
  bool start(const QString& StartTime, int Duration, int CycleLength, int ChannelCount, int SampleRate, TFlavor Flavor, double Amplify);
  void run(std::vector<TCycleTimeCode> plan);

  std::unique_ptr<TAudioSink> FSink;
  std::unique_ptr<QTemporaryDir> FFolder;  // the file mode's segment files
  std::thread FThread;
  std::atomic<bool> FStop{false}, FDone{true};
};
