#pragma once
// A graph made by the graph manager for one file: the program's own asynchronous file source,
// the multi-format splitter opened under the MP4/QuickTime class id, and a recording renderer on
// each splitter output. Runs without a clock, as fast as the filters go.
#include <QString>
#include <vector>
#include "demux/splitter/MultiSplitter.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"
#include "tests/integration/RecordingRenderer.h"

// The platform classes, and the parsers' open routines under the splitter's class ids.
void RegisterIntegrationClasses();

class TPlaybackGraph {
 public:
  TPlaybackGraph() = default;
  ~TPlaybackGraph();
  TPlaybackGraph(const TPlaybackGraph&) = delete;
  TPlaybackGraph& operator=(const TPlaybackGraph&) = delete;

  // Builds the graph for the file; false (error says which step) when a step failed.
  bool Open(const QString& file, QString* error, REFCLSID splitter = CLSID_SplitterMOV);
  // The splitter loads the file by its name (IFileSourceFilter), without a source filter.
  bool Load(const QString& file, QString* error, REFCLSID splitter);
  // A source that demuxes itself, with a recording renderer on each of its outputs.
  bool OpenSource(IBaseFilter* source, QString* error);
  // The file source with the caller's demuxing filter behind it (on its first input pin).
  bool OpenBehindSource(const QString& file, IBaseFilter* demux, QString* error);
  // Every recording renderer, in the order of the outputs they are on.
  const std::vector<TRecordingRenderer*>& Sinks() const { return FSinks; }

  HRESULT Pause();
  HRESULT Run();
  void Stop();
  // Waits for EC_COMPLETE: S_OK; an abort's code; E_ABORT when nothing came in time.
  HRESULT WaitForComplete(int seconds = 30);
  HRESULT RunToEnd() {
    const HRESULT hr = Run();
    return FAILED(hr) ? hr : WaitForComplete();
  }

  TMultiSplitter* Splitter() const { return FSplitter; }
  // The recording renderer on the splitter's video or audio output (null when there is none).
  TRecordingRenderer* VideoSink() const { return FVideoSink; }
  TRecordingRenderer* AudioSink() const { return FAudioSink; }
  // The seeking interface of the splitter's video output (else its audio output).
  ComPtr<IMediaSeeking> SplitterSeeking() const;
  // An absolute seek through it, with AM_SEEKING_SeekToKeyFrame and without.
  HRESULT SeekToKeyFrame(std::int64_t time) { return seek(time, AM_SEEKING_SeekToKeyFrame); }
  HRESULT Seek(std::int64_t time) { return seek(time, 0); }
  IGraphBuilder* Graph() const { return FGraph.Get(); }

 private:
  HRESULT seek(std::int64_t time, DWORD flags);
  TRecordingRenderer* addSink(IPin* pin, const QString& name, QString* error);
  bool addSinks(QString* error);

  ComPtr<IGraphBuilder> FGraph;
  ComPtr<IBaseFilter> FSourceRef, FSplitterRef;
  ComPtr<IBaseFilter> FDemuxRef;  // whose outputs get the recorders, when no splitter of ours
  std::vector<ComPtr<IBaseFilter>> FSinkRefs;
  TMultiSplitter* FSplitter = nullptr;
  TRecordingRenderer* FVideoSink = nullptr;
  TRecordingRenderer* FAudioSink = nullptr;
  std::vector<TRecordingRenderer*> FSinks;
};
