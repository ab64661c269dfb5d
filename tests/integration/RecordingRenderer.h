#pragma once
// A renderer that takes any type and records every sample it renders: size, sync point, times
// and the segment it arrived in. It can hold the stream after a number of samples (until a
// flush or Release), so a test can act while playback is surely under way.
#include <QByteArray>
#include <condition_variable>
#include <mutex>
#include <vector>
#include "platform/dshow/BCRenderer.h"

inline constexpr GUID CLSID_ZuvRecordingRenderer = "{3B0E7C52-9A14-4F6D-8E21-5C7A0D94B613}"_guid;

struct TRecordedSample {
  int size = 0;
  bool sync = false, discontinuity = false, preroll = false;
  bool timed = false;  // the sample had a start time
  REFERENCE_TIME start = 0, stop = 0;
  REFERENCE_TIME segmentStart = 0;  // the start the last NewSegment named
  int flushes = 0;                  // flushes seen before this sample
  GUID typeChange = GUID_NULL;      // subtype of a type the sample carried, with its format block
  QByteArray typeFormat;
  QByteArray bytes;
};

// The bytes of the samples, one after the other.
inline QByteArray JoinedBytes(const std::vector<TRecordedSample>& samples) {
  QByteArray all;
  for (const TRecordedSample& s : samples) all += s.bytes;
  return all;
}

class TRecordingRenderer : public TBCBaseRenderer {
 public:
  TRecordingRenderer();
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
  HRESULT Receive(IMediaSample* pMediaSample) override;
  HRESULT BeginFlush() override;
  HRESULT EndOfStream() override;

  std::vector<TRecordedSample> Samples();
  // The samples after the last flush.
  std::vector<TRecordedSample> SamplesSinceFlush();
  int Flushes();
  int EndsOfStream();
  // From now on, the sample after the first n rendered ones waits in Receive until a flush or
  // ReleaseHold; n < 0 holds nothing.
  void HoldAfter(int n);
  // The same, counted from the next flush: the first n samples after it render, the next waits.
  // A graph without a clock can render a whole file before a test thread sees the flush.
  void HoldAfterNextFlush(int n);
  void ReleaseHold();
  // Waits (up to 10 s) until a sample is held; false if none came.
  bool WaitUntilHeld();
  // Waits (up to 10 s) for an end of stream after the last flush; false if none came.
  bool WaitForEndSinceFlush();

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<TRecordedSample> FSamples;
  int FFlushes = 0, FEnds = 0;
  int FHoldAfter = -1;
  int FHoldAfterFlush = -1;
  bool FHeld = false;
  bool FEndedSinceFlush = false;
};
