/*
 * Decodes an audio file, a network stream or a caller-supplied source into interleaved 16-bit
 * samples through FFmpeg. Each way of opening ends in openInput, which sets up demuxer, decoder
 * and converter; GetData then serves bytes from FPending and calls decodeMore when that runs dry.
 * Seeking throws away what is buffered and leaves a target sample, which the next decoded frame
 * uses to cut its start exactly. Titles sent inside a network stream are picked up between
 * packets, so the metadata callback runs inside the reading call.
 */
#include "outside/bass/BassChannel.h"
#include <algorithm>
#include <cstring>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {
constexpr int kIoBuffer = 65536;

// opaque is the pair made by newIo. A read of 0 bytes means the end, which libavformat expects as
// AVERROR_EOF and not as 0.
int readProc(void* opaque, std::uint8_t* buffer, int size) {
  auto* c = static_cast<std::pair<bass::BASS_FILEPROCS*, void*>*>(opaque);
  if (!c->first->read) return AVERROR_EOF;
  const bass::DWORD got = c->first->read(buffer, bass::DWORD(size), c->second);
  return got == 0 ? AVERROR_EOF : int(got);
}

std::int64_t seekProc(void* opaque, std::int64_t offset, int whence) {
  auto* c = static_cast<std::pair<bass::BASS_FILEPROCS*, void*>*>(opaque);
  const std::int64_t size = c->first->length ? std::int64_t(c->first->length(c->second)) : -1;
  // A size query, not a move: it has to return before the source is touched.
  if (whence & AVSEEK_SIZE) return size;
  // The mask drops extra flag bits from whence. With 1000 bytes, -128 from the end becomes offset
  // 872.
  if ((whence & 3) == SEEK_END) offset += size;
  if ((whence & 3) == SEEK_CUR) return -1;  // libavformat asks from the start or the end
  if (!c->first->seek || !c->first->seek(bass::QWORD(offset), c->second)) return -1;
  return offset;
}

// "KEY=value" strings of a metadata dictionary, as the library lists Ogg comments.
void appendComments(std::string& out, const AVDictionary* d) {
  const AVDictionaryEntry* e = nullptr;
  // The empty key with this flag matches every entry, and passing the previous one back in steps
  // through the dictionary.
  while ((e = av_dict_get(d, "", e, AV_DICT_IGNORE_SUFFIX))) {
    out += e->key;
    out += '=';
    out += e->value;
    out += '\0';
  }
}
}  // namespace

AVIOContext* TBassChannel::newIo() {
  // The pair points at FProcs inside this object, so the object must stay in place while the
  // context lives. FUser is copied now and must therefore be set beforehand.
  auto* opaque = new std::pair<bass::BASS_FILEPROCS*, void*>(&FProcs, FUser);
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBuffer));
  AVIOContext* io = buffer ? avio_alloc_context(buffer, kIoBuffer, 0, opaque, &readProc, nullptr, &seekProc) : nullptr;
  if (!io) {
    av_free(buffer);
    delete opaque;
  }
  return io;
}

void TBassChannel::freeIo(AVIOContext*& io) {
  if (!io) return;
  // The pair was allocated by newIo and libavformat knows nothing of it, so it has to be deleted
  // before the context that holds its pointer goes.
  delete static_cast<std::pair<bass::BASS_FILEPROCS*, void*>*>(io->opaque);
  // Freed through the context, as libavformat may have replaced the buffer that newIo allocated.
  av_freep(&io->buffer);
  avio_context_free(&io);
}

TBassChannel::~TBassChannel() {
  av_frame_free(&FFrame);
  av_packet_free(&FPacket);
  swr_free(&FResampler);
  avcodec_free_context(&FCodec);
  // The demuxer goes before FIo because it still refers to it; closing it does not free a context
  // that was supplied from outside.
  if (FFormat) avformat_close_input(&FFormat);
  freeIo(FIo);
}

