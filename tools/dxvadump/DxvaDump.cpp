// dxvadump FILE [--long]: plays FILE's H.264 through the video decoder filter in hardware mode,
// against an accelerator that decodes nothing and keeps every buffer, and prints one JSON object:
//   "hr", "device" (the decoding mode chosen), "raw" (its ConfigBitstreamRaw: 2 short slices,
//   1 long ones; --long offers raw mode 1 only),
//   "pictures": one per frame begun on a surface, in decoding order: "surface", "params" (the
//     DXVA_PicParams_H264 members, wBitFields also split into "flags"), "slices" (the slice
//     table's entries), "bitstream" (bytes of the bitstream buffer), "nal_units" (offset and
//     size of each start-code unit in it),
//   "delivered": the pictures the renderer received, in order: "start" (100 ns units), "surface",
//   "filters": the graph's filters ("name", "clsid").
// Exit status 0 when the graph played to its end.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include "codecs/dxva2/DXVA2Allocator.h"
#include "codecs/video/VideoDecoderRegistration.h"
#include "demux/formats/DemuxFormats.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/BCRenderer.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "platform/gfx/RecordingAccelerator.h"
#include "sources/archive/ContainerReaders.h"
#include "sources/async/AsyncReaderRegistration.h"
#include "codecs/link/VideoOptions.h"

namespace {

// One picture as it reached the renderer: start is -1 when the sample carried no time, and surface
// is -1 when the sample was not a DXVA2 one.
struct TDelivered {
  std::int64_t start;
  int surface;
};

// Stands where the enhanced renderer stands: its pin offers the accelerator, it takes surfaces.
class TDumpRenderer final : public TBCBaseRenderer, public IMFGetService {
 public:
  explicit TDumpRenderer(HRESULT* phr) : TBCBaseRenderer(CLSID_EnhancedVideoRenderer, "Dump renderer", nullptr, phr) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override {
    // Decoded pictures only, so that the graph puts the decoder in front.
    return pmt && pmt->majortype == MEDIATYPE_Video &&
                   (pmt->subtype == MEDIASUBTYPE_NV12 || pmt->subtype == MEDIASUBTYPE_YV12 ||
                    pmt->subtype == MEDIASUBTYPE_YUY2 || pmt->subtype == MEDIASUBTYPE_RGB32)
               ? S_OK
               : E_FAIL;
  }
  // Keeps only the time and the surface number, never the sample itself, so the surface can go
  // back to the decoder at once. Returning S_OK even for a sample without time or surface lets the
  // graph play on, and the gap shows up as -1 in the output.
  HRESULT DoRenderSample(IMediaSample* sample) override {
    REFERENCE_TIME start = 0, stop = 0;
    if (FAILED(sample->GetTime(&start, &stop))) start = -1;
    int surface = -1;
    ComPtr<IFFDSDXVA2Sample> s;
    if (SUCCEEDED(sample->QueryInterface(IFFDSDXVA2Sample::iid, reinterpret_cast<void**>(s.ReleaseAndGetAddressOf()))))
      surface = int(s->GetDXSerfaceID());
    // Samples can arrive on a streaming thread while Delivered is called from another, so both
    // take the lock.
    std::lock_guard l(FLock);
    FDelivered.push_back({start, surface});
    return S_OK;
  }
  // The input pin answers for IMFGetService through this filter. That is the decoder's way in: it
  // asks the pin it connects to for the service and then calls GetService below for the
  // accelerator.
  HRESULT InputPinInterface(REFIID riid, void** ppv) override {
    *ppv = nullptr;
    return riid == IMFGetService::iid ? GetInterface(static_cast<IMFGetService*>(this), ppv) : E_NOINTERFACE;
  }
  HRESULT GetService(REFGUID service, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Only the acceleration service is known here; for any other the caller gets the Media
    // Foundation error that says so, with its pointer already cleared.
    if (service != MR_VIDEO_ACCELERATION_SERVICE) return MF_E_UNSUPPORTED_SERVICE;
    return QueryVideoAccelerator(riid, ppv, MF_E_UNSUPPORTED_SERVICE);
  }
  // Returns a copy made under the lock, so the caller can walk it without holding anything.
  std::vector<TDelivered> Delivered() {
    std::lock_guard l(FLock);
    return FDelivered;
  }

