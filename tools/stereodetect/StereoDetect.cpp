// Prints the stereo layout of a picture, or the view mode a video's frames at a quarter, half
// and three quarters of its length give.
#include <QCoreApplication>
#include <QImage>
#include <cstdio>
#include <optional>
#include "video/tools/StereoDetector.h"
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// The first picture at or after a fraction of the length.
std::optional<QImage> frameAt(AVFormatContext* format, int stream, AVCodecContext* codec, double fraction) {
  const AVStream* s = format->streams[stream];
  // An unknown length is AV_NOPTS_VALUE, a negative number, so it becomes 0 here and every
  // fraction then aims at the start.
  const std::int64_t duration = format->duration > 0 ? format->duration : 0;
  // The container counts its length in microseconds, the stream in its own time base. At a quarter
  // of a 60 s file, 15,000,000 becomes 1,350,000 for a 1/90000 time base.
  const std::int64_t at = av_rescale_q(std::int64_t(double(duration) * fraction), AV_TIME_BASE_Q, s->time_base);
  av_seek_frame(format, stream, at, AVSEEK_FLAG_BACKWARD);
  // The caller uses one codec for all three positions, so frames still buffered from the last one
  // must go before new packets are sent.
  avcodec_flush_buffers(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::optional<QImage> out;
  while (!out && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) {
      while (!out && avcodec_receive_frame(codec, frame) >= 0) {
        // The backward seek lands on a key frame at or before the target, so the earlier frames
        // are decoded and dropped. A frame without a timestamp is taken as it comes.
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE && frame->best_effort_timestamp < at) continue;
        QImage image(frame->width, frame->height, QImage::Format_RGB888);
        SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                         frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws) break;
        uint8_t* planes[1] = {image.bits()};
        // QImage pads its rows to four bytes, so the stride must come from the image: 101 pixels
        // take 303 bytes but 304 per row.
        const int strides[1] = {int(image.bytesPerLine())};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
        sws_freeContext(sws);
        out = image;
      }
    }
    av_packet_unref(packet);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  return out;
}

// Returns -1 when the file can't be opened or no video decoder can be set up; otherwise the mode
// follows from the votes of up to three frames.
int videoViewMode(const char* path, int method) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path, nullptr, nullptr) < 0) return -1;
  int mode = -1;
  const AVCodec* decoder = nullptr;
  const int stream = avformat_find_stream_info(format, nullptr) >= 0
                         ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)
                         : -1;
  AVCodecContext* codec = stream >= 0 && decoder ? avcodec_alloc_context3(decoder) : nullptr;
  if (codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
      avcodec_open2(codec, decoder, nullptr) >= 0) {
    int counts[3] = {0, 0, 0};
    for (int k = 1; k <= 3; ++k) {
      const std::optional<QImage> frame = frameAt(format, stream, codec, k / 4.0);
      if (!frame) break;
      const std::uint8_t r = DetectStereoLayout(*frame, method);
      // Answers above 2 cast no vote, which also keeps the index inside counts. Two equal answers
      // are already a majority of three, so the third frame is not decoded.
      if (r <= 2 && ++counts[r] >= 2) break;
    }
    mode = StereoViewModeOf(counts[0], counts[1], counts[2]);
  }
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return mode;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const char* path = nullptr;
  int method = 0;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    // A --method without a value falls through to the next test, which ignores it as an unknown
    // option. Of several paths the last one wins.
    if (a == QLatin1String("--method") && i + 1 < argc) method = QString::fromLocal8Bit(argv[++i]).toInt();
    else if (!a.startsWith(QLatin1String("--"))) path = argv[i];
  }
  if (!path) {
    std::fprintf(stderr, "usage: stereodetect IMAGE|VIDEO [--method N]\n");
    return 2;
  }
  // The picture reader goes first; a null image means it could not decode the file, which is then
  // tried as a video.
  const QImage image(QString::fromLocal8Bit(path));
  if (!image.isNull()) {
    std::printf("%d\n", int(DetectStereoLayout(image, method)));
    return 0;
  }
  const int mode = videoViewMode(path, method);
  if (mode < 0) {
    std::fprintf(stderr, "stereodetect: %s: neither a picture nor a video\n", path);
    return 1;
  }
  std::printf("%d\n", mode);
  return 0;
}
