// The motion-compensated deinterlacer of PProcDLL ("createI") over libavfilter's yadif: the
// history and the picture go through a fresh chain that is then ended, so the picture comes
// back deinterlaced at once against the one before it. A search effort of 0 skips yadif's
// spatial check; the vertical filter smooths what is left of the combing.
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "codecs/postprocess/TomsMoComp.h"
#include "outside/pproc/FilterGraph.h"
#include "outside/pproc/PProcModules.h"

namespace {

class TTomsMoComp final : public ITomsMoComp {
 public:
  bool SetParams(std::int32_t searchEffort, bool verticalFilter, std::int32_t, std::int32_t width,
                 std::int32_t height) override {
    if (width < 4 || height < 4 || (width & 1) || (height & 1) || searchEffort < 0) return false;
    std::string chain = searchEffort == 0 ? "yadif=mode=send_frame_nospatial" : "yadif=mode=send_frame";
    if (verticalFilter) chain += ",convolution=0m='0 1 0 0 2 0 0 1 0':0rdiv=0.25:1m='0 0 0 0 1 0 0 0 0':2m='0 0 0 0 1 0 0 0 0'";
    FGraph = std::make_unique<TFilterGraph>(chain, AV_PIX_FMT_YUV420P);
    FWidth = width, FHeight = height;
    return true;
  }

  void ProcessFrame(std::int32_t frameNumber, std::int32_t, const std::uint8_t* const src[3], std::uint8_t* const dst[3],
                    const std::uint8_t* const history[3]) override {
    if (!FGraph || !src || !dst) return;
    const std::int32_t strides[3] = {FWidth, FWidth / 2, FWidth / 2};
    std::vector<TFilterPicture> in;
    if (frameNumber > 0 && history) in.push_back({history, strides});
    in.push_back({src, strides});
    if (!FGraph->RunToEnd(in, dst, strides, FWidth, FHeight))
      for (int p = 0; p < 3; ++p)  // a chain that fails leaves the picture as it was
        if (dst[p] != src[p])
          std::memcpy(dst[p], src[p], std::size_t(strides[p]) * std::size_t(p ? FHeight / 2 : FHeight));
  }

  void Release() override { delete this; }

 private:
  ~TTomsMoComp() = default;
  std::unique_ptr<TFilterGraph> FGraph;
  int FWidth = 0, FHeight = 0;
};

ITomsMoComp* createTomsMoComp() { return new TTomsMoComp; }

}  // namespace

void AddPProcTomsMoCompExports(VirtualModuleExports& exports) { exports["createI"] = ExportAddress(createTomsMoComp); }
