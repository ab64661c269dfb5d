// The library's filter chain: "pp" post-processes 4:2:0 pictures when a quality is set, "vo"
// hands each picture to the host's video-output driver in a format the driver takes (YV12, else
// YUY2), converting what the decoder gave when it is neither.
extern "C" {
#include <libpostproc/postprocess.h>
#include <libswscale/swscale.h>
}
#include "outside/mplayer/MPlayerLibrary.h"

namespace {

// Both formats have the same plane layout and differ in sample range, so either can go to a YV12
// driver unconverted.
bool is420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

bool driverTakes(const Tvo_functions* vo, std::uint32_t fourcc) {
  return vo->control && vo->control(VOCTRL_QUERY_FORMAT, &fourcc) != 0;
}

// Puts the new filter in front of next and returns the new head, so a chain is built from its
// drawing end forwards. An unknown or null name returns next, leaving the chain usable as it was.
Tvf_instance* openFilter(Tvf_instance* next, const char* name, char** args) {
  if (!name) return next;
  const std::string n(name);
  if (n != "vo" && n != "pp") {
    MpLog("Couldn't open video filter '" + n + "'.");
    return next;
  }
  auto* f = new Tvf_instance;
  f->Name = n;
  f->Next = next;
  // The "vo" filter's argument is an address, not text; it finds its driver on the header.
  if (n == "pp" && args)
    for (char** a = args; *a; ++a)
      if (std::string(*a) != "_oldargs_") f->Args.emplace_back(*a);
  return f;
}

// Adds nothing: the chain comes back as it was given.
Tvf_instance* appendFilters(Tvf_instance* last) { return last; }

// The driver configured for the picture's size and the format it takes; false when it takes none.
bool configureOutput(Tvf_instance* f, Tsh_video* sh, const AVFrame* frame) {
  const Tvo_functions* vo = sh->video_out;
  if (!vo) return false;
  // Format is nonzero only after a driver has accepted one, so the driver is configured again only
  // when the picture size changes. A new pixel format alone is dealt with by conversion in
  // drawPicture.
  if (f->Format && f->Width == frame->width && f->Height == frame->height) return true;
  std::uint32_t want = 0;
  // Packed YUYV pictures try YUY2 first, which saves a conversion; everything else prefers YV12.
  if (frame->format == AV_PIX_FMT_YUYV422 && driverTakes(vo, IMGFMT_YUY2)) want = IMGFMT_YUY2;
  else if (driverTakes(vo, IMGFMT_YV12)) want = IMGFMT_YV12;
  else if (driverTakes(vo, IMGFMT_YUY2)) want = IMGFMT_YUY2;
  if (!want) {
    MpLog("The video output takes neither YV12 nor YUY2.");
    return false;
  }
  f->Format = want;
  f->Width = frame->width;
  f->Height = frame->height;
  // The display width follows the aspect, rounded: 16:9 at height 576 gives 1024. Without an
  // aspect it is the picture's own width.
  const std::uint32_t dw = sh->aspect > 0 ? std::uint32_t(sh->aspect * float(frame->height) + 0.5f) : std::uint32_t(frame->width);
  char title[] = "zuv";
  if (vo->config) vo->config(std::uint32_t(frame->width), std::uint32_t(frame->height), dw, std::uint32_t(frame->height), 0, title, want);
  return true;
}

void drawPicture(Tvf_instance* f, Tsh_video* sh, const AVFrame* frame) {
  if (!configureOutput(f, sh, frame)) return;
  Tmp_image img;
  img.width = frame->width;
  img.height = frame->height;
  img.imgfmt = f->Format;
  // A matching layout is lent to the driver by pointer, with the decoder's strides and without a
  // copy.
  const bool direct = (f->Format == IMGFMT_YV12 && is420(frame->format)) || (f->Format == IMGFMT_YUY2 && frame->format == AV_PIX_FMT_YUYV422);
  if (direct) {
    for (int i = 0; i < 3; ++i) {
      img.planes[i] = frame->data[i];
      img.stride[i] = frame->linesize[i];
    }
  } else {
    const AVPixelFormat to = f->Format == IMGFMT_YV12 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUYV422;
    // The context is reused while sizes and formats stay the same. Otherwise the old one is freed
    // inside the call, so the result must replace f->Scale.
    f->Scale = sws_getCachedContext(f->Scale, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                    frame->height, to, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!f->Scale) return;
    const int w = frame->width, h = frame->height;
    // Chroma sizes round up for odd dimensions. A 5x3 picture in YV12 takes 15 bytes of luma and
    // two planes of 3x2, 27 in all, with the planes at 0, 15 and 21; in YUY2 it takes 30.
    f->Converted.resize(f->Format == IMGFMT_YV12 ? std::size_t(w) * h + 2 * std::size_t((w + 1) / 2) * ((h + 1) / 2)
                                           : std::size_t(w) * h * 2);
    std::uint8_t* base = f->Converted.data();
    if (f->Format == IMGFMT_YV12) {
      img.planes[0] = base;
      img.planes[1] = base + std::size_t(w) * h;
      img.planes[2] = img.planes[1] + std::size_t((w + 1) / 2) * ((h + 1) / 2);
      img.stride[0] = w;
      img.stride[1] = img.stride[2] = (w + 1) / 2;
    } else {
      img.planes[0] = base;
      img.stride[0] = w * 2;
    }
    sws_scale(f->Scale, frame->data, frame->linesize, 0, h, img.planes, img.stride);
  }
  if (sh->video_out->control) sh->video_out->control(VOCTRL_DRAW_IMAGE, &img);
}

// The picture post-processed into the filter's own frame; nil when it passes unchanged.
const AVFrame* postProcess(Tvf_instance* f, const AVFrame* frame) {
  // A null result tells MpFilterPicture to pass the original picture on.
  const int level = MpPostProcessLevel();
  if (level <= 0 || !is420(frame->format)) return nullptr;
  // The context is tied to one picture size, and so is the output frame, which is dropped here to
  // be allocated again below.
  if (!f->Context || f->ContextWidth != frame->width || f->ContextHeight != frame->height) {
    if (f->Context) pp_free_context(f->Context);
    f->Context = pp_get_context(frame->width, frame->height, PP_FORMAT_420 | PP_CPU_CAPS_AUTO);
    f->ContextWidth = frame->width;
    f->ContextHeight = frame->height;
    av_frame_free(&f->Processed);
  }
  if (!f->Mode) {
    std::string names;
    // The arguments become one comma-separated list: "hb" and "vb" give "hb,vb". With none,
    // libpostproc's default set "de" is used.
    for (const std::string& a : f->Args) names += (names.empty() ? "" : ",") + a;
    f->Mode = pp_get_mode_by_name_and_quality(names.empty() ? "de" : names.c_str(), std::min(level, PP_QUALITY_MAX));
  }
  if (!f->Context || !f->Mode) return nullptr;
  if (!f->Processed) {
    f->Processed = av_frame_alloc();
    f->Processed->format = frame->format;
    f->Processed->width = frame->width;
    f->Processed->height = frame->height;
    if (av_frame_get_buffer(f->Processed, 32) < 0) {
      // Freeing also clears the pointer, so the next picture tries the allocation again.
      av_frame_free(&f->Processed);
      return nullptr;
    }
  }
  const std::uint8_t* src[3] = {frame->data[0], frame->data[1], frame->data[2]};
  pp_postprocess(src, frame->linesize, f->Processed->data, f->Processed->linesize, frame->width, frame->height, nullptr, 0,
                 static_cast<pp_mode*>(f->Mode), static_cast<pp_context*>(f->Context), frame->pict_type);
  // The filter keeps this frame and overwrites it with the next picture, so the caller must not
  // free it or hold on to it.
  return f->Processed;
}

}  // namespace

// Walks the chain by recursion. "pp" passes a picture on, while a filter of another name draws it
// and ends the walk; a chain that runs out first draws nothing.
void MpFilterPicture(Tvf_instance* filter, Tsh_video* sh, const AVFrame* frame) {
  if (!filter || !sh || !frame) return;
  if (filter->Name == "pp") {
    const AVFrame* processed = postProcess(filter, frame);
    MpFilterPicture(filter->Next, sh, processed ? processed : frame);
  } else {
    drawPicture(filter, sh, frame);
  }
}

void MpFreeFilters(Tvf_instance* chain) {
  while (Tvf_instance* f = chain) {
    // The link is read before the filter holding it is deleted.
    chain = f->Next;
    sws_freeContext(f->Scale);
    if (f->Context) pp_free_context(f->Context);
    if (f->Mode) pp_free_mode(f->Mode);
    av_frame_free(&f->Processed);
    delete f;
  }
}

void AddMpFilterExports(VirtualModuleExports& exports) {
  exports["exp_vf_open_filter"] = ExportAddress(&openFilter);
  exports["exp_append_filters"] = ExportAddress(&appendFilters);
}