// On failure the parts already built stay in the members for the destructor to free. A channel
// whose opening failed is therefore only fit to be destroyed.
bool TBassChannel::openInput(const char* url, AVIOContext* io, bool network) {
  FFormat = avformat_alloc_context();
  if (!FFormat) return false;
  // Setting pb beforehand makes libavformat read through the given context and leave its ownership
  // with the caller.
  if (io) FFormat->pb = io;
  AVDictionary* options = nullptr;
  // The whitelist also governs addresses that the opened data itself refers to, such as playlist
  // entries: network input cannot lead to local files, nor a local file to the network.
  if (network) {
    av_dict_set(&options, "icy", "1", 0);
    av_dict_set(&options, "protocol_whitelist", "http,https,tcp,tls,ftp", 0);
    av_dict_set(&options, "max_redirects", "4", 0);
  } else if (!io) {
    av_dict_set(&options, "protocol_whitelist", "file", 0);
  }
  // On failure this frees FFormat and sets it to null.
  const int opened = avformat_open_input(&FFormat, url, nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return false;
  if (avformat_find_stream_info(FFormat, nullptr) < 0) return false;
  const AVCodec* decoder = nullptr;
  FStream = av_find_best_stream(FFormat, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (FStream < 0 || !decoder) return false;
  AVStream* s = FFormat->streams[FStream];
  FCodec = avcodec_alloc_context3(decoder);
  if (!FCodec || avcodec_parameters_to_context(FCodec, s->codecpar) < 0) return false;
  FCodec->pkt_timebase = s->time_base;
  if (avcodec_open2(FCodec, decoder, nullptr) < 0) return false;
  FChannels = FCodec->ch_layout.nb_channels;
  FRate = FCodec->sample_rate;
  if (FChannels <= 0 || FRate <= 0) return false;
  AVChannelLayout layout;
  av_channel_layout_default(&layout, FChannels);
  if (FCodec->ch_layout.order == AV_CHANNEL_ORDER_NATIVE) av_channel_layout_copy(&layout, &FCodec->ch_layout);
  // Rate and channel count stay as they are; only the sample format changes. The 2 bytes per
  // sample used in SetPosition and decodeMore rest on this.
  if (swr_alloc_set_opts2(&FResampler, &layout, AV_SAMPLE_FMT_S16, FRate, &FCodec->ch_layout, FCodec->sample_fmt,
                          FRate, 0, nullptr) < 0 ||
      swr_init(FResampler) < 0)
    return false;
  av_channel_layout_uninit(&layout);
  FPacket = av_packet_alloc();
  FFrame = av_frame_alloc();
  appendComments(FOggTags, FFormat->metadata);
  appendComments(FOggTags, s->metadata);
  // Each comment ends in a zero byte, and one more marks the end of the list.
  if (!FOggTags.empty()) FOggTags += '\0';
  // The stream's own length is preferred to the container's, which counts in microseconds: 2500000
  // at 44100 Hz gives 110250 samples per channel.
  if (s->duration > 0 && s->duration != AV_NOPTS_VALUE)
    FTotalSamples = av_rescale_q(s->duration, s->time_base, AVRational{1, FRate});
  else if (FFormat->duration > 0)
    FTotalSamples = av_rescale(FFormat->duration, FRate, AV_TIME_BASE);
  return true;
}

bool TBassChannel::OpenFile(const std::string& path, bool prescan) {
  // The prefix keeps a path containing a colon from being taken for a protocol name.
  const std::string url = "file:" + path;
  const std::int64_t scanned = prescan ? countSamples(url.c_str(), nullptr) : 0;
  if (!openInput(url.c_str(), nullptr, false)) return false;
  // The scan gives 0 when it was not asked for or failed, so the larger value keeps the header's
  // length in that case.
  FTotalSamples = std::max(FTotalSamples, scanned);
  return true;
}

bool TBassChannel::OpenUrl(const std::string& url, bass::DOWNLOADPROC status, void* user) {
  const bool ok = openInput(url.c_str(), nullptr, true);
  if (ok && FFormat->pb) {
    std::uint8_t* headers = nullptr;
    // The option belongs to the protocol layer beneath pb, hence the search through child objects.
    if (av_opt_get(FFormat->pb, "icy_metadata_headers", AV_OPT_SEARCH_CHILDREN, &headers) >= 0 && headers) {
      // "name: value\n" lines become one string each.
      for (const char* p = reinterpret_cast<const char*>(headers); *p;) {
        const char* end = std::strchr(p, '\n');
        const std::size_t n = end ? std::size_t(end - p) : std::strlen(p);
        std::string line(p, n);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) FHttpTags += line + '\0';
        // Steps over the line and its newline; the last line may have none, and stepping further
        // would pass the terminator.
        p += n + (end ? 1 : 0);
      }
      av_free(headers);
    }
    // Closes the list with an extra zero byte. It also makes the string non-empty, so Tags returns
    // an empty list and not null when no headers came.
    FHttpTags += '\0';
    pollMetadata();
  }
  if (status) {
    const char* text = ok ? "HTTP/1.0 200 OK" : "";
    // Length 0 marks the buffer as status text and not stream data. The callback runs after a
    // failed opening as well.
    status(text, 0, user);
  }
  return ok;
}

bool TBassChannel::OpenProcs(const bass::BASS_FILEPROCS& procs, void* user, bool prescan) {
  // Both members must be set before newIo, which hands them to the read and seek callbacks.
  FProcs = procs;
  FUser = user;
  std::int64_t scanned = 0;
  // Scanning reads the source to its end, so it is only done when the source can be rewound.
  if (prescan && FProcs.seek) {
    AVIOContext* io = newIo();
    if (io) {
      scanned = countSamples("", io);
      freeIo(io);
    }
    // Rewinds whether or not the scan worked; the new context below starts with an empty buffer
    // and assumes position 0.
    FProcs.seek(0, FUser);
  }
  FIo = newIo();
  if (!FIo || !openInput("", FIo, false)) return false;
  FTotalSamples = std::max(FTotalSamples, scanned);
  return true;
}

// The pre-scan: the packets' durations over the whole stream, in a context of its own so that
// the decoding one starts untouched.
std::int64_t TBassChannel::countSamples(const char* url, AVIOContext* io) {
  AVFormatContext* scan = avformat_alloc_context();
  if (!scan) return 0;
  if (io) scan->pb = io;
  AVDictionary* options = nullptr;
  if (!io) av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&scan, url, nullptr, &options);
  av_dict_free(&options);
  // The failed open has already freed the scan context. A result of 0 stands for an unknown
  // length.
  if (opened < 0) return 0;
  std::int64_t samples = 0;
  if (avformat_find_stream_info(scan, nullptr) >= 0) {
    const int stream = av_find_best_stream(scan, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream >= 0 && scan->streams[stream]->codecpar->sample_rate > 0) {
      AVStream* s = scan->streams[stream];
      AVPacket* packet = av_packet_alloc();
      std::int64_t duration = 0;
      // One packet without a duration makes the sum too short, so the result is then dropped and
      // stays 0.
      bool known = true;
      while (packet && av_read_frame(scan, packet) >= 0) {
        if (packet->stream_index == stream) {
          if (packet->duration > 0) duration += packet->duration;
          else known = false;
        }
        av_packet_unref(packet);
      }
      av_packet_free(&packet);
      if (known) samples = av_rescale_q(duration, s->time_base, AVRational{1, s->codecpar->sample_rate});
    }
  }
  // Leaves a supplied io alone; OpenProcs frees that itself.
  avformat_close_input(&scan);
  return samples;
}

