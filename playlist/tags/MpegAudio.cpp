/*
 * Finds the first MPEG audio frame of a file or stream and derives bit rate, length and a guess at
 * the encoder from it. The readers load the tags first, because the ID3v2 size tells where to
 * search and the ID3v1 size where the audio ends. fullBlock then supplies fixed-size blocks,
 * findFrame looks for two matching headers in them and picks up a Xing or VBRI header, and
 * findVendor looks for an encoder's name. The results land in FFrame, FVBR and FVendorID, from
 * which the getters compute on each call; without a frame these are reset.
 */
#include "playlist/tags/MpegAudio.h"
#include <cmath>
#include "platform/vcl/HandleStream.h"
#include "playlist/tags/TagCursor.h"
#include "platform/vcl/SysUtils.h"
#include "playlist/tags/TagText.h"

namespace {
// [MPEG-1 or not][LayerID 1..3 as III, II, I][BitRateID]
const int kBitRates[2][4][16] = {
    {{0}, {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}},
    {{0}, {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}}};
// The row is the VersionID as stored in the header: 0 is 2.5, 1 is reserved, 2 is MPEG 2 and 3 is
// MPEG 1. A zero means no valid rate, and callers test for it before dividing.
const int kSampleRates[4][4] = {{11025, 12000, 8000, 0}, {0, 0, 0, 0}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};
const char* const kVersions[4] = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
const char* const kLayers[4] = {"Layer ?", "Layer III", "Layer II", "Layer I"};
const char* const kModes[5] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};
const char* const kEmphasis[4] = {"None", "50/15 ms", "Unknown", "CCIT J.17"};
const char* const kEncoders[8] = {"Unknown", "Xing", "FhG", "LAME", "Blade", "GoGo", "Shine", "QDesign"};

int tableBitRateOf(const FrameData& f) {
  if (f.VersionID == 1 || f.LayerID == 0 || f.LayerID > 3 || f.BitRateID > 15) return 0;
  return kBitRates[f.VersionID == 3 ? 1 : 0][f.LayerID][f.BitRateID];
}
int sampleRateOf(const FrameData& f) { return f.VersionID <= 3 && f.SampleRateID <= 3 ? kSampleRates[f.VersionID][f.SampleRateID] : 0; }
// An eighth of the samples in a frame, so that it yields bytes when multiplied by bits per second
// over the sample rate: 1152 / 8 = 144, 576 / 8 = 72, 384 / 8 = 48. Duration and Samples multiply
// by 8 to get the samples back.
int coefficientOf(const FrameData& f) {
  if (f.LayerID == 3) return 48;  // Layer I of every version (four-byte slots of 12 samples)
  if (f.VersionID == 3) return 144;
  return f.LayerID == 1 ? 72 : 144;
}
int paddingOf(const FrameData& f) { return f.PaddingBit ? (f.LayerID == 3 ? 4 : 1) : 0; }

QByteArray fullBlock(TTagCursor& in, std::int64_t at, bool& full) {
  QByteArray block = at >= 0 && at <= in.Size() ? in.ReadAt(at, MpegSearchBlock) : QByteArray();
  // A block that is not full has met the end of the data, which stops the searches from reading
  // on. The zero padding gives callers a constant size to index into.
  full = block.size() == MpegSearchBlock;
  block.resize(MpegSearchBlock, '\0');
  return block;
}

const std::uint8_t* bytesAt(const QByteArray& b, int offset) { return reinterpret_cast<const std::uint8_t*>(b.constData()) + offset; }