 private:
  std::mutex FLock;
  std::vector<TDelivered> FDelivered;
};

// Reads a T at a byte offset. A buffer too short for a whole T gives a zeroed record, not a partly
// filled one, and memcpy is used because the offset need not suit T's alignment.
template <class T>
T record(const QByteArray& bytes, std::size_t at = 0) {
  T t{};
  if (std::size_t(bytes.size()) >= at + sizeof(T)) std::memcpy(&t, bytes.constData() + at, sizeof(T));
  return t;
}

// Writes each entry as its raw byte, with the surface index in the low seven bits and the flag in
// the top one, so 255 marks an unused entry. For example 0x83 is printed as 131, meaning index 3
// with the flag set.
QJsonArray entries(const DXVA_PicEntry_H264* e, int n) {
  QJsonArray a;
  for (int i = 0; i < n; ++i) a.append(int(e[i].bPicEntry));
  return a;
}

QJsonObject paramsJson(const DXVA_PicParams_H264& p) {
  using namespace h264bits;
  // The single-bit members become booleans by masking; the two members that are two bits wide are
  // shifted down and masked with 3, so they come out as numbers from 0 to 3. A reader of the JSON
  // has to expect both kinds.
  const std::uint16_t b = p.wBitFields;
  QJsonObject flags{{"field_pic_flag", bool(b & field_pic_flag)},
                    {"MbaffFrameFlag", bool(b & MbaffFrameFlag)},
                    {"residual_colour_transform_flag", bool(b & residual_colour_transform_flag)},
                    {"sp_for_switch_flag", bool(b & sp_for_switch_flag)},
                    {"chroma_format_idc", (b >> chroma_format_idc_shift) & 3},
                    {"RefPicFlag", bool(b & RefPicFlag)},
                    {"constrained_intra_pred_flag", bool(b & constrained_intra_pred_flag)},
                    {"weighted_pred_flag", bool(b & weighted_pred_flag)},
                    {"weighted_bipred_idc", (b >> weighted_bipred_idc_shift) & 3},
                    {"MbsConsecutiveFlag", bool(b & MbsConsecutiveFlag)},
                    {"frame_mbs_only_flag", bool(b & frame_mbs_only_flag)},
                    {"transform_8x8_mode_flag", bool(b & transform_8x8_mode_flag)},
                    {"MinLumaBipredSize8x8Flag", bool(b & MinLumaBipredSize8x8Flag)},
                    {"IntraPicFlag", bool(b & IntraPicFlag)}};
  QJsonArray poc, frameNums;
  // Index i means the same reference in RefFrameList, FieldOrderCntList and FrameNumList, so all
  // 16 places are written, unused ones too, to keep the three arrays in step.
  for (int i = 0; i < 16; ++i) {
    poc.append(QJsonArray{p.FieldOrderCntList[i][0], p.FieldOrderCntList[i][1]});
    frameNums.append(int(p.FrameNumList[i]));
  }
  return {{"wFrameWidthInMbsMinus1", p.wFrameWidthInMbsMinus1},
          {"wFrameHeightInMbsMinus1", p.wFrameHeightInMbsMinus1},
          {"CurrPic", int(p.CurrPic.bPicEntry)},
          {"num_ref_frames", p.num_ref_frames},
          {"wBitFields", p.wBitFields},
          {"flags", flags},
          {"bit_depth_luma_minus8", p.bit_depth_luma_minus8},
          {"bit_depth_chroma_minus8", p.bit_depth_chroma_minus8},
          {"Reserved16Bits", p.Reserved16Bits},
          {"StatusReportFeedbackNumber", qint64(p.StatusReportFeedbackNumber)},
          {"RefFrameList", entries(p.RefFrameList, 16)},
          {"CurrFieldOrderCnt", QJsonArray{p.CurrFieldOrderCnt[0], p.CurrFieldOrderCnt[1]}},
          {"FieldOrderCntList", poc},
          {"pic_init_qs_minus26", p.pic_init_qs_minus26},
          {"chroma_qp_index_offset", p.chroma_qp_index_offset},
          {"second_chroma_qp_index_offset", p.second_chroma_qp_index_offset},
          {"ContinuationFlag", p.ContinuationFlag},
          {"pic_init_qp_minus26", p.pic_init_qp_minus26},
          {"num_ref_idx_l0_active_minus1", p.num_ref_idx_l0_active_minus1},
          {"num_ref_idx_l1_active_minus1", p.num_ref_idx_l1_active_minus1},
          {"FrameNumList", frameNums},
          {"UsedForReferenceFlags", qint64(p.UsedForReferenceFlags)},
          {"NonExistingFrameFlags", p.NonExistingFrameFlags},
          {"frame_num", p.frame_num},
          {"log2_max_frame_num_minus4", p.log2_max_frame_num_minus4},
          {"pic_order_cnt_type", p.pic_order_cnt_type},
          {"log2_max_pic_order_cnt_lsb_minus4", p.log2_max_pic_order_cnt_lsb_minus4},
          {"delta_pic_order_always_zero_flag", p.delta_pic_order_always_zero_flag},
          {"direct_8x8_inference_flag", p.direct_8x8_inference_flag},
          {"entropy_coding_mode_flag", p.entropy_coding_mode_flag},
          {"pic_order_present_flag", p.pic_order_present_flag},
          {"num_slice_groups_minus1", p.num_slice_groups_minus1},
          {"slice_group_map_type", p.slice_group_map_type},
          {"deblocking_filter_control_present_flag", p.deblocking_filter_control_present_flag},
          {"redundant_pic_cnt_present_flag", p.redundant_pic_cnt_present_flag},
          {"slice_group_change_rate_minus1", p.slice_group_change_rate_minus1}};
}

// Turns one long slice record into JSON. Both reference lists and both weight tables are written
// at their full 32 places, whatever the active counts say, so an index in the JSON equals the
// index in the record.
QJsonObject longSliceJson(const DXVA_Slice_H264_Long& s) {
  QJsonArray lists, weights;
  for (int l = 0; l < 2; ++l) {
    lists.append(entries(s.RefPicList[l], 32));
    // Indexed by reference, then by component (luma, Cb, Cr), then as a pair of weight and offset.
    QJsonArray w;
    for (int i = 0; i < 32; ++i)
      w.append(QJsonArray{QJsonArray{s.Weights[l][i][0][0], s.Weights[l][i][0][1]},
                          QJsonArray{s.Weights[l][i][1][0], s.Weights[l][i][1][1]},
                          QJsonArray{s.Weights[l][i][2][0], s.Weights[l][i][2][1]}});
    weights.append(w);
  }
  return {{"BSNALunitDataLocation", qint64(s.BSNALunitDataLocation)},
          {"SliceBytesInBuffer", qint64(s.SliceBytesInBuffer)},
          {"first_mb_in_slice", s.first_mb_in_slice},
          {"NumMbsForSlice", s.NumMbsForSlice},
          {"BitOffsetToSliceData", s.BitOffsetToSliceData},
          {"slice_type", s.slice_type},
          {"luma_log2_weight_denom", s.luma_log2_weight_denom},
          {"chroma_log2_weight_denom", s.chroma_log2_weight_denom},
          {"num_ref_idx_l0_active_minus1", s.num_ref_idx_l0_active_minus1},
          {"num_ref_idx_l1_active_minus1", s.num_ref_idx_l1_active_minus1},
          {"slice_alpha_c0_offset_div2", s.slice_alpha_c0_offset_div2},
          {"slice_beta_offset_div2", s.slice_beta_offset_div2},
          {"RefPicList", lists},
          {"Weights", weights},
          {"slice_qs_delta", s.slice_qs_delta},
          {"slice_qp_delta", s.slice_qp_delta},
          {"redundant_pic_cnt", s.redundant_pic_cnt},
          {"direct_spatial_mv_pred_flag", s.direct_spatial_mv_pred_flag},
          {"cabac_init_idc", s.cabac_init_idc},
          {"disable_deblocking_filter_idc", s.disable_deblocking_filter_idc},
          {"slice_id", s.slice_id}};
}

// Offsets and sizes of the 00 00 01 units of the bitstream buffer (padding left out).
QJsonArray nalUnits(const QByteArray& b) {
  QJsonArray out;
  const auto* d = reinterpret_cast<const std::uint8_t*>(b.constData());
  const int n = int(b.size());
  // Position of the first byte after the start code of the unit now open, or -1 before the first
  // one.
  int start = -1;
  // Ends the open unit, dropping zero bytes behind it: a NAL unit cannot end in zero, so these are
  // padding or the extra zero of a four-byte start code. The entry counts the start code in. For
  // 00 00 01 65 88 00 00 00 01, the second code is found at 6, the end moves back to 5, and the
  // entry is [0, 5].
  auto close = [&](int end) {
    while (end > start && d[end - 1] == 0) --end;
    if (start >= 0) out.append(QJsonArray{start - 3, end - start + 3});
  };
  for (int i = 0; i + 2 < n; ++i)
    if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
      close(i);
      start = i + 3;
      // With the loop's own step this passes the three bytes of the start code.
      i += 2;
    }
  // No start code follows the last unit, so the end of the buffer closes it.
  close(n);
  return out;
}

