/*
 * Records what the virtual device plays into a WAV file. The base class calls the hooks with FLock
 * held: OnQueued appends bytes to FQueue, OnPlayed moves them from its front to the file, and
 * OnDropped discards them. The header is first written with a size of zero and rewritten with the
 * real size by Close.
 */
#include "platform/audio/WavAudioSink.h"
#include "platform/audio/WaveHeader.h"

#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstring>

TWavAudioSink::TWavAudioSink(const QString& path, TNowFunction now)
    : TNullAudioSink(std::move(now)), FPath(path.isEmpty() ? qEnvironmentVariable("ZUV_AUDIO_WAV_FILE") : path) {}

TWavAudioSink::~TWavAudioSink() { TWavAudioSink::Close(); }

bool TWavAudioSink::Open(const TAudioFormat& fmt, QString* error) {
  Close();
  if (FPath.isEmpty()) {
    if (error) *error = QStringLiteral("ZUV_AUDIO_WAV_FILE is not set");
    return false;
  }
  if (!TNullAudioSink::Open(fmt, error)) return false;
  {
    std::lock_guard<std::mutex> l(FLock);
    FQueue.clear();
    FDataBytes = 0;
    FFailed = false;
    // A numbered name waits for the first frame played; sinks count in the order they play.
    FDeferred = FNumber == 0 && FPath.contains(QStringLiteral("%n"));
    if (!FDeferred && !OpenFile(error)) return false;
  }
  FUnpacedOnly = qEnvironmentVariable("ZUV_AUDIO_WAV_PACED") == QLatin1String("0");
  // Open leaves pacing off for this setting, and SetPaced keeps later requests from turning it on.
  if (FUnpacedOnly) TNullAudioSink::SetPaced(false);
  return true;
}

bool TWavAudioSink::OpenFile(QString* error) {
  // FNumber outlives Close, so reopening the same sink overwrites its own numbered file.
  FFile.setFileName(FNumber > 0 ? QString(FPath).replace(QStringLiteral("%n"), QString::number(FNumber)) : FPath);
  if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (error) *error = FFile.errorString();
    return false;
  }
  WriteHeader(0);
  if (FFailed && error) *error = FFile.errorString();
  return !FFailed;
}

void TWavAudioSink::SetPaced(bool paced) { TNullAudioSink::SetPaced(paced && !FUnpacedOnly); }

void TWavAudioSink::Close() {
  // The base Close takes FLock itself, so it must run before the lock below.
  TNullAudioSink::Close();
  std::lock_guard<std::mutex> l(FLock);
  if (!FFile.isOpen()) return;
  // Frames still queued were never played: they stay out of the file.
  FQueue.clear();
  WriteHeader(FDataBytes);
  FFile.close();
}

void TWavAudioSink::WriteHeader(uint64_t dataBytes) {
  const QByteArray h = PcmWaveHeader(FFormat, dataBytes);
  const qint64 at = FFile.pos();
  if (!FFile.seek(0) || FFile.write(h) != 44) FFailed = true;
  // A fresh file starts at 0 and stays at 44, right after the header; a later rewrite returns to
  // the end of the data.
  if (at > 44) FFile.seek(at);
}

void TWavAudioSink::OnQueued(const uint8_t* data, size_t frames) {
  FQueue.insert(FQueue.end(), data, data + frames * FFormat.BytesPerFrame());
}

void TWavAudioSink::OnPlayed(int64_t frames) {
  const size_t bytes = std::min(FQueue.size(), size_t(frames) * FFormat.BytesPerFrame());
  if (bytes > 0 && FDeferred) {
    // Shared by all sinks of the process, and atomic because each sink holds only its own lock.
    static std::atomic<int> played{0};
    FNumber = ++played;
    FDeferred = false;
    OpenFile(nullptr);
  }
  if (bytes == 0 || !FFile.isOpen()) return;
  // Only the first block played writes the start time.
  if (FDataBytes == 0) WriteStartTime(frames);
  if (FFile.write(reinterpret_cast<const char*>(FQueue.data()), qint64(bytes)) != qint64(bytes)) FFailed = true;
  FDataBytes += bytes;
  FQueue.erase(FQueue.begin(), FQueue.begin() + std::ptrdiff_t(bytes));
}

// For 480 frames at 48000 Hz the start is 10 ms before the present clock value.
void TWavAudioSink::WriteStartTime(int64_t framesPlayed) {
  // The frames have just become played at the sink's clock: the first began that long ago.
  const int64_t startNs = Now() - framesPlayed * 1'000'000'000 / std::max<int64_t>(1, FFormat.rate);
  QFile start(FFile.fileName() + QStringLiteral(".start"));
  if (start.open(QIODevice::WriteOnly | QIODevice::Truncate)) start.write(QByteArray::number(qlonglong(startNs)) + '\n');
}

void TWavAudioSink::OnDropped() { FQueue.clear(); }