FrameData findFrame(const QByteArray& block, VBRData& vbr) {
  const int length = int(block.size());
  if (length < 1729) return {};
  // In a block of 3458 bytes this tries offsets 0 to 1729. ReadFromFile relies on that number when
  // it moves on by 1730, so the two must change together.
  for (int i = 0; i <= length - 1729; ++i) {
    if (!IsMpegFrameHeader(bytesAt(block, i))) continue;
    FrameData frame = DecodeMpegFrameHeader(bytesAt(block, i));
    const int n = MpegFrameLength(frame);
    // Header-like bytes turn up by chance in other data, so a candidate counts only when another
    // header follows exactly one frame length later.
    if (n <= 0 || i + n + 4 > length || !IsMpegFrameHeader(bytesAt(block, i + n))) continue;
    frame.Found = true;
    frame.Position = i;
    frame.Size = std::uint16_t(n);
    // Tells whether the six bytes after the header are all zero; it is a hint for EncoderID and
    // independent of the "Xing" mark tested below.
    frame.Xing = true;
    for (int k = 4; k <= 9; ++k) frame.Xing = frame.Xing && block[i + k] == 0;
    const bool mono = frame.ModeID == 3;
    // Skips the 4 header bytes and the Layer III side information, whose length depends on version
    // and channels. For MPEG 1 stereo that is 4 + 32 = 36 bytes from the frame start.
    const int probe = i + 4 + (frame.VersionID == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    vbr = VBRData();
    const QByteArray id = block.mid(probe, 4);
    if (id == "Xing") {
      vbr.Found = true;
      vbr.ID = id;
      // The flags at probe + 4 are passed over. A 100-byte seek table follows the two counts from
      // probe + 16, then the four quality bytes from 116, of which the last is kept, then the
      // encoder's name at 120.
      vbr.Frames = std::int32_t(BigEndian32(block, probe + 8));
      vbr.Bytes = std::int32_t(BigEndian32(block, probe + 12));
      vbr.Scale = std::uint8_t(probe + 119 < length ? block[probe + 119] : 0);
      vbr.VendorID = QString::fromLatin1(UpToZero(block.mid(probe + 120, 8)));
    } else if (id == "VBRI") {
      vbr.Found = true;
      vbr.ID = id;
      vbr.Scale = std::uint8_t(probe + 9 < length ? block[probe + 9] : 0);
      // VBRI stores the byte count before the frame count, the reverse of Xing.
      vbr.Bytes = std::int32_t(BigEndian32(block, probe + 10));
      vbr.Frames = std::int32_t(BigEndian32(block, probe + 14));
    }
    return frame;
  }
  return {};
}

// Searches backwards from the end of the block over about five frames, where encoders leave their
// name in the padding. The reach is cut so that the offset length - k - 8 stays at 0 or above.
// LAME returns up to 8 characters to keep its version, such as LAME3.97.
QString findVendor(const QByteArray& block, int frameLength) {
  const int length = int(block.size());
  int reach = 5 * frameLength;
  if (length - reach - 8 < 0) reach = length - 8;
  for (int k = 0; k <= reach; ++k) {
    const QByteArray four = block.mid(length - k - 8, 4);
    if (four == "LAME") return QString::fromLatin1(UpToZero(block.mid(length - k - 8, 8)));
    if (four == "GOGO") return QStringLiteral("GOGO");
  }
  return {};
}
}  // namespace

bool IsMpegFrameHeader(const std::uint8_t* b) {
  // Beyond the sync bits this rejects the reserved version, layer, sample rate and emphasis, and
  // bit rate indexes 0 and 15, for which no frame length can be computed. FF FB 90 64 passes.
  return b[0] == 0xFF && b[1] >= 0xE0 && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) != 0 && b[2] >= 0x10 &&
         b[2] < 0xF0 && ((b[2] >> 2) & 3) != 3 && (b[3] & 3) != 2;
}

