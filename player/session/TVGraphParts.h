#pragma once
// Parts of capture and TV graphs: the demultiplexer's video and audio outputs for a hardware
// encoder's or a tuner's stream, the decoders the user chose for them, the WaveOut sound device
// as a candidate, the stream recorder, and the filters of the graph by interface.
#include <QString>
#include <functional>
#include "pipeline/builder/CustomGraphBuilder.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/TunerInterfaces.h"

// "MPEG Video" (MPEG-2, 720 x 480, 4:3, 29.97 per second) and "MPEG Audio" (MPEG-2 layer 2, 48 kHz
// stereo) for a program stream or "AC3 Audio" (48 kHz stereo) for a transport stream. A program
// stream's outputs take stream ids 0xE0 and 0xC0 as elementary streams. False when either output
// cannot be made.
bool AddTVDemuxOutputs(IBaseFilter* demux, bool transport, ComPtr<IPin>& video, ComPtr<IPin>& audio);
// MPEG-2 video: choice 0 the outside decoder of "Mpeg2DecFilter.ax", above 1 entry choice - 2 of
// the external codec list, 1 the system's own. MPEG audio and AC-3: a choice from 1 on adds entry
// choice - 1 of the list.
void AddHDTVDecoders(TCustomGraphBuilder* builder, int video, int audio);
// The first sound output whose name holds "WAVEOUT" (or "웨이브아웃") as a registered candidate.
void AddWaveOutRenderer(TCustomGraphBuilder* builder);
// The stream recorder as a candidate for MPEG-2 program and transport streams.
void AddRecorderCandidate(TCustomGraphBuilder* builder);
// Behind a tee already fed: the stream selector for a transport stream (its tuner notification
// into reset), the demultiplexer and, on another output, the stream recorder; the demultiplexer's
// outputs made and rendered by a builder with the chosen decoders (the audio through the audio
// analyser). The builder comes back in report for its dead ends.
struct TTVStreamChoices {
  int VideoDecoder = 1, AudioDecoder = 0;
  bool WaveOut = false;
};
HRESULT RenderTVStream(IGraphBuilder* graph, IBaseFilter* tee, IBaseFilter* demux, bool transport, const TTVStreamChoices& choices,
                       ComPtr<IAMTunerNotification>& reset, PCustomGraphBuilder& report);
// The capture graph builder over the graph; nil when it cannot be made.
ComPtr<IUnknown> NewCaptureGraphBuilder(IGraphBuilder* graph);
inline LPCWSTR WideName(const QString& s) { return reinterpret_cast<LPCWSTR>(s.utf16()); }
// Runs the completion with "VideoTransType" 2 (no video transform) while it runs when forced.
void CompleteWithoutVideoTransform(bool force, const std::function<void()>& complete);
// The graph's filter-building policy for one rendering.
PCustomGraphBuilder NewCaptureBuilder(IGraphBuilder* graph);

// What a capture window hands the main window to play (command 0x220100): its graph, up to 100
// output pins to render, and whether the video transform stays out.
struct TRenderPinRecord {
  IGraphBuilder* Graph = nullptr;
  std::int32_t Count = 0;
  IPin* Pins[100] = {};
  BOOL NoVideoTransform = FALSE;
};