// Gathers one frame from the buffers of all its execute calls. Slice records add up across the
// calls, while "params", "bitstream" and "nal_units" hold what the last such buffer gave; a frame
// with no picture parameters simply has no "params".
QJsonObject pictureJson(const TAcceleratorFrame& f, bool longSlices) {
  QJsonObject o{{"surface", f.surface}};
  QJsonArray slices;
  for (const auto& execute : f.executes)
    for (const TAcceleratorBuffer& b : execute) {
      if (b.type == DXVA2_PictureParametersBufferType) o["params"] = paramsJson(record<DXVA_PicParams_H264>(b.bytes));
      if (b.type == DXVA2_BitStreamDateBufferType) {
        o["bitstream"] = int(b.bytes.size());
        o["nal_units"] = nalUnits(b.bytes);
      }
      if (b.type != DXVA2_SliceControlBufferType) continue;
      // Nothing in the buffer tells which kind of record it holds, so the caller must pass the
      // form that the chosen configuration implies; the wrong one would cut the table at the wrong
      // places.
      const std::size_t size = longSlices ? sizeof(DXVA_Slice_H264_Long) : sizeof(DXVA_Slice_H264_Short);
      // Only whole records are read: bytes left over at the end that are too few for another
      // record are ignored.
      for (std::size_t at = 0; at + size <= std::size_t(b.bytes.size()); at += size) {
        if (longSlices) {
          slices.append(longSliceJson(record<DXVA_Slice_H264_Long>(b.bytes, at)));
        } else {
          const auto s = record<DXVA_Slice_H264_Short>(b.bytes, at);
          slices.append(QJsonObject{{"BSNALunitDataLocation", qint64(s.BSNALunitDataLocation)},
                                    {"SliceBytesInBuffer", qint64(s.SliceBytesInBuffer)}});
        }
      }
    }
  o["slices"] = slices;
  return o;
}

