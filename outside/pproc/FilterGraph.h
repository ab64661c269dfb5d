#pragma once
// A libavfilter chain between a buffer source and a sink, made for one picture size and remade
// when it changes. The outside filters of the post-processing libraries stand on it.
#include <cstdint>
#include <string>
#include <vector>
extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;

// One planar picture: plane pointers and strides (one plane for grey, three for 4:2:0).
struct TFilterPicture {
  const std::uint8_t* const* planes;
  const std::int32_t* strides;
};

class TFilterGraph {
 public:
  // chain: a filter description ("yadif=mode=0", "fspp=quality=4:qp=0", "a,b").
  TFilterGraph(std::string chain, AVPixelFormat format) : FChain(std::move(chain)), FFormat(format) {}
  ~TFilterGraph() { release(); }
  TFilterGraph(const TFilterGraph&) = delete;
  TFilterGraph& operator=(const TFilterGraph&) = delete;

  // One picture through the chain into dst; false when the chain cannot be made or gives
  // nothing for it (a filter that holds pictures back gives nothing yet).
  bool Run(const std::uint8_t* const src[], const std::int32_t srcStride[], std::uint8_t* const dst[],
           const std::int32_t dstStride[], int width, int height, const std::int8_t* qpTable = nullptr,
           int qpStride = 0);
  // The pictures through a fresh chain, then its end: the last picture it gives lands in dst.
  // For filters that look ahead, so the last input is answered at once.
  bool RunToEnd(const std::vector<TFilterPicture>& inputs, std::uint8_t* const dst[], const std::int32_t dstStride[],
                int width, int height);

 private:
  bool make(int width, int height);
  bool push(const std::uint8_t* const src[], const std::int32_t srcStride[], int width, int height,
            const std::int8_t* qpTable, int qpStride);
  void release();

  std::string FChain;
  AVPixelFormat FFormat;
  AVFilterGraph* FGraph = nullptr;
  AVFilterContext* FSource = nullptr;
  AVFilterContext* FSink = nullptr;
  int FWidth = 0, FHeight = 0;
  std::int64_t FPts = 0;
};