// Needs four readable bytes and checks nothing itself. FF FB 90 64 gives VersionID 3, LayerID 1,
// BitRateID 9 and SampleRateID 0: MPEG 1 Layer III at 128 kbit/s and 44100 Hz.
FrameData DecodeMpegFrameHeader(const std::uint8_t* b) {
  FrameData f;
  for (int i = 0; i < 4; ++i) f.Data[i] = b[i];
  f.VersionID = (b[1] >> 3) & 3;
  f.LayerID = (b[1] >> 1) & 3;
  // Inverted on purpose of meaning: a cleared bit says that a checksum follows the header, so true
  // stands for protected.
  f.ProtectionBit = (b[1] & 1) == 0;
  f.BitRateID = b[2] >> 4;
  f.SampleRateID = (b[2] >> 2) & 3;
  f.PaddingBit = (b[2] >> 1) & 1;
  f.PrivateBit = b[2] & 1;
  f.ModeID = b[3] >> 6;
  f.ModeExtensionID = (b[3] >> 4) & 3;
  f.CopyrightBit = (b[3] >> 3) & 1;
  f.OriginalBit = (b[3] >> 2) & 1;
  f.EmphasisID = b[3] & 3;
  return f;
}

int MpegFrameLength(const FrameData& f) {
  const int rate = sampleRateOf(f);
  if (rate == 0) return 0;
  // 144 * 128 * 1000 / 44100 is 417 after truncation, or 418 with the padding byte.
  return int(std::int64_t(coefficientOf(f)) * tableBitRateOf(f) * 1000 / rate) + paddingOf(f);
}

TMPEGaudio::TMPEGaudio(UINT codePage)
    : FID3v1(std::make_unique<TID3v1>(codePage)),
      FID3v2(std::make_unique<TID3v2>(codePage)),
      FAPEtag(std::make_unique<TAPEtag>(codePage)) {}

// Leaves the tags alone, so the readers can call it at their end when no audio was found.
void TMPEGaudio::resetStream() {
  FFileLength = 0;
  FVendorID.clear();
  FVBR = VBRData();
  FFrame = FrameData();
  FMPEGStart = FMPEGEnd = FAudioSizeTag = 0;
}

void TMPEGaudio::resetAll() {
  resetStream();
  FID3v1->ResetData();
  FID3v2->ResetData();
  FAPEtag->ResetData();
}

bool TMPEGaudio::ReadFromStream(TStream& stream) {
  resetAll();
  if (!FAPEtag->ReadFromStream(stream) || !FID3v2->ReadFromStream(stream) || !FID3v1->ReadFromStream(stream)) return false;
  bool ok = true;
  try {
    TTagCursor in(stream);
    FFileLength = std::int32_t(std::min<std::int64_t>(in.Size(), INT32_MAX));
    const std::int64_t tagEnd = FID3v2->Size();
    bool full = false;
    std::int64_t blockAt = tagEnd;
    QByteArray block = fullBlock(in, blockAt, full);
    FFrame = findFrame(block, FVBR);
    if (!FFrame.Found && full) {
      // One more block, at half of the length left after the ID3v2 tag, is the last try here; a
      // stream is not scanned through as ReadFromFile does with a file. A first block that was not
      // full already reached the end.
      blockAt = (FFileLength - tagEnd) / 2;
      block = fullBlock(in, blockAt, full);
      FFrame = findFrame(block, FVBR);
    }
    if (FFrame.Found) {
      // findFrame counts from the start of its block; from here on the position counts from the
      // start of the file.
      FFrame.Position += std::int32_t(blockAt);
      FMPEGStart = FFrame.Position;
      FMPEGEnd = FFileLength - FID3v1->TagSize();
      if (!FVBR.Found) {
        // 3586 is the block of 3458 plus the 128 bytes of an ID3v1 tag, so the block ends where
        // the audio does and findVendor starts on the last frames.
        const std::int64_t at = std::max<std::int64_t>(0, FFileLength - (FID3v1->Exists() ? 3586 : 3458));
        FVendorID = findVendor(fullBlock(in, at, full), FFrame.Size);
      }
    }
  } catch (const Exception&) {
    ok = false;
  }
  // Tags found around no audio stay: a tag-only file still shows its tags.
  if (!FFrame.Found) resetStream();
  return ok;
}