// The graph's filters by name and class id.
QJsonArray filtersJson(IGraphBuilder* g) {
  QJsonArray out;
  ComPtr<IEnumFilters> e;
  // A graph that cannot be enumerated gives an empty list, which leaves the rest of the output
  // intact.
  if (FAILED(g->EnumFilters(e.ReleaseAndGetAddressOf()))) return out;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    ComPtr<IBaseFilter> p;
    // Next has already added a reference for the caller; Attach takes it over without adding
    // another, so it is released on each turn of the loop.
    p.Attach(f);
    FILTER_INFO info{};
    CLSID clsid{};
    p->QueryFilterInfo(&info);
    // QueryFilterInfo hands out a counted reference to the graph. Without this release the graph
    // would outlive the last pointer to it.
    if (info.pGraph) info.pGraph->Release();
    p->GetClassID(&clsid);
    out.append(QJsonObject{{"name", QString::fromUtf16(info.achName)}, {"clsid", GuidToString(clsid)}});
  }
  return out;
}

// Runs the graph until it reports completion or an abort, or until five minutes have gone, and
// returns S_OK, the reported failure, or E_ABORT for the time limit. When Run itself fails it
// returns at once without stopping the graph, which main does later.
HRESULT play(IGraphBuilder* g) {
  auto control = QueryAs<IMediaControl>(g);
  auto events = QueryAs<IMediaEvent>(g);
  // Without a reference clock samples are not held back until their presentation time, so the clip
  // plays as fast as it decodes.
  if (FAILED(QueryAs<IMediaFilter>(g)->SetSyncSource(nullptr))) return E_FAIL;
  HRESULT hr = control->Run();
  if (FAILED(hr)) return hr;
  // Stands as the result if the loop runs out of time; the events below replace it.
  hr = E_ABORT;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::chrono::steady_clock::now() < limit) {
    // This thread is the one with the application object, so Qt's events are handled here between
    // the waits.
    QCoreApplication::processEvents();
    LONG code;
    LONG_PTR p1, p2;
    // Waits at most 10 ms, so that with no event pending the loop still comes back to Qt's events
    // and the time limit.
    if (events->GetEvent(&code, &p1, &p2, 10) != S_OK) continue;
    // Frees what the parameters may refer to. The code and the values stay usable below, as the
    // first parameter of an error abort is a plain HRESULT and no pointer.
    events->FreeEventParams(code, p1, p2);
    if (code == EC_COMPLETE) {
      hr = S_OK;
      break;
    }
    if (code == EC_ERRORABORT || code == EC_USERABORT) {
      // An abort must never be returned as success: if the parameter is not a failure code, as
      // with a user abort that carries 0, E_FAIL takes its place.
      hr = FAILED(HRESULT(p1)) ? HRESULT(p1) : E_FAIL;
      break;
    }
  }
  // The graph is stopped before the result goes back, so main reads the recorded frames and
  // deliveries after streaming has ended.
  control->Stop();
  return hr;
}

}  // namespace

