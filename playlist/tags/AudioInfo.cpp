/*
 * Fills one TAudioInfo by offering the stream to the MPEG, Ogg, WMA, AAC and FLAC readers in turn.
 * They all read through one TTagReadCache over the caller's stream; tryReader rewinds it before
 * each attempt and turns a reader's exception into a refusal. The first reader that accepts copies
 * its values into the result and ends the function, so values of two readers are never mixed. A
 * track number of 0 becomes -1 on the way.
 */
#include "playlist/tags/AudioInfo.h"
#include <limits>
#include "playlist/tags/AacFile.h"
#include "playlist/tags/FlacFile.h"
#include "playlist/tags/MpegAudio.h"
#include "playlist/tags/OggVorbis.h"
#include "playlist/tags/TagReadCache.h"
#include "playlist/tags/TagText.h"
#include "playlist/tags/WmaFile.h"

namespace {
// The caller has checked Exists(), so HasTags is set even when the text fields are blank.
void fromId3v2(TAudioInfo& info, TID3v2& tag) {
  info.HasTags = true;
  info.Title = tag.Title;
  info.Artist = tag.Artist;
  info.Album = tag.Album;
  info.Track = tag.Track == 0 ? -1 : tag.Track;
  info.TrackString = tag.TrackString;
  info.Year = tag.Year;
  info.Comment = tag.Comment;
  info.Genre = tag.Genre;
  info.Lyrics = tag.Lyrics();
  TMemoryStream picture;
  QString description;
  std::uint8_t type = 0;
  // GetPicture writes the picture's type straight into CoverMime; the bytes are copied out because
  // the picture stream ends with this function.
  if (tag.GetPicture(info.CoverMime, description, type, picture)) info.Cover = QByteArray(static_cast<const char*>(picture.Memory()), qsizetype(picture.GetSize()));
}

void fromId3v1(TAudioInfo& info, TID3v1& tag) {
  info.HasTags = true;
  info.Title = tag.Title();
  info.Artist = tag.Artist();
  info.Album = tag.Album();
  info.Track = tag.Track() == 0 ? -1 : tag.Track();
  info.Year = tag.Year();
  info.Comment = tag.Comment();
  if (tag.HasLyrics()) info.Lyrics = tag.Lyrics;
}

// After a false result the reader's object may be half filled, so callers look at its other
// methods only after a true one.
template <class Reader>
bool tryReader(TStream& stream, Reader& reader) {
  stream.SetPosition(0);
  try {
    return reader.ReadFromStream(stream);
  } catch (const Exception&) {
    return false;
  }
}
// A reader's length in seconds as milliseconds; a length no int holds (a crafted frame count or
// sample count) is damage and counts as not known.
int durationMsOf(double seconds) {
  // The test is negated so that NaN, for which the comparison is false, also gives 0. A length of
  // 245.5 seconds becomes 245500; the limit is near 2147483 seconds.
  if (!(seconds >= 0) || seconds * 1000 > double(std::numeric_limits<int>::max())) return 0;
  return int(seconds * 1000);
}

}  // namespace

// Recognises GIF and BMP as well as JPEG and PNG. It serves the WMA and FLAC branches, which take
// only the picture's bytes from their readers.
QString PictureMimeOf(const QByteArray& b) {
  if (b.startsWith("\xFF\xD8")) return QStringLiteral("image/jpeg");
  if (b.startsWith("\x89PNG")) return QStringLiteral("image/png");
  if (b.startsWith("GIF8")) return QStringLiteral("image/gif");
  if (b.startsWith("BM")) return QStringLiteral("image/bmp");
  return {};
}