// Unlike ReadFromStream, this searches block by block to the end of the file, and it does not load
// the APE tag, which stays reset.
bool TMPEGaudio::ReadFromFile(const QString& fileName) {
  resetAll();
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite);
  } catch (const Exception&) {
    return false;
  }
  bool ok = true;
  try {
    if (!FID3v2->ReadFromFile(fileName) || !FID3v1->ReadFromFile(fileName)) return true;
    TTagCursor in(*file);
    FFileLength = std::int32_t(std::min<std::int64_t>(in.Size(), INT32_MAX));
    std::int64_t blockAt = FID3v2->Size();
    bool full = false;
    QByteArray block = fullBlock(in, blockAt, full);
    FFrame = findFrame(block, FVBR);
    // Before a frame is found its size is 0, and findVendor then tests just the last 8 bytes of
    // the block.
    FVendorID = findVendor(block, FFrame.Size);
    // Blocks overlap so that every offset is a candidate once.
    while (!FFrame.Found && full) {
      blockAt += MpegSearchBlock - 1728;
      block = fullBlock(in, blockAt, full);
      FFrame = findFrame(block, FVBR);
    }
    if (FFrame.Found) {
      FFrame.Position += std::int32_t(blockAt);
      FMPEGStart = FFrame.Position;
      FMPEGEnd = FFileLength - FID3v1->TagSize();
      if (FID3v2->Exists()) {
        int size = 0;
        // A text that is no number leaves FAudioSizeTag at 0.
        if (TryStrToInt(FID3v2->Gasa(), size)) FAudioSizeTag = size;
      }
      if (FVendorID.isEmpty()) {
        const std::int64_t at = std::max<std::int64_t>(0, FFileLength - (FID3v1->Exists() ? 3586 : 3458));
        FVendorID = findVendor(fullBlock(in, at, full), FFrame.Size);
      }
    }
  } catch (const Exception&) {
    ok = false;
  }
  if (!FFrame.Found) resetStream();
  return ok;
}

int TMPEGaudio::coefficient() const { return coefficientOf(FFrame); }
int TMPEGaudio::paddingBytes() const { return paddingOf(FFrame); }
int TMPEGaudio::tableBitRate() const { return tableBitRateOf(FFrame); }

QString TMPEGaudio::Version() const { return QString::fromLatin1(kVersions[FFrame.VersionID & 3]); }
QString TMPEGaudio::Layer() const { return QString::fromLatin1(kLayers[FFrame.LayerID & 3]); }
QString TMPEGaudio::ChannelMode() const { return QString::fromLatin1(kModes[std::min<int>(FFrame.ModeID, 4)]); }
QString TMPEGaudio::Emphasis() const { return QString::fromLatin1(kEmphasis[FFrame.EmphasisID & 3]); }
std::int32_t TMPEGaudio::SampleRate() const { return sampleRateOf(FFrame); }

std::uint16_t TMPEGaudio::BitRate() const {
  if (FVBR.Found && FVBR.Frames >= 1) {
    const int rate = SampleRate();
    if (rate == 0) return 0;
    // Turns the mean frame size back into a rate, the reverse of MpegFrameLength. 4,180,000 bytes
    // in 10,000 frames are 418 each; less 1 padding byte at 44100 Hz this gives 127.7, rounded to
    // 128.
    const double value = (double(FVBR.Bytes) / FVBR.Frames - paddingBytes()) * rate / coefficient() / 1000.0;
    return std::uint16_t(std::clamp(std::nearbyint(value), 0.0, 65535.0));
  }
  return std::uint16_t(tableBitRate());
}

std::int32_t TMPEGaudio::Frames() const {
  if (FVBR.Found) return FVBR.Frames;
  return FFrame.Size == 0 ? 0 : std::int32_t((FMPEGEnd - FMPEGStart) / FFrame.Size);
}

