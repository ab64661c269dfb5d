#pragma once
// Sound output: a PCM stream written in frames to a device that plays it, with the position the
// device has played so far. The renderer derives its reference clock from that position.
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct TAudioFormat {
  uint32_t rate = 0;      // frames per second
  uint16_t channels = 0;  // interleaved
  uint16_t bits = 0;      // 8 (unsigned), 16, 24 (packed), 32 signed integer, or 32 float
  bool isFloat = false;
  // An IEC 61937 bitstream carried as 16-bit stereo frames: written as it is, never scaled.
  bool bitstream = false;

  uint32_t BytesPerFrame() const { return uint32_t(channels) * (bits / 8u); }
  // A format every sink can take: 1..8 channels, a rate of 1 Hz..768 kHz, the widths above.
  bool IsValid() const;
};

// Linear gains applied in software before the samples reach the device: `master` scales every
// channel, `left`/`right` additionally scale channels 0 and 1 (balance).
struct TAudioGains {
  float master = 1.0f;
  float left = 1.0f;
  float right = 1.0f;
  bool IsUnity() const { return master == 1.0f && left == 1.0f && right == 1.0f; }
};

// Scales interleaved samples of the format in place.
void ApplyAudioGains(uint8_t* data, size_t frames, const TAudioFormat& fmt, const TAudioGains& gains);

class TAudioSink {
 public:
  virtual ~TAudioSink() = default;
  TAudioSink() = default;
  TAudioSink(const TAudioSink&) = delete;
  TAudioSink& operator=(const TAudioSink&) = delete;

  // "pulse", "alsa", "null" or "wav".
  virtual QString Name() const = 0;
  // False (with a reason) when the device or the format is not available.
  virtual bool Open(const TAudioFormat& fmt, QString* error) = 0;
  virtual void Close() = 0;

  // Queues up to `frames` frames, waiting at most timeoutMs for room; returns the frames taken.
  // Playback starts with the first frames written and stops (the position stays) while paused.
  size_t Write(const void* data, size_t frames, int timeoutMs);
  // Frames the device has played since Open; never more than WrittenFrames().
  virtual int64_t PlayedFrames() = 0;
  int64_t WrittenFrames() const { return FWritten.load(); }
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Drops what is queued; afterwards PlayedFrames() == WrittenFrames().
  virtual void Flush() = 0;
  // Waits up to timeoutMs (a device may take as long as its buffer needs) for everything written
  // to be played; true when it has been.
  virtual bool Drain(int timeoutMs);
  // Pacing at the device's speed; a sink without a real device may run unpaced on request
  // (then writes never wait and everything written counts as played at once).
  virtual void SetPaced(bool paced) { (void)paced; }
  // Frames the sink queues at most before Write waits.
  virtual int64_t BufferFrames() const = 0;

  void SetGains(const TAudioGains& gains);
  const TAudioFormat& Format() const { return FFormat; }

  // While *cancel holds, a write that would wait for room returns what it took at once.
  void SetWriteCancel(const std::atomic<bool>* cancel) { FWriteCancel = cancel; }
  // Ends the wait of a writer whose cancel was just raised.
  virtual void WakeWriter() {}

 protected:
  bool WriteCancelled() const { return FWriteCancel && FWriteCancel->load(); }

  // Device write of gain-scaled data, same contract as Write.
  virtual size_t WriteDevice(const uint8_t* data, size_t frames, int timeoutMs) = 0;

  TAudioFormat FFormat;
  std::atomic<int64_t> FWritten{0};

 private:
  std::mutex FGainLock;
  TAudioGains FGains;
  std::vector<uint8_t> FScratch;
  const std::atomic<bool>* FWriteCancel = nullptr;
};

// The sink named by ZUV_AUDIO_SINK (pulse, alsa, null, wav), opened for the format. Without the
// setting: PulseAudio, then ALSA, then the null sink. A sink that cannot be opened falls back to
// the null sink (with a warning in the log), so playback never fails for want of a device.
std::unique_ptr<TAudioSink> OpenAudioSink(const TAudioFormat& fmt);
// Creates a sink by name without opening it; null for an unknown name.
std::unique_ptr<TAudioSink> CreateAudioSink(const QString& name);
