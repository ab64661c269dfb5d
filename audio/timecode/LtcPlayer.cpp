/*
 * Plays a run of time code through an audio sink from a thread of its own. Both entry points
 * choose whether segments pass through memory or temporary files, then start plans the segments,
 * opens the sink and launches run, which generates and writes them one by one. The thread uses the
 * sink and folder without a lock, so they are set up before it starts and released only after it
 * is joined. FStop asks it to end, and FDone tells that it has.
 */
#include "audio/timecode/LtcPlayer.h"
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include "platform/audio/AudioSink.h"

namespace {
// Longest wait handed to one Write. FStop is checked between writes, so this bounds how late a
// stop is noticed there.
constexpr int kWriteWaitMs = 200;

// A segment file made afresh in the private folder: never one that someone else put there.
bool writeSegmentFile(const QString& path, const std::vector<std::int16_t>& samples, int rate, int channels) {
  // File names alternate, so the third segment finds the first one's file here; without the
  // removal O_EXCL would refuse to create it.
  QFile::remove(path);
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  // Reopening truncates the existing file and keeps its 0600 mode.
  return WriteTimeCodeWave(path, samples, rate, channels);
}

std::vector<std::int16_t> readSegmentFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = f.readAll();
  // The first 44 bytes are taken as the header, so this suits only files with a header of that
  // size. A file with nothing after them gives no samples, and an odd last byte is dropped.
  if (all.size() <= 44) return {};
  std::vector<std::int16_t> samples(std::size_t(all.size() - 44) / 2);
  std::memcpy(samples.data(), all.constData() + 44, samples.size() * 2);
  return samples;
}
}  // namespace

TLTCPlayer::TLTCPlayer() = default;

// Destroying a std::thread that is still joinable ends the program, so it must be joined first.
TLTCPlayer::~TLTCPlayer() { TimecodePlayStop(); }

bool TLTCPlayer::PlayTimeCodeGenerate(const QString& StartTime, int Duration, int CycleLength, int ChannelCount, int, int SampleRate,
                                      TFlavor Flavor, double Amplify) {
  FPlayWave = pwMem;
  return start(StartTime, Duration, CycleLength, ChannelCount, SampleRate, Flavor, Amplify);
}

bool TLTCPlayer::CycleTimeCodeGenerate(const QString& StartTime, int Duration, int CycleLength, int ChannelCount, int, int SampleRate,
                                       TFlavor Flavor, double Amplify) {
  FPlayWave = pwFile;
  return start(StartTime, Duration, CycleLength, ChannelCount, SampleRate, Flavor, Amplify);
}

bool TLTCPlayer::start(const QString& StartTime, int Duration, int CycleLength, int ChannelCount, int SampleRate, TFlavor Flavor,
                       double Amplify) {
  // The old thread must be gone before its sink is replaced, and assigning to a joinable
  // std::thread would end the program.
  TimecodePlayStop();
  std::vector<TCycleTimeCode> plan = PlanCycles(StartTime, Duration, CycleLength);
  for (TCycleTimeCode& c : plan) {
    c.Amplify = Amplify;
    c.Flavor = Flavor;
    c.SampleRate = SampleRate;
    c.BitDepth = 16;
    c.ChannelCount = std::clamp(ChannelCount, 1, 2);
  }
  TAudioFormat fmt;
  fmt.rate = std::uint32_t(std::max(1, SampleRate));
  fmt.channels = std::uint16_t(std::clamp(ChannelCount, 1, 2));
  fmt.bits = 16;
  FSink = OpenAudioSink(fmt);
  if (!FSink) {
    LastError = QStringLiteral("Init Error");
    return false;
  }
  if (FPlayWave == pwFile) {
    FFolder = std::make_unique<QTemporaryDir>();  // created 0700
    if (!FFolder->isValid()) {
      LastError = QStringLiteral("Init Error");
      FSink.reset();
      return false;
    }
    for (TCycleTimeCode& c : plan) c.FileName = FFolder->filePath(c.FileName);
  }
  // The stop above left both flags true. They are reset before the thread starts, or run would
  // leave at its first segment.
  FStop = false;
  FDone = false;
  FThread = std::thread([this, plan = std::move(plan)]() mutable { run(std::move(plan)); });
  return true;
}

// Each segment is made while the one before it plays and queued right behind it; the segments
// are the frames of one run, numbered on and of one polarity across their joins.
void TLTCPlayer::run(std::vector<TCycleTimeCode> plan) {
  TLTCGen generator;
  const TCycleTimeCode& first = plan.front();
  const TFlavorInfo f = FlavorInfo(first.Flavor);
  const double amplify = first.Amplify > 1 ? 1.0 : first.Amplify <= 0 ? 0.1 : first.Amplify;
  // Init runs once for the whole plan. Only the first start text is used; later segments are
  // numbered by the running frame count, so with 10-second cycles at 25 frames the second begins
  // at frame 250.
  generator.Init(TimeCodeFromText(first.StartTime), first.SampleRate, first.ChannelCount, f.fps, f.dropFrame, amplify, f.square);
  const std::size_t channels = FSink->Format().channels;
  std::uint64_t frame = 0;
  for (const TCycleTimeCode& segment : plan) {
    if (FStop) break;
    const std::uint64_t count = std::uint64_t(std::max(0, segment.RecordTime)) * std::uint64_t(f.fps);
    std::vector<std::int16_t> samples = generator.GenerateFrames(frame, count);
    // Advances even if the segment's file fails below. That segment is then left out, but the next
    // ones keep their numbers.
    frame += count;
    if (FPlayWave == pwFile)
      samples = writeSegmentFile(segment.FileName, samples, segment.SampleRate, int(channels)) ? readSegmentFile(segment.FileName)
                                                                                                  : std::vector<std::int16_t>();
    const std::size_t frames = samples.size() / channels;
    // Write may take only part of the frames, so the loop goes on from what it returned.
    for (std::size_t at = 0; at < frames && !FStop;)
      at += FSink->Write(samples.data() + at * channels, frames - at, kWriteWaitMs);
  }
  if (!FStop) FSink->Drain(60000);
  FDone = true;
}

void TLTCPlayer::WaitUntilPlayed() {
  // Joins without asking for a stop. The sink and folder are kept until TimecodePlayStop.
  if (FThread.joinable()) FThread.join();
}

void TLTCPlayer::TimecodePlayStop() {
  FStop = true;  // the writer's wait for room ends within its bound
  // Joining comes before the sink and folder are released, since run still uses both. Without a
  // thread or sink these steps do nothing, so repeated calls are fine.
  if (FThread.joinable()) FThread.join();
  if (FSink) {
    FSink->Flush();
    FSink->Close();
  }
  FSink.reset();
  FFolder.reset();  // the segment files go with their folder
  FDone = true;
}
