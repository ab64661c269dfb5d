#include "tests/integration/MediaFixtures.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include "outside/subutils/tests/SupWriter.h"
#include "tests/integration/Mp4Boxes.h"
#include "tests/integration/PgsSubtitleStream.h"
#include "tests/support/TestChildProcess.h"
#include <cstdio>
#include <map>
#include <mutex>

namespace {
// Two seconds of a test picture (96x64, 25 frames a second, a key frame every 12) and a tone.
QStringList picture(const char* seconds = "2") {
  return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("testsrc=size=96x64:rate=25:duration=%1").arg(QLatin1String(seconds))};
}
QStringList tone(const char* seconds = "2") {
  return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(QLatin1String(seconds))};
}
QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }
QStringList stereo44Two() { return words("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2"); }

const QStringList kH264 = words("-c:v libx264 -g 12 -bf 2 -pix_fmt yuv420p -preset veryfast");
const QStringList kAac = words("-c:a aac -b:a 64k");

QStringList step(std::initializer_list<QStringList> parts) {
  QStringList out = words("-y -v error -nostdin");
  for (const QStringList& p : parts) out += p;
  return out;
}

std::vector<TFixtureRecipe> makeRecipes() {
  const QStringList out{QStringLiteral("{out}")};
  std::vector<TFixtureRecipe> r;
  auto add = [&r](const char* name, QStringList args, QStringList needs = {}) {
    r.push_back({QLatin1String(name), {std::move(args)}, std::move(needs)});
  };
  add("h264-aac.mp4", step({picture(), tone(), kH264, kAac, out}));
  // Key frames exactly every second (no scene cuts), for seeking onto them.
  add("gop25.mp4", step({picture("6"), tone("6"), words("-c:v libx264 -g 25 -keyint_min 25 -sc_threshold 0 -bf 0 -pix_fmt yuv420p"),
                         kAac, out}));
  // Played by the program as a user starts it: pictures of a common size, stereo sound.
  const QStringList qvga = words("-f lavfi -i testsrc2=size=320x240:rate=25:duration=2");
  const QStringList stereo = words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -ac 2");
  add("play-a.mp4", step({qvga, stereo, words("-c:v libx264 -g 25 -pix_fmt yuv420p -preset veryfast -c:a aac -b:a 128k"), out}));
  add("play-b.mov", step({qvga, stereo, words("-c:v mpeg4 -q:v 2 -g 12 -c:a aac -b:a 128k"), out}));
  add("play-c.mp4", step({qvga, stereo, words("-c:v libx264 -bf 2 -pix_fmt yuv420p -preset veryfast -c:a aac -b:a 128k"), out}));
  // A long and cheap file for clip ranges: 100 s at 5 frames a second.
  add("long.mp4", step({words("-f lavfi -i testsrc=size=64x48:rate=5:duration=100"), tone("100"),
                        words("-c:v libx264 -g 5 -pix_fmt yuv420p -preset veryfast"), kAac, out}));
  // Thirty seconds with a key frame every second, for the position and repeat windows.
  add("gop25-30s.mp4", step({picture("30"), tone("30"), words("-c:v libx264 -g 25 -keyint_min 25 -sc_threshold 0 -bf 0 -pix_fmt yuv420p"),
                             kAac, out}));
  // Thirty seconds of one still white picture, for screenshots of what lies over the video.
  add("still-30s.mp4", step({words("-f lavfi -i color=c=white:s=320x240:r=25:d=30"), tone("30"),
                             words("-c:v libx264 -g 50 -pix_fmt yuv420p -preset veryfast"), kAac, out}));
  add("tone.wav", step({tone(), out}));
  // Plain audio files for their own splitters: ADTS AAC, MP3 at a constant and a variable rate
  // (with its Info frame), MP3 behind an ID3v2 tag with a cover picture and before an ID3v1 tag,
  // MPEG-1 layer 2 and MPEG-2 and 2.5 layer 3 rates.
  const QStringList stereo44 = words("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2");
  add("adts.aac", step({stereo44, words("-c:a aac -b:a 96k"), out}));
  add("cbr.mp3", step({stereo44, words("-c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0"), out}));
  add("vbr.mp3", step({stereo44, words("-c:a libmp3lame -q:a 4"), out}));
  add("cover.png", step({words("-f lavfi -i color=c=red:s=64x64:d=1 -frames:v 1"), out}));
  add("tagged.mp3", step({stereo44, words("-i {dir}/cover.png -map 0 -map 1 -c:a libmp3lame -b:a 96k -c:v copy"),
                          words("-id3v2_version 3 -write_id3v1 1 -write_xing 0 -metadata title=Tone -metadata artist=Test"), out}),
      {QStringLiteral("cover.png")});
  add("layer2.mp2", step({words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:a mp2 -b:a 192k"), out}));
  add("mpeg2.mp3", step({words("-f lavfi -i sine=frequency=440:sample_rate=22050:duration=2 -c:a libmp3lame -b:a 64k"),
                         words("-write_xing 0"), out}));
  add("mpeg25.mp3", step({words("-f lavfi -i sine=frequency=440:sample_rate=11025:duration=2 -c:a libmp3lame -b:a 32k"),
                          words("-write_xing 0"), out}));
  add("tone.flac", step({stereo44, words("-c:a flac"), out}));
  for (const auto& [name, codec] : {std::pair{"alaw.wav", "pcm_alaw"}, std::pair{"mulaw.wav", "pcm_mulaw"},
                                    std::pair{"ima-adpcm.wav", "adpcm_ima_wav"}, std::pair{"ms-adpcm.wav", "adpcm_ms"},
                                    std::pair{"mp3.wav", "libmp3lame"}})
    add(name, step({tone(), {QStringLiteral("-c:a"), QLatin1String(codec)}, out}));
  // The data chunk's size as a recorder writes it before it knows the length.
  for (const std::uint32_t size : {0u, 0xFFFFFFFFu})
    r.push_back({QStringLiteral("data-size-%1.wav").arg(size, 0, 16), {step({tone(), out})}, {}, [size](QByteArray& b) {
                   const qsizetype at = b.indexOf("data");
                   if (at < 0) return false;
                   for (int k = 0; k < 4; ++k) b[at + 4 + k] = char(size >> (8 * k));
                   return true;
                 }});
  add("short.mp4", step({picture("0.4"), tone("0.4"), kH264, kAac, out}));
  add("mpeg4-mp3.mov", step({picture(), tone(), words("-c:v mpeg4 -g 12 -c:a libmp3lame -b:a 64k"), out}));
  // Cut by stream copy: the edit starts between key frames, so the frames from the key frame
  // before it are in the file and play before time 0. At 0.6 s that key frame is 0.12 s before
  // the start and the next one 0.36 s after it; at 0.8 s they are 0.32 s before and 0.16 s after.
  add("edit-source.mp4", step({picture("3"), tone("3"), kH264, kAac, out}));
  for (const char* cut : {"0.6", "0.8"})
    r.push_back({QStringLiteral("edit-cut-%1.mp4").arg(QLatin1String(cut)),
                 {step({words("-ss"), {QLatin1String(cut)}, words("-i {dir}/edit-source.mp4 -c copy"), out})},
                 {QStringLiteral("edit-source.mp4")}});
  // The video starts 0.2 s late: an empty edit in front of it.
  add("delayed-video.mp4", step({picture(), tone(), words("-vf setpts=PTS+0.2/TB"), kH264, kAac, out}));
  // Cases of damaged and unusual files: the video starts 1 s after its sound; the edit lists are
  // 64-bit (version 1); the sizes of the 11th picture reach 1, 16 and 256 MiB past the file's end.
  add("late-video.mp4", step({words("-itsoffset 1 -i {dir}/h264-aac.mp4 -i {dir}/h264-aac.mp4 -map 0:v -map 1:a -c copy"), out}),
      {QStringLiteral("h264-aac.mp4")});
  add("elst-v1.mp4", step({words("-i {dir}/h264-aac.mp4 -c copy -movie_timescale 2147483647"), out}),
      {QStringLiteral("h264-aac.mp4")});
  for (const int mib : {1, 16, 256}) {
    r.push_back({QStringLiteral("damaged-%1m.mp4").arg(mib), {step({words("-i {dir}/h264-aac.mp4 -c copy"), out})},
                 {QStringLiteral("h264-aac.mp4")},
                 [mib](QByteArray& b) { return GrowMp4SampleSize(b, 0, 10, std::uint32_t(mib) << 20); }});
  }
  // Two sound tracks: the first is enabled, the second (a named commentary) holds more frames.
  add("two-audio.mp4",
      step({picture(), tone(), words("-f lavfi -i sine=frequency=880:sample_rate=44100:duration=4 -map 0 -map 1 -map 2"),
            kH264, kAac,
            words("-metadata:s:a:0 language=eng -metadata:s:a:1 language=fre -metadata:s:a:1 handler_name=Commentary"),
            out}));
  add("fragmented.mp4", step({picture(), tone(), kH264, kAac, words("-movflags frag_keyframe+empty_moov"), out}));
  // Fragments after a movie atom that holds the first ones; offsets from each fragment's start;
  // CMAF as streaming servers and browsers write it.
  add("frag-moov.mp4", step({picture(), tone(), kH264, kAac, words("-movflags frag_keyframe"), out}));
  add("frag-moof-base.mp4",
      step({picture(), tone(), kH264, kAac, words("-movflags frag_keyframe+empty_moov+default_base_moof"), out}));
  add("frag-cmaf.mp4", step({picture(), tone(), kH264, kAac, words("-movflags cmaf -f mp4"), out}));
  add("subtitles.mp4", step({picture(), tone(), words("-i {dir}/cues.srt -map 0 -map 1 -map 2"), kH264, kAac,
                             words("-c:s mov_text"), out}));
  // Decoded picture by picture against ffmpeg: odd sizes, B-frames, other codecs.
  const QStringList odd = words("-f lavfi -i testsrc2=size=330x186:rate=25:duration=1");
  add("h264-bf3.mp4", step({odd, words("-c:v libx264 -bf 3 -pix_fmt yuv420p -preset veryfast"), out}));
  add("mpeg4-bf2.mp4", step({odd, words("-c:v mpeg4 -bf 2"), out}));
  add("mjpeg.mov", step({odd, words("-c:v mjpeg"), out}));
  add("h264-faststart.mp4", step({odd, words("-c:v libx264 -bf 3 -pix_fmt yuv420p -preset veryfast"),
                                  words("-movflags +faststart"), out}));
  add("mpeg2-bf2.mp4", step({odd, words("-c:v mpeg2video -bf 2"), out}));
  // The same pictures in containers that stamp them in decode order (AVI, ASF), with composition
  // offsets (FLV) and with presentation times (Matroska, transport stream).
  const QStringList x264bf3 = words("-c:v libx264 -bf 3 -pix_fmt yuv420p -preset veryfast");
  add("h264-bf3.avi", step({odd, x264bf3, out}));
  add("mpeg4-bf2.avi", step({odd, words("-c:v mpeg4 -bf 2"), out}));
  add("xvid-bf2.avi", step({odd, words("-c:v libxvid -bf 2"), out}));
  add("h264-bf3.flv", step({odd, x264bf3, out}));
  add("h264-bf3.asf", step({odd, x264bf3, words("-f asf"), out}));
  add("h264-bf3.mkv", step({odd, x264bf3, out}));
  add("h264-bf3.ts", step({odd, x264bf3, out}));
  // Later codecs the splitters carry.
  add("av1.mkv", step({odd, words("-c:v libaom-av1 -cpu-used 8 -row-mt 1 -pix_fmt yuv420p"), out}));
  add("av1.mp4", step({words("-i {dir}/av1.mkv -c copy"), out}), {QStringLiteral("av1.mkv")});
  add("vp9.mp4", step({odd, words("-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -pix_fmt yuv420p"), out}));
  add("hevc.ts", step({odd, words("-c:v libx265 -preset ultrafast -pix_fmt yuv420p -x265-params log-level=error"), out}));
  add("dnxhr.mov", step({odd, words("-c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p"), out}));
  add("opus.mka", step({tone(), words("-c:a libopus"), out}));
  add("opus.ogg", step({tone(), words("-c:a libopus"), out}));
  // The picture grows from 320x240 to 640x480 mid-stream: two transport streams joined byte by
  // byte, copied into MP4 (the second part's parameter sets travel in its packets). A gap of
  // 0.2 s keeps the second part's first decoding times after the first part's last.
  const QStringList h264 = words("-c:v libx264 -bf 2 -pix_fmt yuv420p -preset veryfast");
  add("size-a.ts", step({words("-f lavfi -i testsrc2=size=320x240:rate=25:duration=1"), h264, out}));
  add("size-b.ts", step({words("-f lavfi -i testsrc2=size=640x480:rate=25:duration=1"), h264,
                         words("-output_ts_offset 1.2"), out}));
  add("size-change.mp4", step({words("-i concat:{dir}/size-a.ts|{dir}/size-b.ts -c copy"), out}),
      {QStringLiteral("size-a.ts"), QStringLiteral("size-b.ts")});
  // Bare MPEG-4 part 2 streams whose layer headers carry a pixel aspect and a fixed rate.
  const QStringList ntsc = words("-f lavfi -i testsrc=size=352x288:rate=30000/1001:duration=0.5 -vf setsar=12/11");
  add("mpeg4-ntsc.m4v", step({ntsc, words("-c:v mpeg4 -f m4v"), out}));
  add("xvid-ntsc.m4v", step({ntsc, words("-c:v libxvid -f m4v"), out}));
  // Audio decoded sample by sample against ffmpeg: one tone per channel.
  const QStringList six = words(
      "-f lavfi -i sine=frequency=300:sample_rate=48000:duration=1 -f lavfi -i sine=frequency=500:sample_rate=48000:duration=1 "
      "-f lavfi -i sine=frequency=700:sample_rate=48000:duration=1 -f lavfi -i sine=frequency=90:sample_rate=48000:duration=1 "
      "-f lavfi -i sine=frequency=1100:sample_rate=48000:duration=1 -f lavfi -i sine=frequency=1300:sample_rate=48000:duration=1 "
      "-filter_complex [0][1][2][3][4][5]amerge=inputs=6[a] -map [a]");
  add("ac3-51.mp4", step({six, words("-c:a ac3 -b:a 448k"), out}));
  add("alac-51.mov", step({six, words("-c:a alac"), out}));
  // Wave files whose format is the extensible one and Dolby's.
  add("pcm24-51.wav", step({six, words("-c:a pcm_s24le"), out}));
  add("ac3.wav", step({words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -ac 2 -c:a ac3 -f wav"), out}));
  add("aac-stereo.mp4", step({words("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2 -c:a aac"), out}));
  add("mp2.mp4", step({tone(), words("-ac 2 -c:a mp2"), out}));
  // Sound of other kinds in QuickTime and MP4: big-endian PCM, MP3 at 48 kHz behind an edit,
  // AC-3, E-AC-3 and DTS.
  const QStringList tone48s = words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -ac 2");
  add("twos.mov", step({stereo44Two(), words("-c:a pcm_s16be"), out}));
  add("in24.mov", step({stereo44Two(), words("-c:a pcm_s24be"), out}));
  add("mp3-48k.mov", step({tone48s, words("-c:a libmp3lame"), out}));
  add("ac3.mp4", step({tone48s, words("-c:a ac3"), out}));
  add("eac3.mp4", step({tone48s, words("-c:a eac3"), out}));
  add("dts.mp4", step({tone48s, words("-c:a dca -strict -2"), out}));
  // Transport streams of sound alone: frames split across PES packets, the last PES at the end.
  add("ac3-audio.ts", step({words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=5 -ac 2 -c:a ac3"), out}));
  add("mp2-audio.ts", step({words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=5 -ac 2 -c:a mp2"), out}));
  // Mono layer II at ffmpeg's default 384 kbit/s (a rate the standard leaves to two channels), in
  // a transport stream and as a raw ".mp2"; and a wave file written as RF64.
  add("mono-mp2-audio.ts", step({words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -ac 1 -c:a mp2"), out}));
  add("mono.mp2", step({words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -ac 1 -c:a mp2"), out}));
  add("rf64.wav", step({words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -ac 2 -c:a pcm_s16le -rf64 always"), out}));
  // Full-scale stereo (a mixer gain limit would show), and 7.1 with a tone of its own per channel.
  add("loud-stereo.m4a", step({words("-f lavfi -i aevalsrc=0.95*sin(2*PI*440*t)|0.95*sin(2*PI*660*t):s=44100:d=2 -c:a aac -b:a 192k"), out}));
  add("flac-71.mkv",
      step({words("-f lavfi -i aevalsrc=0.1*sin(2*PI*200*t)|0.1*sin(2*PI*300*t)|0.1*sin(2*PI*400*t)|0.1*sin(2*PI*500*t)|"
                  "0.1*sin(2*PI*600*t)|0.1*sin(2*PI*700*t)|0.1*sin(2*PI*800*t)|0.1*sin(2*PI*900*t):s=48000:d=1:c=7.1 -c:a flac"),
            out}));
  add("alac-44k.mov", step({tone(), words("-ac 2 -c:a alac"), out}));
  // Four flat quadrants (red, green, blue, white), losslessly coded, for the presenters' colours.
  add("quadrants.mp4",
      step({words("-f lavfi -i color=c=red:s=160x120:d=1 -f lavfi -i color=c=green:s=160x120:d=1 "
                  "-f lavfi -i color=c=blue:s=160x120:d=1 -f lavfi -i color=c=white:s=160x120:d=1 "
                  "-filter_complex [0][1]hstack[t];[2][3]hstack[b];[t][b]vstack,format=yuv420p "
                  "-c:v libx264 -qp 0 -preset veryfast"),
            out}));
  // Four seconds with a key frame every second, in each container, for seeks into the last
  // group of pictures; three seconds with one key frame.
  const QStringList gopPicture = words("-f lavfi -i testsrc2=size=160x120:rate=25:duration=4");
  const QStringList gopTone = words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4");
  const QStringList everySecond = words("-g 25 -keyint_min 25 -sc_threshold 0");
  for (const auto& [name, codecs] :
       {std::pair{"seek-gop.mp4", "-c:v libx264 -bf 2 -pix_fmt yuv420p -c:a aac"},
        std::pair{"seek-gop.mkv", "-c:v libx264 -bf 2 -pix_fmt yuv420p -c:a aac"},
        std::pair{"seek-gop.webm", "-c:v libvpx -deadline realtime -cpu-used 8 -c:a libvorbis"},
        std::pair{"seek-gop.ts", "-c:v libx264 -bf 2 -pix_fmt yuv420p -c:a aac"},
        std::pair{"seek-gop.avi", "-c:v mpeg4 -c:a libmp3lame"},
        std::pair{"seek-gop.mpg", "-c:v mpeg2video -c:a mp2 -f vob"},
        std::pair{"seek-gop-ac3.vob", "-c:v mpeg2video -c:a ac3 -f vob"},
        std::pair{"seek-gop-lpcm.vob", "-c:v mpeg2video -c:a pcm_dvd -f vob"},
        std::pair{"seek-gop-mpeg1.mpg", "-c:v mpeg1video -c:a mp2 -f mpeg"},
        std::pair{"seek-gop.ogv", "-c:v libtheora -c:a libvorbis"}})
    add(name, step({gopPicture, gopTone, everySecond, words(codecs), out}));
  // The same pictures without sound.
  for (const auto& [name, codecs] : {std::pair{"seek-gop-silent.vob", "-c:v mpeg2video -f vob"},
                                     std::pair{"seek-gop-silent.mpg", "-c:v mpeg1video -f mpeg"},
                                     std::pair{"seek-gop-silent-mpeg2.mpg", "-c:v mpeg2video -f mpeg"},
                                     std::pair{"seek-gop-silent.ts", "-c:v mpeg2video -f mpegts"}})
    add(name, step({gopPicture, everySecond, words(codecs), out}));
  add("seek-gop-2s.mp4", step({words("-f lavfi -i testsrc2=size=160x120:rate=25:duration=2"), everySecond,
                               words("-c:v libx264 -bf 2 -pix_fmt yuv420p"), out}));
  add("one-key.mp4", step({words("-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 -c:v libx264 -g 1000 "
                                 "-keyint_min 1000 -sc_threshold 0 -pix_fmt yuv420p"),
                           out}));
  // Colour bars marked BT.709 at HD size, and full-range (JPEG) pictures.
  add("bars-709.mp4", step({words("-f lavfi -i smptehdbars=size=1920x1080:rate=25 -frames:v 2 -c:v libx264 -qp 0 "
                                  "-preset veryfast -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 "
                                  "-color_trc bt709 -color_range tv"),
                            out}));
  add("bars-full.avi", step({words("-f lavfi -i smptebars=size=320x240:rate=25 -frames:v 2 -c:v mjpeg -q:v 1 "
                                   "-pix_fmt yuvj420p"),
                             out}));
  // Program streams, and their elementary streams as the ffmpeg tool copies them out.
  const QStringList sif = words("-f lavfi -i testsrc=size=352x288:rate=25:duration=3");
  const QStringList pal = words("-f lavfi -i testsrc=size=720x576:rate=25:duration=3");
  const QStringList ntscDvd = words("-f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=3");
  const QStringList tone48 = words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -ac 2");
  add("mpeg1.mpg", step({sif, tone("3"), words("-c:v mpeg1video -c:a mp2 -b:a 128k -f mpeg"), out}));
  add("mpeg2-mp2.mpg", step({pal, tone48, words("-c:v mpeg2video -c:a mp2 -f vob"), out}));
  add("ac3.vob", step({ntscDvd, tone48, words("-c:v mpeg2video -aspect 16:9 -c:a ac3 -f vob"), out}));
  add("lpcm.vob", step({pal, tone48, words("-c:v mpeg2video -c:a pcm_dvd -f vob"), out}));
  add("lpcm24.vob", step({pal, tone48, words("-c:v mpeg2video -c:a pcm_dvd -sample_fmt s32 -f vob"), out}));
  // An elementary stream whose last pictures in decoding order are B pictures.
  add("bframes-75.m2v", step({words("-f lavfi -i testsrc=size=320x240:rate=25 -frames:v 75 -c:v mpeg2video -bf 2 -g 12"), out}));
  add("mono-mp2.mpg", step({sif, words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -ac 1 "
                                       "-c:v mpeg1video -c:a mp2 -b:a 128k -f mpeg"),
                            out}));
  // Program streams of sound alone.
  add("mp2-only.mpg", step({words("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -ac 1 -c:a mp2 -f mpeg"), out}));
  add("ac3-only.vob", step({tone48, words("-c:a ac3 -f vob"), out}));
  add("lpcm-only.vob", step({tone48, words("-c:a pcm_dvd -f vob"), out}));
  add("h264.mpg", step({qvga, stereo, kH264, words("-c:a mp2 -f mpeg"), out}));
  add("raw.m2v", step({pal, words("-c:v mpeg2video -f mpeg2video"), out}));
  // MPEG video whose pack or sequence headers lie far apart: 4:2:2 in ffmpeg's MPEG-1 packs
  // (the third pack header after chance sync bytes of a transport stream) and alone; a sequence
  // header on every picture between few pack headers; MPEG-1 video in MPEG-2 packs; one group of
  // pictures.
  add("mpeg2-422.mpg", step({pal, words("-c:v mpeg2video -pix_fmt yuv422p -f mpeg"), out}));
  add("mpeg2-422.m2v", step({pal, words("-c:v mpeg2video -pix_fmt yuv422p -f mpeg2video"), out}));
  add("intra-only.mpg", step({words("-f lavfi -i testsrc=size=176x144:rate=25:duration=2 -g 1 -c:v mpeg2video -f mpeg"), out}));
  add("mpeg1.vob", step({sif, words("-c:v mpeg1video -f vob"), out}));
  add("one-gop.m2v", step({words("-f lavfi -i testsrc=size=176x144:rate=25:duration=0.4 -c:v mpeg2video -f mpeg2video"), out}));
  // Interlaced MPEG-2 (bars scrolling sideways, 50 fields a second) for the deinterlacers, and
  // small progressive pictures (patterned, and noisy) for the picture effects.
  add("interlaced-bars.mpg", step({words("-f lavfi -i smptebars=size=720x576:rate=50 -vf scroll=h=0.01,interlace -t 1 "
                                         "-c:v mpeg2video -flags +ilme+ildct -b:v 8M -f mpeg"),
                                   out}));
  // The same fields in 4:2:2, bottom field first, small.
  add("interlaced-422.vob", step({words("-f lavfi -i smptebars=size=352x288:rate=50 -vf scroll=h=0.01,interlace=scan=bff -t 0.4 "
                                        "-c:v mpeg2video -pix_fmt yuv422p -flags +ilme+ildct -top 0 -b:v 4M -f vob"),
                                  out}));
  add("effects-420.mkv", step({words("-f lavfi -i testsrc2=size=320x240:rate=25:duration=0.48 -c:v ffv1 -pix_fmt yuv420p"), out}));
  add("noisy-420.mkv", step({words("-f lavfi -i testsrc2=size=320x240:rate=25:duration=0.48 -vf noise=alls=40:allf=t "
                                   "-c:v ffv1 -pix_fmt yuv420p"),
                             out}));
  // Coarse MPEG-2 blocks kept losslessly: no decoder quantisers, so the deblockers take the
  // constant table.
  add("blocky-420.mpg", step({words("-f lavfi -i testsrc2=size=320x240:rate=25:duration=0.48 -c:v mpeg2video -q:v 28 -f mpeg"), out}));
  add("blocky-420.mkv", step({words("-i {dir}/blocky-420.mpg -c:v ffv1 -pix_fmt yuv420p"), out}), {QStringLiteral("blocky-420.mpg")});
  // Elementary streams whose headers the demuxers parse, against ffprobe's view of them.
  add("ntsc.m2v", step({ntscDvd, words("-frames:v 3 -c:v mpeg2video -f mpeg2video"), out}));
  add("1080.h264", step({words("-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 2 -pix_fmt yuv420p -c:v libx264 -preset ultrafast -f h264"), out}));
  add("cqm.h264", step({words("-f lavfi -i testsrc=size=352x288:rate=30000/1001 -frames:v 2 -pix_fmt yuv420p -c:v libx264 -profile:v high "
                              "-x264-params cqm=jvt -f h264"),
                        out}));
  for (const char* rate : {"32000", "44100", "48000"})
    add(qPrintable(QStringLiteral("ac3-%1.ac3").arg(QLatin1String(rate))),
        step({{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("sine=sample_rate=%1:duration=0.5").arg(QLatin1String(rate))},
              words("-ac 6 -c:a ac3 -f ac3"), out}));
  add("stereo.eac3", step({words("-f lavfi -i sine=sample_rate=48000:duration=0.5 -ac 2 -c:a eac3 -f eac3"), out}));
  add("six.dts", step({words("-f lavfi -i sine=sample_rate=48000:duration=0.5 -ac 6 -c:a dca -strict -2 -f dts"), out}));
  // Transport streams of three packet sizes (204 made by padding each packet), and one whose
  // clock wraps.
  add("h264-aac.ts", step({qvga, stereo, kH264, kAac, words("-f mpegts"), out}));
  add("h264-aac.m2ts", step({qvga, stereo, kH264, kAac, words("-mpegts_m2ts_mode 1 -f mpegts"), out}));
  r.push_back({QStringLiteral("h264-aac-204.ts"),
               {step({words("-i {dir}/h264-aac.ts -c copy -f mpegts"), out})},
               {QStringLiteral("h264-aac.ts")},
               [](QByteArray& b) {
                 if (b.size() % 188) return false;
                 QByteArray padded;
                 for (qsizetype at = 0; at < b.size(); at += 188) padded += b.mid(at, 188) + QByteArray(16, '\xFF');
                 b = padded;
                 return true;
               }});
  add("mpeg2-ac3.ts", step({pal, tone48, words("-c:v mpeg2video -c:a ac3 -f mpegts"), out}));
  add("mpeg2-mp2.ts", step({pal, tone48, words("-c:v mpeg2video -c:a mp2 -b:a 192k -f mpegts"), out}));
  add("wrap.ts", step({words("-f lavfi -i testsrc=size=320x240:rate=25:duration=4"), tone48, kH264, kAac,
                       words("-output_ts_offset 95442 -f mpegts"), out}));
  add("other-program.ts", step({qvga, stereo, kH264, kAac,
                                words("-mpegts_service_id 7 -mpegts_pmt_start_pid 0x1200 -mpegts_start_pid 0x300 -f mpegts"),
                                out}));
  // Damage: 1000 bytes cut from the middle (off the packet grid), and a second file with
  // another program and other PIDs behind the first.
  auto cutMiddle = [](QByteArray& b) {
    if (b.size() < 100000) return false;
    b.remove(b.size() / 2 + 77, 1000);
    return true;
  };
  r.push_back({QStringLiteral("cut.ts"), {step({words("-i {dir}/h264-aac.ts -c copy -f mpegts"), out})},
               {QStringLiteral("h264-aac.ts")}, cutMiddle});
  r.push_back({QStringLiteral("cut.mpg"), {step({words("-i {dir}/mpeg2-mp2.mpg -c copy -f vob"), out})},
               {QStringLiteral("mpeg2-mp2.mpg")}, cutMiddle});
  r.push_back({QStringLiteral("two.ts"), {step({words("-i {dir}/h264-aac.ts -c copy -f mpegts"), out})},
               {QStringLiteral("h264-aac.ts"), QStringLiteral("other-program.ts")}, [](QByteArray& b) {
                 QFile second(FixturePath(QStringLiteral("other-program.ts")));
                 if (!second.open(QIODevice::ReadOnly)) return false;
                 b += second.readAll();
                 return true;
               }});
  // Matroska: made by ffmpeg, and remuxed by mkvmerge, which laces sound (EBML for this Vorbis,
  // fixed for AC-3, Xiph for MP3) and writes BlockGroups when told to.
  auto mkvmerge = [](std::initializer_list<const char*> args) {
    QStringList a{QStringLiteral("mkvmerge"), QStringLiteral("-q")};
    for (const char* x : args) a << QLatin1String(x);
    return a;
  };
  add("h264-aac.mkv", step({picture(), tone(), kH264, kAac, out}));
  add("h264-vorbis-src.mkv", step({picture(), tone(), kH264, words("-c:a libvorbis"), out}));
  add("h264-ac3-src.mkv", step({picture(), tone48, kH264, words("-c:a ac3"), out}));
  add("h264-only.mkv", step({picture(), kH264, out}));
  add("mono64.mp3", step({tone(), words("-c:a libmp3lame -b:a 64k -write_xing 0 -id3v2_version 0"), out}));
  r.push_back({QStringLiteral("vorbis.mkv"), {mkvmerge({"-o", "{out}", "{dir}/h264-vorbis-src.mkv"})},
               {QStringLiteral("h264-vorbis-src.mkv")}});
  r.push_back({QStringLiteral("ac3.mkv"), {mkvmerge({"-o", "{out}", "{dir}/h264-ac3-src.mkv"})},
               {QStringLiteral("h264-ac3-src.mkv")}});
  r.push_back({QStringLiteral("mp3.mkv"), {mkvmerge({"-o", "{out}", "{dir}/h264-only.mkv", "{dir}/mono64.mp3"})},
               {QStringLiteral("h264-only.mkv"), QStringLiteral("mono64.mp3")}});
  r.push_back({QStringLiteral("blockgroups.mkv"),
               {mkvmerge({"--engage", "no_simpleblocks", "-o", "{out}", "{dir}/h264-aac.mkv"})},
               {QStringLiteral("h264-aac.mkv")}});
  r.push_back({QStringLiteral("no-cues.mkv"), {mkvmerge({"--no-cues", "-o", "{out}", "{dir}/h264-aac.mkv"})},
               {QStringLiteral("h264-aac.mkv")}});
  r.push_back({QStringLiteral("zlib.mkv"),
               {mkvmerge({"--compression", "0:zlib", "--compression", "1:zlib", "-o", "{out}", "{dir}/h264-aac.mkv"})},
               {QStringLiteral("h264-aac.mkv")}});
  // Key frames every second in clusters of half a second, with cues and without.
  r.push_back({QStringLiteral("gop25.mkv"), {mkvmerge({"--cluster-length", "500ms", "-o", "{out}", "{dir}/gop25.mp4"})},
               {QStringLiteral("gop25.mp4")}});
  r.push_back({QStringLiteral("gop25-no-cues.mkv"),
               {mkvmerge({"--no-cues", "--cluster-length", "500ms", "-o", "{out}", "{dir}/gop25.mp4"})},
               {QStringLiteral("gop25.mp4")}});
  // The pictures three seconds after the sound: the first video cue is a later cluster.
  r.push_back({QStringLiteral("late-video.mkv"),
               {mkvmerge({"--cluster-length", "500ms", "--sync", "0:3000", "-o", "{out}", "{dir}/gop25.mp4"})},
               {QStringLiteral("gop25.mp4")}});
  // ffmpeg's own Matroska with picture subtitles (PGS, and DVD made from them): its cue points
  // hold the video's key frames and the subtitles' positions together.
  r.push_back({QStringLiteral("gop25-pgs.mkv"), {step({words("-i {dir}/gop25.mp4 -i {dir}/cues.sup -map 0 -map 1 -c copy"), out})},
               {QStringLiteral("gop25.mp4")}});
  r.push_back({QStringLiteral("gop25-dvdsub.mkv"),
               {step({words("-i {dir}/gop25.mp4 -i {dir}/cues.sup -map 0 -map 1 -c:v copy -c:a copy -c:s dvdsub"), out})},
               {QStringLiteral("gop25.mp4")}});
  // Chapters, SRT and ASS subtitles and an attached font.
  r.push_back({QStringLiteral("features.mkv"),
               {mkvmerge({"-o", "{out}", "--chapters", "{dir}/chapters.txt", "{dir}/h264-aac.mkv", "--language", "0:ger",
                          "--track-name", "0:Lyrics", "{dir}/cues.srt", "{dir}/cues.ass", "--attachment-mime-type",
                          "application/x-truetype-font", "--attach-file", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})},
               {QStringLiteral("h264-aac.mkv")}});
  // The box of a Blu-ray ".sup" over six seconds with key frames every second: as mkvmerge and
  // ffmpeg carry it, and as ffmpeg's dvdsub writes it (a sub-picture without an end).
  r.push_back({QStringLiteral("pgs.mkv"), {mkvmerge({"-o", "{out}", "{dir}/gop25.mp4", "{dir}/box.sup"})},
               {QStringLiteral("gop25.mp4")}});
  r.push_back({QStringLiteral("pgs-ffmpeg.mkv"),
               {step({words("-copyts -i {dir}/gop25.mp4 -i {dir}/box.sup -map 0:v -map 1 -c copy"), out})},
               {QStringLiteral("gop25.mp4")}});
  r.push_back({QStringLiteral("dvdsub.mkv"),
               {step({words("-copyts -i {dir}/gop25.mp4 -i {dir}/box.sup -map 0:v -map 1 -c:v copy -c:s dvdsub"), out})},
               {QStringLiteral("gop25.mp4")}});
  // Damage: 1000 bytes cut from the middle.
  r.push_back({QStringLiteral("cut.mkv"), {step({words("-i {dir}/gop25.mkv -c copy"), out})},
               {QStringLiteral("gop25.mkv")}, [](QByteArray& b) {
                 if (b.size() < 20000) return false;
                 b.remove(b.size() / 2 + 77, 1000);
                 return true;
               }});
  // WebM with VP9 and Opus (Opus is not read: the video plays alone), and a second sound track
  // (MP3) beside the first (AAC).
  add("vp9-opus.webm", step({picture(), tone(), words("-c:v libvpx-vp9 -g 12 -deadline realtime -c:a libopus"), out}));
  r.push_back({QStringLiteral("two-audio.mkv"),
               {mkvmerge({"-o", "{out}", "{dir}/h264-aac.mkv", "--language", "0:ger", "{dir}/mono64.mp3"})},
               {QStringLiteral("h264-aac.mkv"), QStringLiteral("mono64.mp3")}});
  add("live.mkv", step({picture(), tone(), kH264, kAac, words("-live 1"), out}));
  // Every Cluster's size written as unknown (all value bits set, the length kept).
  r.push_back({QStringLiteral("unknown-size.mkv"), {step({words("-i {dir}/h264-aac.mkv -c copy"), out})},
               {QStringLiteral("h264-aac.mkv")}, [](QByteArray& b) {
                 int patched = 0;
                 for (qsizetype at = b.indexOf("\x1F\x43\xB6\x75"); at >= 0 && at + 5 <= b.size();
                      at = b.indexOf("\x1F\x43\xB6\x75", at + 4)) {
                   const auto first = std::uint8_t(b[at + 4]);
                   if (!first) continue;
                   const int n = __builtin_clz(std::uint32_t(first)) - 23;
                   if (at + 4 + n > b.size()) break;
                   b[at + 4] = char((0x100 >> (n - 1)) - 1);
                   for (int k = 1; k < n; ++k) b[at + 4 + k] = char(0xFF);
                   ++patched;
                 }
                 return patched > 1;
               }});
  // AVI; a copy with its index (`idx1`, and OpenDML's `indx` where there is one) renamed to JUNK
  // is indexed by scanning.
  add("xvid-mp3.avi", step({picture(), tone(), words("-c:v libxvid -g 12 -c:a libmp3lame -b:a 64k"), out}));
  add("mjpeg-pcm.avi", step({picture(), tone(), words("-c:v mjpeg -c:a pcm_s16le"), out}));
  add("gop25.avi", step({picture("6"), tone("6"), words("-c:v mpeg4 -g 25 -bf 0 -c:a libmp3lame -b:a 64k"), out}));
  add("h264-pcm.avi", step({picture(), tone(), words("-c:v libx264 -bf 0 -g 25 -pix_fmt yuv420p -c:a pcm_s16le"), out}));
  add("clip.amv", step({picture(), words("-f lavfi -i sine=frequency=440:sample_rate=22050:duration=2 -c:v amv"),
                        words("-c:a adpcm_ima_amv -ac 1 -block_size 882 -strict -1 -f amv"), out}));
  // A video FourCC no decoder knows, in place of the file's own.
  r.push_back({QStringLiteral("unknown-fourcc.avi"), {step({picture(), words("-c:v mpeg4 -tag:v XVID"), out})}, {},
               [](QByteArray& b) {
                 const qsizetype n = b.count("XVID") + b.count("xvid");
                 b.replace("XVID", "ZZZZ").replace("xvid", "ZZZZ");
                 return n > 0;
               }});
  r.push_back({QStringLiteral("no-index.avi"), {step({words("-i {dir}/gop25.avi -c copy"), out})},
               {QStringLiteral("gop25.avi")}, [](QByteArray& b) {
                 int renamed = 0;
                 for (const char* id : {"idx1", "indx"})
                   for (qsizetype at = b.indexOf(id); at >= 0; at = b.indexOf(id, at + 4), ++renamed) b.replace(at, 4, "JUNK");
                 return renamed >= 1;
               }});
  // FLV: Sorenson H.263 with MP3, H.264 with AAC (their configurations in sequence-header tags),
  // and tags that start at 10 s.
  add("flv1-mp3.flv", step({picture(), tone(), words("-c:v flv1 -g 12 -c:a libmp3lame -b:a 64k"), out}));
  add("h264-aac.flv", step({picture(), tone(), kH264, kAac, out}));
  add("late.flv", step({picture(), tone(), kH264, kAac, words("-output_ts_offset 10"), out}));
  // RealMedia: RealVideo 2 with AC-3 (stored byte-swapped as "dnet"), RealVideo 1 with 14.4
  // speech; both without an index.
  add("rv20-ac3.rm", step({picture(), tone(), words("-c:v rv20 -b:v 300k -g 12 -c:a ac3 -ac 2"), out}));
  add("rv10-144.rm", step({picture(), words("-f lavfi -i sine=frequency=440:sample_rate=8000:duration=2"),
                           words("-c:v rv10 -g 12 -c:a real_144 -ac 1"), out}));
  add("ac3-only.rm", step({tone(), words("-c:a ac3 -ac 2"), out}));
  // ASF: WMV 8 with WMA 2 (six seconds, a key frame a second), MS-MPEG-4 with WMA 1, WMA alone,
  // chapters from a metadata file, and the first file with its simple index cut off.
  add("wmv2-wmav2.wmv", step({picture("6"), tone("6"), words("-c:v wmv2 -g 25 -c:a wmav2 -b:a 64k"), out}));
  add("msmpeg4-wmav1.asf", step({picture(), tone(), words("-c:v msmpeg4 -g 12 -c:a wmav1 -b:a 64k"), out}));
  add("wmav2.wma", step({tone("4"), words("-c:a wmav2 -b:a 64k"), out}));
  add("lyrics.wma", step({tone("1"), words("-c:a wmav2 -metadata"), {QStringLiteral("WM/Lyrics=first\n\nthird")}, out}));
  r.push_back({QStringLiteral("chapters.wmv"),
               {step({words("-i {dir}/msmpeg4-wmav1.asf -i {dir}/chapters.ffmeta -map 0 -map_chapters 1 -c copy -f asf"), out})},
               {QStringLiteral("msmpeg4-wmav1.asf")}});
  r.push_back({QStringLiteral("no-index.wmv"), {step({words("-i {dir}/wmv2-wmav2.wmv -c copy -f asf"), out})},
               {QStringLiteral("wmv2-wmav2.wmv")}, [](QByteArray& b) {
                 const QByteArray simpleIndex = QByteArray::fromHex("90080033B1E5CF1189F400A0C90349CB");
                 const qsizetype at = b.lastIndexOf(simpleIndex);
                 if (at < 0) return false;
                 b.truncate(at);
                 return true;
               }});
  // Raw DV, 625/50 and 525/60, with sound.
  add("pal.dv", step({words("-f lavfi -i testsrc=size=720x576:rate=25:duration=2 -f lavfi -i sine=sample_rate=48000:duration=2"),
                      words("-c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 -f dv"), out}));
  add("ntsc.dv", step({words("-f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=1"),
                       words("-f lavfi -i sine=sample_rate=48000:duration=1 -c:v dvvideo -pix_fmt yuv411p -c:a pcm_s16le -ac 2 -f dv"),
                       out}));
  // Elementary MPEG-4 video and MP3 frames, the material NSV files are built from.
  add("clip.m4v", step({words("-f lavfi -i testsrc=size=96x64:rate=25:duration=1 -c:v mpeg4 -g 10 -bf 0 -f m4v"), out}));
  add("clip.mp3", step({words("-f lavfi -i sine=sample_rate=44100:duration=1 -c:a libmp3lame -b:a 64k -write_xing 0 -f mp3"), out}));
  // Containers only the codec library reads.
  add("mpeg4-mp3.nut", step({picture(), tone(), words("-c:v mpeg4 -bf 0 -g 12 -c:a libmp3lame -b:a 64k"), out}));
  add("dv.mxf", step({words("-f lavfi -i testsrc=size=720x576:rate=25:duration=1 -c:v dvvideo -pix_fmt yuv420p"), out}));
  // Ogg: Theora with Vorbis, FLAC, Vorbis with comments that carry a language and chapters, and
  // two Vorbis links chained.
  add("theora-vorbis.ogv", step({picture(), tone(), words("-c:v libtheora -g 12 -c:a libvorbis"), out}));
  add("flac.oga", step({tone(), words("-c:a flac"), out}));
  add("comments.ogg", step({tone(), words("-c:a libvorbis -metadata:s:a:0 LANGUAGE=fre -metadata:s:a:0 CHAPTER01=00:00:01.500"),
                            words("-metadata:s:a:0 CHAPTER01NAME=Intro"), out}));
  add("speex.ogg", step({words("-f lavfi -i sine=sample_rate=16000:duration=2 -c:a libspeex"), out}));
  add("link2.ogg", step({words("-f lavfi -i sine=frequency=880:sample_rate=44100:duration=1 -c:a libvorbis"), out}));
  r.push_back({QStringLiteral("chained.ogg"), {step({words("-i {dir}/comments.ogg -c copy"), out})},
               {QStringLiteral("comments.ogg"), QStringLiteral("link2.ogg")}, [](QByteArray& b) {
                 QFile second(FixturePath(QStringLiteral("link2.ogg")));
                 if (!second.open(QIODevice::ReadOnly)) return false;
                 b += second.readAll();
                 return true;
               }});
  struct TCopy {
    const char* file;
    const char* map;
    const char* format;
  };
  for (const TCopy& c : {TCopy{"mpeg1.mpg", "0:v:0", "mpeg1video"}, TCopy{"mpeg1.mpg", "0:a:0", "mp2"},
                         TCopy{"mpeg2-mp2.mpg", "0:v:0", "mpeg2video"}, TCopy{"mpeg2-mp2.mpg", "0:a:0", "mp2"},
                         TCopy{"ac3.vob", "0:v:0", "mpeg2video"}, TCopy{"ac3.vob", "0:a:0", "ac3"},
                         TCopy{"lpcm.vob", "0:v:0", "mpeg2video"}, TCopy{"lpcm.vob", "0:a:0", "data"},
                         TCopy{"h264.mpg", "0:v:0", "h264"}, TCopy{"h264.mpg", "0:a:0", "mp2"},
                         TCopy{"mpeg2-422.mpg", "0:v:0", "mpeg2video"}, TCopy{"intra-only.mpg", "0:v:0", "mpeg2video"},
                         TCopy{"mpeg1.vob", "0:v:0", "mpeg1video"},
                         TCopy{"h264-aac.ts", "0:v:0", "h264"}, TCopy{"wrap.ts", "0:v:0", "h264"},
                         TCopy{"mpeg2-ac3.ts", "0:v:0", "mpeg2video"}, TCopy{"mpeg2-ac3.ts", "0:a:0", "ac3"},
                         TCopy{"mpeg2-mp2.ts", "0:v:0", "mpeg2video"}, TCopy{"mpeg2-mp2.ts", "0:a:0", "mp2"},
                         TCopy{"cut.mpg", "0:v:0", "mpeg2video"}, TCopy{"cut.ts", "0:v:0", "h264"},
                         TCopy{"rv20-ac3.rm", "0:v:0", "data"}, TCopy{"rv20-ac3.rm", "0:a:0", "data"},
                         TCopy{"rv10-144.rm", "0:v:0", "data"}, TCopy{"rv10-144.rm", "0:a:0", "data"}}) {
    const QString name = QStringLiteral("%1.%2.raw").arg(QLatin1String(c.file), QLatin1String(c.map).mid(2, 1));
    r.push_back({name,
                 {step({{QStringLiteral("-i"), QStringLiteral("{dir}/") + QLatin1String(c.file), QStringLiteral("-map"),
                         QLatin1String(c.map), QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"),
                         QLatin1String(c.format)},
                        out})},
                 {QLatin1String(c.file)}});
  }
  return r;
}

bool runTool(const QString& tool, const QStringList& args, QString* error) {
  QByteArray errors, output;
  const int rc = RunTestProgram(tool, args, &output, 120000, &errors);
  // mkvmerge answers 1 for a file made with warnings.
  const bool ok = rc == 0 || (rc == 1 && tool == QLatin1String("mkvmerge"));
  errors += output;
  if (!ok && error)
    *error = QStringLiteral("%1 %2 failed: %3").arg(tool, args.join(QLatin1Char(' ')), QString::fromLocal8Bit(errors));
  return ok;
}

struct TFixtureFolder {
  std::recursive_mutex lock;
  QTemporaryDir dir;
  std::map<QString, QString> made;
  std::map<QString, QByteArray> keys;  // of the recipes made, for those that need them
};
TFixtureFolder& folder() {
  static TFixtureFolder f;
  return f;
}

// Text files the recipes take in: subtitle cues (SRT and ASS) and chapters in mkvmerge's
// simple format.
const std::pair<const char*, const char*> kTextFiles[] = {
    {"cues.srt", "1\n00:00:00,200 --> 00:00:01,000\nHello\n\n2\n00:00:01,200 --> 00:00:01,800\nWorld\n"},
    {"cues.ass",
     "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n[V4+ Styles]\nFormat: Name, Fontname, "
     "Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, "
     "ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\nStyle: "
     "Default,DejaVu Sans,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1\n\n"
     "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\nDialogue: "
     "0,0:00:00.50,0:00:01.50,Default,,0,0,0,,First line\nDialogue: 0,0:00:01.00,0:00:01.90,Default,,0,0,0,,Second "
     "line\n"},
    {"chapters.ffmeta", ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=700\ntitle=Intro\n[CHAPTER]\nTIMEBASE=1/"
                        "1000\nSTART=700\nEND=1500\ntitle=Second part\n"},
    {"chapters.txt", "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Intro\nCHAPTER02=00:00:01.000\nCHAPTER02NAME=Middle "
                     "part\nCHAPTER03=00:00:01.500\nCHAPTER03NAME=End\n"},
};

// Those, picture subtitle cues (PGS) at gop25.mp4's picture size, and a Blu-ray subtitle: a box
// shown from 3.0 s to 5.5 s.
const std::vector<std::pair<QString, QByteArray>>& sideFiles() {
  static const std::vector<std::pair<QString, QByteArray>> files = [] {
    std::vector<std::pair<QString, QByteArray>> list;
    for (const auto& [name, text] : kTextFiles) list.emplace_back(QLatin1String(name), QByteArray(text));
    list.emplace_back(QStringLiteral("cues.sup"), PgsSubtitleStream(96, 64, {{500, 1500}, {2500, 3500}, {4200, 5000}}));
    list.emplace_back(QStringLiteral("box.sup"), sup_writer::BoxSup());
    return list;
  }();
  return files;
}

bool writeSideFiles(const QString& dir) {
  for (const auto& [name, bytes] : sideFiles()) {
    QFile f(dir + QLatin1Char('/') + name);
    if (f.exists()) continue;
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
  }
  return true;
}
}  // namespace

const std::vector<TFixtureRecipe>& FixtureRecipes() {
  static const std::vector<TFixtureRecipe> recipes = makeRecipes();
  return recipes;
}

bool FfmpegToolsAvailable() {
  static const bool available = runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-version")}, nullptr) &&
                                runTool(QStringLiteral("ffprobe"), {QStringLiteral("-version")}, nullptr);
  return available;
}

namespace {

// Every test runs in a program of its own: a file once made waits in the build's cache under a
// key of its recipe (its steps, the side files and the keys of what it needs), so the next
// program copies it and a changed recipe is made anew.
QString cacheFolder() {
#ifdef ZUV_FIXTURE_CACHE
  return QStringLiteral(ZUV_FIXTURE_CACHE);
#else
  return QString();
#endif
}

QByteArray recipeKey(const TFixtureRecipe& r, const TFixtureFolder& f) {
  QCryptographicHash h(QCryptographicHash::Sha1);
  // A rebuilt recipe list (a changed patch too) makes every file anew.
  h.addData(QByteArrayLiteral(__DATE__ __TIME__));
  h.addData(r.name.toUtf8());
  for (const QStringList& s : r.steps) h.addData(s.join(QChar(0x1F)).toUtf8() + '\x1E');
  for (const QString& other : r.needs) h.addData(f.keys.count(other) ? f.keys.at(other) : other.toUtf8());
  for (const auto& [file, bytes] : sideFiles()) h.addData(file.toUtf8() + bytes);
  return h.result().toHex().left(16);
}

// Puts a made file into the cache; a rename, so that a program reading the cache meanwhile
// sees the whole file or none.
void keep(const QString& path, const QString& cached) {
  QDir().mkpath(QFileInfo(cached).path());
  const QString part = cached + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
  QFile::remove(part);
  if (!QFile::copy(path, part)) return;
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(cached).constData()) != 0) QFile::remove(part);
}

}  // namespace

QString FixturePath(const QString& name, QString* error) {
  TFixtureFolder& f = folder();
  std::lock_guard<std::recursive_mutex> g(f.lock);
  if (auto it = f.made.find(name); it != f.made.end()) return it->second;
  if (!f.dir.isValid()) {
    if (error) *error = QStringLiteral("no temporary folder");
    return QString();
  }
  const QString dir = f.dir.path();
  if (!writeSideFiles(dir)) {
    if (error) *error = QStringLiteral("cannot write the subtitle cues and chapters");
    return QString();
  }
  for (const TFixtureRecipe& r : FixtureRecipes()) {
    if (r.name != name) continue;
    for (const QString& other : r.needs)
      if (FixturePath(other, error).isEmpty()) return QString();
    const QString path = dir + QLatin1Char('/') + r.name;
    const QByteArray key = recipeKey(r, f);
    f.keys[name] = key;
    const QString cached =
        cacheFolder().isEmpty() ? QString() : cacheFolder() + QLatin1Char('/') + QString::fromLatin1(key) + u'-' + r.name;
    if (!cached.isEmpty() && QFile::copy(cached, path)) {
      f.made[name] = path;
      return path;
    }
    for (const QStringList& s : r.steps) {
      QStringList args;
      for (QString a : s) args << a.replace(QStringLiteral("{out}"), path).replace(QStringLiteral("{dir}"), dir);
      // A step that begins with "mkvmerge" runs that tool; the others run ffmpeg.
      const bool mkvmerge = !args.isEmpty() && args.front() == QLatin1String("mkvmerge");
      if (!runTool(mkvmerge ? args.front() : QStringLiteral("ffmpeg"), mkvmerge ? args.mid(1) : args, error))
        return QString();
    }
    if (r.patch) {
      QFile file(path);
      QByteArray bytes;
      if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
      file.close();
      if (bytes.isEmpty() || !r.patch(bytes) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          file.write(bytes) != bytes.size()) {
        if (error) *error = QStringLiteral("cannot patch %1").arg(r.name);
        return QString();
      }
    }
    if (!cached.isEmpty()) keep(path, cached);
    f.made[name] = path;
    return path;
  }
  if (error) *error = QStringLiteral("no recipe for %1").arg(name);
  return QString();
}
