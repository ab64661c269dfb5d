// The index thread's scan of 'movi' lists: a file without stored indexes gets ffprobe's packets,
// garbage between chunks is passed by the resync, and the first video chunk picks the key-frame
// signature.
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include "platform/vcl/HandleStream.h"
#include "sources/avi/AviHeaderWalk.h"
#include "tests/support/TestChildProcess.h"

namespace {

// The packet sizes of one stream in file order, as the reference. ffprobe writes size as a JSON
// string, hence toString before the number.
std::vector<qint64> ffprobeSizes(const QString& path, int stream) {
  QByteArray out;
  RunTestProgram(QStringLiteral("ffprobe"),
                 {"-v", "error", "-select_streams", QString::number(stream), "-show_entries", "packet=size", "-of", "json", path}, &out, 60000);
  std::vector<qint64> list;
  for (const QJsonValue& p : QJsonDocument::fromJson(out).object()["packets"].toArray()) list.push_back(p["size"].toString().toLongLong());
  return list;
}

// Two seconds at 25 frames a second give 50 pictures, in groups of 9.
QByteArray ffmpegAvi(QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("a.avi"));
  RunTestProgram(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=25:duration=2", "-f", "lavfi", "-i",
                  "sine=frequency=440:duration=2", "-c:v", "mpeg4", "-g", "9", "-c:a", "pcm_s16le", path},
                 nullptr, 60000);
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

void setLe32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }
quint32 le32At(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// Every call with the same directory writes the same scan.avi, so an earlier path then names the
// new contents. The file is closed, and so flushed, when f goes out of scope.
QString write(QTemporaryDir& dir, const QByteArray& bytes) {
  QFile f(dir.filePath(QStringLiteral("scan.avi")));
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return f.fileName();
}

// The index of a file scanned as the index thread does, the stored indexes left out.
std::vector<TAVIPlayableStream> scanned(const QString& path) {
  TFileStream s(path, fmOpenRead | fmShareDenyNone);
  TAVIHeaderWalk w;
  w.Process(s, false);
  std::vector<TAVIPlayableStream> streams = w.PlayableStreams();
  w.ScanIndex(s, streams, [] { return false; }, nullptr);
  return streams;
}

// Empty chunks are left out so that they don't shift the comparison with ffprobe's packets.
std::vector<qint64> nonEmptySizes(const TAVIPlayableStream& p) {
  std::vector<qint64> sizes;
  for (const TAVIIndexEntry& e : p.index)
    if (e.Size > 0) sizes.push_back(e.Size);
  return sizes;
}

}  // namespace

TEST(AviChunkScan, AFileWithoutStoredIndexesIsScannedToFfprobesPackets) {
  QTemporaryDir dir;
  QByteArray bytes = ffmpegAvi(dir);
  const QString original = write(dir, bytes);
  // ffprobe has to run before the next write replaces the file under the same name.
  const std::vector<qint64> video = ffprobeSizes(original, 0), audio = ffprobeSizes(original, 1);
  // The new name has the same length, so no offset moves. The last match is taken because the
  // letters could also occur in the data before the index.
  bytes.replace(bytes.lastIndexOf("idx1"), 4, "JUNK");
  const std::vector<TAVIPlayableStream> streams = scanned(write(dir, bytes));
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(nonEmptySizes(streams[0]), video);
  // 16-bit stereo in 4-byte blocks: whole already.
  EXPECT_EQ(nonEmptySizes(streams[1]), audio);
  int keys = 0;
  for (const TAVIIndexEntry& e : streams[0].index) keys += e.KeyFrame;
  // Pictures 0, 9, 18, 27, 36 and 45.
  EXPECT_EQ(keys, 6) << "one key picture in 9 of 50";
}