double TMPEGaudio::Duration() const {
  if (!FFrame.Found) return 0;
  const int rate = SampleRate();
  // 10,000 frames of 144 * 8 = 1152 samples at 44100 Hz last about 261.2 seconds.
  if (FVBR.Found && FVBR.Frames > 0) return rate == 0 ? 0 : double(coefficient()) * FVBR.Frames * 8 / rate;
  const int bitRate = tableBitRate();
  // The rate is in kbit/s: 1,600,000 bytes at 128 give 100 seconds.
  return bitRate == 0 ? 0 : double(FMPEGEnd - FMPEGStart) / bitRate / 1000 * 8;
}

std::int64_t TMPEGaudio::Samples() const {
  if (!FFrame.Found) return 0;
  if (FVBR.Found && FVBR.Frames > 0) return std::int64_t(coefficient()) * FVBR.Frames * 8;
  return std::int64_t(Frames()) * coefficient() * 8;
}

bool TMPEGaudio::Valid() const {
  const int rate = BitRate();
  return FFrame.Found && rate >= 8 && rate <= 448 && Duration() >= 0.1;
}

double TMPEGaudio::Ratio() const {
  if (!Valid()) return 0;
  const int perSample = FFrame.ModeID == 3 ? 2 : 4;
  // Compares the file with 16-bit PCM, at 2 bytes per sample for mono and 4 otherwise, plus a
  // 44-byte WAV header.
  return double(FFileLength) / (double(Samples()) * perSample + 44) * 100;
}

// Returns an index into kEncoders, so new values need an entry there. With a VBR header its mark
// and vendor text decide, but a LAME name found in the audio overrides both.
std::uint8_t TMPEGaudio::EncoderID() const {
  if (!FFrame.Found) return 0;
  const QString vendor4 = FVendorID.left(4);
  std::uint8_t id = 0;
  if (FVBR.Found) {
    const QString p4 = FVBR.VendorID.left(4);
    if (p4 == u"LAME") id = 3;
    if (p4 == u"GOGO") id = 5;
    if (p4 == u"MPGE") id = 5;
    if (FVBR.ID == "Xing" && p4 != u"LAME" && p4 != u"GOGO" && p4 != u"MPGE") id = 1;
    if (FVBR.ID == "VBRI") id = 2;
    if (vendor4 == u"LAME") id = 3;
    return id;
  }
  // Without a VBR header the header bits are weighed in turn, and the last test that matches wins,
  // so their order matters. A protected original in plain stereo at 128 kbit/s becomes 3, then 4.
  // A vendor name found in the audio comes last and beats the guesses.
  id = 2;
  if (FFrame.OriginalBit && FFrame.ProtectionBit) id = 3;
  if (tableBitRate() <= 160 && FFrame.ModeID == 0) id = 4;
  if (FFrame.CopyrightBit && FFrame.OriginalBit && !FFrame.ProtectionBit) id = 1;
  if (FFrame.Xing && FFrame.OriginalBit) id = 1;
  if (FFrame.LayerID == 2) id = 7;
  if (FFrame.ModeID == 2 && FFrame.ProtectionBit) id = 6;
  if (vendor4 == u"LAME") id = 3;
  if (vendor4 == u"GOGO") id = 5;
  return id;
}

QString TMPEGaudio::Encoder() const {
  const std::uint8_t id = EncoderID();
  QString name = QString::fromLatin1(kEncoders[id]);
  const QString vendor = FVendorID.isEmpty() ? FVBR.VendorID : FVendorID;
  // Adds the version only when it has the form digit, point, two digits: LAME3.97 becomes LAME
  // 3.97.
  if (id == 3 && vendor.size() >= 8 && vendor[4].isDigit() && vendor[5] == u'.' && vendor[6].isDigit() &&
      vendor[7].isDigit())
    name += u' ' + vendor.mid(4, 4);
  return name;
}
