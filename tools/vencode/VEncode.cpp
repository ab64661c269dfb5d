// vencode IN --encoder INDEX OUT [--quality Q]: decodes IN's video with FFmpeg into 4:2:0
// pictures, feeds each to the video encoder wrapper (the program's general codec library) and
// writes the packets it gives, then those it still held, one after the other to OUT. Prints one
// JSON object: {"encoder", "pictures", "packets", "first_key", "bytes"}; exit status 0 when every
// picture came back as a packet.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#include <QFile>
#include <QString>
#include <cstdio>
#include <vector>
#include "codecs/video/LibAVCodecEncoder.h"

namespace {

// Holds what FFmpeg allocates for the input. All pointers start as null and the three release
// calls accept null, so the destructor also cleans up after an open that stopped halfway. The
// scaler is not made here but by main, at the first decoded picture.
struct TSource {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  int stream = -1;
  ~TSource() {
    sws_freeContext(sws);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
  // Stops at the first step that fails and leaves what was already allocated to the destructor.
  bool open(const char* path) {
    if (avformat_open_input(&format, path, nullptr, nullptr) < 0 || avformat_find_stream_info(format, nullptr) < 0)
      return false;
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return false;
    codec = avcodec_alloc_context3(decoder);
    // The stream's parameters must be in the context before avcodec_open2, since the decoder reads
    // its size and setup data from there.
    return codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
           avcodec_open2(codec, decoder, nullptr) >= 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* in = nullptr;
  const char* out = nullptr;
  int index = -1, quality = 90;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    // An option counts only with a word after it, which ++i consumes. Other words fill IN first,
    // then OUT, so options may stand anywhere between them.
    if (a == QLatin1String("--encoder") && i + 1 < argc) index = QString::fromLocal8Bit(argv[++i]).toInt();
    else if (a == QLatin1String("--quality") && i + 1 < argc) quality = QString::fromLocal8Bit(argv[++i]).toInt();
    else if (!in) in = argv[i];
    else if (!out) out = argv[i];
  }
  if (!in || !out || index < 0) {
    std::fprintf(stderr, "usage: vencode IN --encoder INDEX OUT [--quality Q]\n");
    return 2;
  }
  TSource src;
  if (!src.open(in)) {
    std::fprintf(stderr, "vencode: cannot read the video of %s\n", in);
    return 1;
  }
  const int w = src.codec->width, h = src.codec->height;
  const AVRational rate = av_guess_frame_rate(src.format, src.format->streams[src.stream], nullptr);
  // Length of one picture in ten-millionths of a second: 25/1 gives 400000, the same as the
  // fallback for an unknown rate, and 30000/1001 gives 333666. The LL constant keeps the product
  // out of 32-bit arithmetic.
  const int duration = rate.num > 0 ? int(10000000LL * rate.den / rate.num) : 400000;
  TLibavcodecEncoder encoder;
  if (!encoder.Init(QStringLiteral("avi"), QStringLiteral("libcodec.dll"), index, w, h, w, h, quality, 0, duration, 0)) {
    std::fprintf(stderr, "vencode: encoder %d does not open\n", index);
    return 1;
  }
  QFile file(QString::fromLocal8Bit(out));
  if (!file.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "vencode: cannot write %s\n", out);
    return 1;
  }
  // One buffer serves every packet: 176x144 gives 101376 + 65536 = 166912 bytes. The cast makes
  // the product run in size_t.
  std::vector<std::uint8_t> packet(std::size_t(w) * h * 4 + 65536);
  AVFrame* frame = av_frame_alloc();
  AVFrame* yuv = av_frame_alloc();
  // Format and size must be set before av_frame_get_buffer, which computes the planes from them.
  yuv->format = AV_PIX_FMT_YUV420P;
  yuv->width = w;
  yuv->height = h;
  av_frame_get_buffer(yuv, 0);
  AVPacket* pkt = av_packet_alloc();
  long pictures = 0, packets = 0, bytes = 0;
  int firstKey = -1;
  // Encodes one picture, or asks for a held packet when the planes are null. A result of zero or
  // less means no packet and changes no counter. The first packet alone settles firstKey.
  const auto write = [&](const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int stride) {
    bool key = false;
    const int n = encoder.Encode(y, u, v, stride, packet.data(), int(packet.size()), key);
    if (n <= 0) return false;
    if (firstKey < 0) firstKey = key ? 1 : 0;
    file.write(reinterpret_cast<const char*>(packet.data()), n);
    ++packets;
    bytes += n;
    return true;
  };
  const auto picture = [&] {
    // The scaler is reused as long as the decoded size and format stay the same, and replaced when
    // they change in mid-stream. The output keeps the size the encoder was opened with.
    src.sws = sws_getCachedContext(src.sws, frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                                   AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    av_frame_make_writable(yuv);
    sws_scale(src.sws, frame->data, frame->linesize, 0, frame->height, yuv->data, yuv->linesize);
    // The wrapper takes one stride for the luma and half of it for the chroma planes.
    std::vector<std::uint8_t> planes(std::size_t(w) * h * 3 / 2 + std::size_t(w));
    // Alignment 1 removes the row padding, so the planes lie end to end. For 176x144, U starts at
    // 25344 and V at 25344 + 88 * 72 = 31680.
    av_image_copy_to_buffer(planes.data(), int(planes.size()), yuv->data, yuv->linesize, AV_PIX_FMT_YUV420P, w, h, 1);
    ++pictures;
    // The result is ignored on purpose of counting: an encoder may hold a picture back, and its
    // packet then comes out in the final loop.
    write(planes.data(), planes.data() + w * h, planes.data() + w * h + (w / 2) * (h / 2), w);
  };
  // One packet may give no picture or several, hence the inner loop. The packet is released on
  // every turn, also when it belongs to another stream.
  while (av_read_frame(src.format, pkt) >= 0) {
    if (pkt->stream_index == src.stream && avcodec_send_packet(src.codec, pkt) >= 0)
      while (avcodec_receive_frame(src.codec, frame) >= 0) picture();
    av_packet_unref(pkt);
  }
  // A null packet tells the decoder that the input has ended, and it then gives up the pictures it
  // was holding for reordering.
  avcodec_send_packet(src.codec, nullptr);
  while (avcodec_receive_frame(src.codec, frame) >= 0) picture();
  // Runs after the last picture has been submitted and stops at the first call that returns no
  // packet.
  while (write(nullptr, nullptr, nullptr, 0)) {
  }
  av_packet_free(&pkt);
  av_frame_free(&frame);
  av_frame_free(&yuv);
  // firstKey is still -1 when no packet came, which prints as false.
  std::printf("{\"encoder\": \"%s\", \"pictures\": %ld, \"packets\": %ld, \"first_key\": %s, \"bytes\": %ld}\n",
              encoder.FEncoder.value(index).toUtf8().constData(), pictures, packets, firstKey == 1 ? "true" : "false",
              bytes);
  return packets == pictures && pictures > 0 ? 0 : 1;
}