bool TBassChannel::SetPosition(std::uint64_t byte) {
  // Bytes to samples per channel: byte 176400 in stereo is sample 44100, which at 44100 Hz is one
  // second. A position inside a sample frame is rounded down.
  const std::int64_t sample = std::int64_t(byte / (std::uint64_t(FChannels) * 2));
  AVStream* s = FFormat->streams[FStream];
  const std::int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
  const std::int64_t ts = start + av_rescale_q(sample, AVRational{1, FRate}, s->time_base);
  // Seeks to a point at or before the target, so the surplus can be cut later; the second try also
  // accepts a frame that is not a key frame. If both fail, decoder and buffer are left as they
  // were.
  if (av_seek_frame(FFormat, FStream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(FFormat, FStream, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return false;
  // Without this a decoder that had already reached the end would refuse new packets.
  avcodec_flush_buffers(FCodec);
  // Closing and reopening drops samples from before the seek that the converter may still hold.
  swr_close(FResampler);
  swr_init(FResampler);
  FPending.clear();
  FPendingAt = 0;
  // Cleared so that reading can go on after the end had been reached.
  FEnded = FDrained = false;
  FSeekTarget = sample;  // the first frame's time tells how much to drop
  return true;
}

void TBassChannel::pollMetadata() {
  if (!FFormat || !FFormat->pb) return;
  std::uint8_t* meta = nullptr;
  if (av_opt_get(FFormat->pb, "icy_metadata_packet", AV_OPT_SEARCH_CHILDREN, &meta) < 0 || !meta) return;
  const std::string text(reinterpret_cast<const char*>(meta));
  av_free(meta);
  // The same text is seen again after many packets, so only a change counts as news.
  if (text.empty() || text == FMeta) return;
  // Stored before the callback runs, because the callback fetches the new text through Tags.
  FMeta = text;
  if (FMetaProc) FMetaProc(FHandle, FHandle, 0, FMetaUser);
}

// Decodes until FPending has unread bytes and returns true, or false once the decoder is empty. It
// appends, so a caller must have reset FPendingAt if it cleared the buffer.
bool TBassChannel::decodeMore() {
  for (;;) {
    const int got = avcodec_receive_frame(FCodec, FFrame);
    if (got == 0) {
      AVStream* s = FFormat->streams[FStream];
      if (FSeekTarget >= 0) {
        const std::int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
        const std::int64_t pts = FFrame->best_effort_timestamp;
        // With a target of 44100 and a frame starting at 43000, 1100 samples are to be dropped. A
        // frame without a time is taken to start at the target, so nothing is dropped.
        const std::int64_t at = pts == AV_NOPTS_VALUE ? FSeekTarget : av_rescale_q(pts - start, s->time_base, AVRational{1, FRate});
        FSkipSamples = std::max<std::int64_t>(0, FSeekTarget - at);
        FSeekTarget = -1;
      }
      // Converted straight behind what is pending; samples before a seek target are cut off.
      const int out = swr_get_out_samples(FResampler, FFrame->nb_samples);
      const std::size_t frameBytes = std::size_t(FChannels) * 2;
      const std::size_t at = FPending.size();
      FPending.resize(at + std::size_t(std::max(out, 0)) * frameBytes);
      // Taken after the resize, which may move the vector's memory.
      std::uint8_t* dst = FPending.data() + at;
      const int n = swr_convert(FResampler, &dst, out, const_cast<const std::uint8_t**>(FFrame->extended_data), FFrame->nb_samples);
      av_frame_unref(FFrame);
      std::int64_t first = 0;
      if (n > 0 && FSkipSamples > 0) {
        // A skip may span frames: with 1100 to drop and 1024 in this frame, the whole frame goes
        // and 76 are left for the next.
        first = std::min<std::int64_t>(FSkipSamples, n);
        FSkipSamples -= first;
      }
      const std::size_t kept = n > 0 ? std::size_t(n - first) * frameBytes : 0;
      if (first > 0) std::memmove(dst, dst + std::size_t(first) * frameBytes, kept);
      // Cuts the buffer back from the upper bound it was sized for to the bytes really kept.
      FPending.resize(at + kept);
      if (FPending.size() > FPendingAt) return true;
      // The frame was dropped whole or gave no samples, so another one is needed.
      continue;
    }
    if (got == AVERROR_EOF) {
      FDrained = true;
      return false;
    }
    if (FEnded) {
      avcodec_send_packet(FCodec, nullptr);
      continue;
    }
    const int read = av_read_frame(FFormat, FPacket);
    // A read error is treated like the end of the stream. The null packet makes the decoder give
    // out the frames it still holds back.
    if (read < 0) {
      FEnded = true;
      avcodec_send_packet(FCodec, nullptr);
      continue;
    }
    if (FPacket->stream_index == FStream) avcodec_send_packet(FCodec, FPacket);
    // Done for packets of other streams too, as av_read_frame hands over a reference each time.
    av_packet_unref(FPacket);
    pollMetadata();
  }
}

// Fills the whole buffer unless the stream ends first. The last call may return fewer bytes, and
// the one after it -1; a length of 0 returns 0.
std::int64_t TBassChannel::GetData(void* buffer, std::uint32_t length) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    if (FPendingAt >= FPending.size()) {
      // Emptied only once everything in it was read, so decodeMore starts again at the front and
      // the buffer does not keep growing.
      FPending.clear();
      FPendingAt = 0;
      if (FDrained || !decodeMore()) break;
    }
    const std::size_t take = std::min<std::size_t>(length - done, FPending.size() - FPendingAt);
    std::memcpy(out + done, FPending.data() + FPendingAt, take);
    FPendingAt += take;
    done += take;
  }
  return done == 0 && length > 0 ? -1 : std::int64_t(done);
}

// The pointers lead into the channel's own strings. The one for the stream title is valid only
// until pollMetadata stores a new text.
const char* TBassChannel::Tags(bass::DWORD type) {
  switch (type) {
    case bass::BASS_TAG_OGG: return FOggTags.empty() ? nullptr : FOggTags.c_str();
    case bass::BASS_TAG_HTTP: return FHttpTags.empty() ? nullptr : FHttpTags.c_str();
    case bass::BASS_TAG_META: return FMeta.empty() ? nullptr : FMeta.c_str();
    default: return nullptr;
  }
}

// Does not report a title that is already known; the callback fires at the next change, while Tags
// gives the current text.
void TBassChannel::SetMetaSync(bass::SYNCPROC proc, void* user, bass::DWORD handle) {
  FMetaProc = proc;
  FMetaUser = user;
  FHandle = handle;
}