TEST(AviChunkScan, GarbageBetweenChunksIsPassedByTheResync) {
  QTemporaryDir dir;
  QByteArray bytes = ffmpegAvi(dir);
  bytes.replace(bytes.lastIndexOf("idx1"), 4, "JUNK");
  const std::vector<TAVIPlayableStream> clean = scanned(write(dir, bytes));
  // 1000 bytes of letters after the tenth video chunk, the list and RIFF sizes grown to match.
  const qsizetype movi = bytes.indexOf("movi");
  const TAVIIndexEntry& tenth = clean[0].index[9];
  // Position is the start of the 8-byte chunk header, and the data is padded to an even length: a
  // size of 101 takes 102 bytes.
  const qsizetype at = tenth.Position + 8 + ((tenth.Size + 1) & ~1);
  QByteArray garbage(1000, 'q');
  for (int i = 0; i < 1000; i += 37) garbage[i] = char(0x80 + i % 50);
  bytes.insert(at, garbage);
  // The list's size stands just before its 'movi' name, the RIFF size at offset 4. Left as they
  // were, the last 1000 bytes would lie outside the list.
  setLe32(bytes, movi - 4, le32At(bytes, movi - 4) + 1000);
  setLe32(bytes, 4, le32At(bytes, 4) + 1000);
  const std::vector<TAVIPlayableStream> damaged = scanned(write(dir, bytes));
  ASSERT_EQ(damaged.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(damaged[k].index.size(), clean[k].index.size()) << k;
    for (std::size_t i = 0; i < clean[k].index.size(); ++i) {
      // Chunks from the insertion point on move by the 1000 bytes, those before it stay.
      const std::int64_t shift = clean[k].index[i].Position >= at ? 1000 : 0;
      EXPECT_EQ(damaged[k].index[i].Position, clean[k].index[i].Position + shift) << k << ":" << i;
      EXPECT_EQ(damaged[k].index[i].Size, clean[k].index[i].Size);
    }
  }
}

TEST(AviChunkScan, ChunkIdSearchAndKeyFrameSignatures) {
  // The literal is split so that the last \xff doesn't swallow the hex digits of 'ab9x', and the
  // length is given because of the zero bytes. 'ab9x' is at 8, '00zz' at 12 and '01wb', the one
  // accepted as an id, at 16.
  const QByteArray buf("\0\0\0\0\xff\xff\xff\xff" "ab9x" "00zz" "01wb", 20);
  EXPECT_EQ(TAviChunkScanner::FindChunkId(reinterpret_cast<const std::uint8_t*>(buf.constData()), std::size_t(buf.size()), 0, 20), 16);
  // Offset 16 lies beyond a limit of 15, and neither earlier candidate is accepted.
  EXPECT_EQ(TAviChunkScanner::FindChunkId(reinterpret_cast<const std::uint8_t*>(buf.constData()), std::size_t(buf.size()), 0, 15), -1);
  struct TCase {
    std::uint32_t first;
    std::vector<std::pair<std::uint32_t, bool>> later;  // first bytes, key frame
  };
  // In each case the first chunk sets what counts as a key frame later: after 0x10, 0x20 is one
  // and 0x40 is not; after 0x41, not even 0x41 itself.
  const TCase cases[] = {
      {0xB0010000u, {{0xB0010000u, true}, {0xB6010000u, false}, {0x00010000u, false}}},
      {0x00010000u, {{0x00010000u, true}, {0xB0010000u, false}}},
      {0x00000010u, {{0x00000020u, true}, {0x00000040u, false}}},
      {0x00000041u, {{0x00000001u, false}, {0x00000041u, false}}},
  };
  for (const TCase& c : cases) {
    TAviKeyFrameSignature sig;
    // Called for its effect: it fixes the signature, so each case needs a fresh object.
    sig.IsKeyFrame(100, c.first);
    for (const auto& [first, key] : c.later) EXPECT_EQ(sig.IsKeyFrame(100, first), key) << std::hex << c.first << " then " << first;
    EXPECT_FALSE(sig.IsKeyFrame(3, c.first)) << "a chunk under 4 bytes";
  }
}