TAudioInfo ReadAudioInfo(TStream& source, UINT codePage) {
  TAudioInfo info;
  TTagReadCache stream(source);
  {
    TMPEGaudio mpeg(codePage);
    // A tag alone is enough here: once ReadFromStream has returned true, a stream without a valid
    // MPEG frame is still taken when one of the three tags exists.
    if (tryReader(stream, mpeg) &&
        (mpeg.Valid() || mpeg.ID3v2().Exists() || mpeg.ID3v1().Exists() || mpeg.APEtag().Exists())) {
      info.Reader = QStringLiteral("mpeg");
      // One tag supplies everything: a blank title in an ID3v2 tag is not filled from ID3v1 or
      // APE.
      if (mpeg.ID3v2().Exists()) fromId3v2(info, mpeg.ID3v2());
      else if (mpeg.ID3v1().Exists()) fromId3v1(info, mpeg.ID3v1());
      else if (mpeg.APEtag().Exists()) {
        const TAPEtag& ape = mpeg.APEtag();
        info.HasTags = true;
        info.Title = ape.Title();
        info.Artist = ape.Artist();
        info.Album = ape.Album();
        info.Track = ape.Track() == 0 ? -1 : ape.Track();
        info.Year = ape.Year();
        info.Comment = ape.Comment();
        info.Genre = ape.Genre();
      }
      info.DurationMs = durationMsOf(mpeg.Duration());
      info.BitRate = mpeg.BitRate();
      // Mode 3 in an MPEG frame header is single channel; the other modes carry two.
      info.Channels = mpeg.Frame().Found ? (mpeg.Frame().ModeID == 3 ? 1 : 2) : 0;
      return info;
    }
  }
  {
    TOggVorbis ogg(codePage);
    if (tryReader(stream, ogg) && ogg.Valid()) {
      info.Reader = QStringLiteral("ogg");
      info.HasTags = !(ogg.Title + ogg.Artist + ogg.Album + ogg.Date + ogg.Genre + ogg.Comment).isEmpty() || ogg.Track != 0;
      info.Title = ogg.Title;
      info.Artist = ogg.Artist;
      info.Album = ogg.Album;
      info.Track = ogg.Track == 0 ? -1 : ogg.Track;
      info.Year = ogg.Date;
      info.Genre = ogg.Genre;
      info.Comment = ogg.Comment;
      info.DurationMs = durationMsOf(ogg.Duration());
      info.BitRate = ogg.BitRate();
      info.Channels = ogg.ChannelModeID();
      return info;
    }
  }
  {
    TWMAfile wma;
    if (tryReader(stream, wma) && wma.Valid()) {
      info.Reader = QStringLiteral("wma");
      info.HasTags = !(wma.Title() + wma.Artist() + wma.Album() + wma.Year() + wma.Genre() + wma.Comment()).isEmpty() ||
                     wma.Track() != 0;
      info.Title = wma.Title();
      info.Artist = wma.Artist();
      info.Album = wma.Album();
      info.Track = wma.Track() == 0 ? -1 : wma.Track();
      info.Year = wma.Year();
      info.Genre = wma.Genre();
      info.Comment = wma.Comment();
      info.Cover = wma.Picture();
      info.CoverMime = PictureMimeOf(info.Cover);
      info.DurationMs = durationMsOf(wma.Duration());
      info.BitRate = wma.BitRate();
      info.Channels = wma.ChannelModeID();
      return info;
    }
  }
  {
    TAACfile aac(codePage);
    if (tryReader(stream, aac) && (aac.Valid() || aac.ID3v2().Exists() || aac.ID3v1().Exists())) {
      info.Reader = QStringLiteral("aac");
      if (aac.ID3v2().Exists()) fromId3v2(info, aac.ID3v2());
      else if (aac.ID3v1().Exists()) fromId3v1(info, aac.ID3v1());
      // This reader's rate is divided down to kbit/s: 128000 gives 128. DurationMs keeps its 0.
      info.BitRate = aac.BitRate() / 1000;
      info.Channels = aac.Channels();
      return info;
    }
  }
  {
    TFLACfile flac(codePage);
    if (tryReader(stream, flac) && (flac.Valid() || flac.ID3v2().Exists())) {
      info.Reader = QStringLiteral("flac");
      // TFLACfile stops reading a stream once it finds an ID3v2 tag, so in this case the length,
      // bit rate and channels below come out as 0.
      if (flac.ID3v2().Exists()) {
        fromId3v2(info, flac.ID3v2());
      } else {
        info.HasTags = flac.Exists();
        info.Title = flac.Title;
        info.Artist = flac.Artist;
        info.Album = flac.Album;
        info.Year = flac.Year;
        info.Genre = flac.Genre;
        info.Comment = flac.Comment;
        info.TrackString = flac.TrackString;
        info.Track = TrackNumberOf(flac.TrackString) == 0 ? -1 : TrackNumberOf(flac.TrackString);
        info.Lyrics = flac.Lyrics;
        info.Cover = flac.Picture();
        info.CoverMime = PictureMimeOf(info.Cover);
      }
      info.DurationMs = durationMsOf(flac.Duration());
      info.BitRate = flac.Bitrate();
      info.Channels = flac.Channels();
      return info;
    }
  }
  // No reader accepted the stream, so Reader is empty and the other members keep their defaults.
  return info;
}