int main(int argc, char** argv) {
  QString file;
  bool longSlices = false;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    // The flag may stand before or after the file name. The first other argument is the file, and
    // further ones are ignored.
    if (a == QLatin1String("--long")) longSlices = true;
    else if (file.isEmpty()) file = a;
  }
  if (file.isEmpty()) {
    std::fprintf(stderr, "usage: dxvadump FILE [--long]\n");
    // Status 2 is kept for wrong usage, apart from 1 for a graph that failed.
    return 2;
  }
  qputenv("ZUV_AUDIO_SINK", "null");
  // Qt reads this variable when the application object is made, so it has to be set before that. A
  // platform already chosen in the environment is left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  CreateSettingsStore();
  RegisterDirectShowPlatform();
  RegisterDemuxFormats();
  RegisterVideoDecoder();
  RegisterAsyncReaders();
  RegisterContainerReaders();

  auto modes = TRecordingAccelerator::DefaultModes();
  // Leaving raw mode 1 as the sole choice in every mode forces the decoder to write long slice
  // records.
  if (longSlices)
    for (auto& m : modes) m.raws = {1};
  auto accelerator = MakeComObject<IDirect3DDeviceManager9, TRecordingAccelerator>(modes);
  // Set before the graph is built and cleared only after it is released, so that the accelerator
  // is in place for the graph's whole life.
  SetVideoAccelerator(accelerator.Get());
  VideoDXVA2Mode = 1;

  HRESULT hr = S_OK;
  auto* renderer = new TDumpRenderer(&hr);
  // The reference added here is the one that sink takes over with Attach. As sink lives to the end
  // of main, the plain renderer pointer stays valid after the graph has gone.
  renderer->NonDelegatingAddRef();
  ComPtr<IBaseFilter> sink;
  sink.Attach(static_cast<IBaseFilter*>(renderer));
  ComPtr<IGraphBuilder> g;
  hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                        reinterpret_cast<void**>(g.ReleaseAndGetAddressOf()));
  // The renderer goes in before RenderFile, because the graph tries filters it already holds when
  // it looks for somewhere to connect a stream.
  if (SUCCEEDED(hr)) hr = g->AddFilter(sink.Get(), u"Enhanced Video Renderer");
  if (SUCCEEDED(hr)) hr = g->RenderFile(reinterpret_cast<LPCWSTR>(file.utf16()), nullptr);
  if (SUCCEEDED(hr)) hr = play(g.Get());

  auto* rec = static_cast<TRecordingAccelerator*>(accelerator.Get());
  QJsonArray pictures, delivered;
  // Goes by the configuration the decoder really chose, not by the option, so the slice tables are
  // read in the form they were written in.
  const bool longUsed = rec->LastConfig().ConfigBitstreamRaw != 2;
  for (const TAcceleratorFrame& f : rec->Frames()) pictures.append(pictureJson(f, longUsed));
  for (const TDelivered& d : renderer->Delivered()) delivered.append(QJsonObject{{"start", qint64(d.start)}, {"surface", d.surface}});
  const GUID device = rec->LastDevice();
  // Passing through an unsigned type prints a failure as a positive number: E_ABORT, 0x80004004,
  // appears as 2147500036. The filters are listed here while the graph still exists.
  QJsonObject out{{"hr", qint64(std::uint32_t(hr))},
                  {"device", GuidToString(device)},
                  {"raw", int(rec->LastConfig().ConfigBitstreamRaw)},
                  {"filters", g ? filtersJson(g.Get()) : QJsonArray()},
                  {"pictures", pictures},
                  {"delivered", delivered}};
  // Needed when Run failed, since play then left the graph as it was; after a normal run it is a
  // second stop. The graph is then released before the accelerator is taken away.
  if (g) QueryAs<IMediaControl>(g.Get())->Stop();
  g.Reset();
  SetVideoAccelerator(nullptr);
  // The object is printed after a failure too, so a caller can read "hr" and whatever was recorded
  // up to that point.
  std::fwrite(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), 1,
              std::size_t(QJsonDocument(out).toJson(QJsonDocument::Compact).size()), stdout);
  std::printf("\n");
  return SUCCEEDED(hr) ? 0 : 1;
}
