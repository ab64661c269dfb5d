// An audio file's tags for the medium that starts: its title as the title template makes it, its
// bit rate, length, cover and lyrics. An audio CD's track is named by its CD-Text.
#include <QFileInfo>
#include "foundation/graphics/FastDIB.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/utils/CaughtErrors.h"
#include "platform/vcl/HandleStream.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/win32/CodePage.h"
#include "player/session/PlaybackSession.h"
#include "playlist/tags/AudioInfo.h"
#include "playlist/tags/TitleTemplate.h"
#include "sources/disc/CDDAReader.h"
#include "demux/ogg/OggDemuxer.h"
#include "player/session/MediaAnalysis.h"
#include "platform/win32/LocalFiles.h"

// Reads an audio medium's tags from a stream, a local file or CD-Text and turns them into a title,
// with bit rate, length and cover for callers that pass somewhere to put them. GetAudioInfo and
// ReadMediumFacts both go through ReadAudioTags and differ in what they ask for. Lyrics come back
// through the shared FLyrics, which is cleared at the start of each read, so ReadMediumFacts
// copies them right after its call. An exception while reading is logged, and what was gathered
// until then is still returned.
QString TPlaybackSession::ReadAudioTags(const QString& fn, const QString& format, TStream* Stream, int* ms, int* abit,
                                        TFastDIB* Cover) {
  QString result;
  FLyrics.clear();
  try {
    const QString upper = fn.toUpper();
    if (upper.contains(QStringLiteral(".CDA")) || upper.startsWith(QStringLiteral("CDA://"))) {
      if (abit) *abit = 1536;
      QString title, artist, number;
      if (GetCDTrackInfo(fn, title, artist, number))
        return FormatAudioTitle(format, fn, title, artist, QString(), number, QString(), QString(), QString(), QString(), 0, 2);
    }
    // Owns the file opened here until the method returns; a stream passed in stays the caller's.
    std::unique_ptr<TFileStream> own;
    if (!Stream) {
      if (fn.contains(QStringLiteral("://")) || !QFileInfo(fn).isFile()) return result;
      own = std::make_unique<TFileStream>(fn, fmOpenRead | fmShareDenyNone);
      Stream = own.get();
    }
    const TAudioInfo info = ReadAudioInfo(*Stream, ResolveCodePage(GetDefaultCodePage()));
    if (info.Reader.isEmpty()) return result;
    if (info.HasTags)
      result = FormatAudioTitle(format, fn, info.Title, info.Artist, info.Album, QString::number(info.Track), info.TrackString,
                                info.Year, info.Comment, info.Genre, info.BitRate, info.Channels);
    FLyrics = info.Lyrics;
    // For the "aac" reader the caller's length is left as it was, while the bit rate is still set.
    if (ms && info.Reader != u"aac") *ms = info.DurationMs;
    if (abit) *abit = info.BitRate;
    // The cover comes last, so a picture that fails to load costs neither the title nor the
    // lyrics, length and bit rate.
    if (Cover && !info.Cover.isEmpty()) {
      TPointerStream picture(info.Cover.constData(), info.Cover.size());
      Cover->LoadFromStream(picture);
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  return result;
}

QString TPlaybackSession::GetAudioInfo(const QString& fileName, TStream* stream, int* bitrate) {
  if (stream) stream->SetPosition(0);
  return ReadAudioTags(fileName, AdvTitleFormat, stream, nullptr, bitrate, nullptr);
}

TPlaybackSession::TMediumFacts TPlaybackSession::ReadMediumFacts(const QString& Source, const QString& titleFormat) {
  TMediumFacts facts;
  if (!Source.contains(QStringLiteral("://")) && FileFacts(Source).IsFile) {
    facts.DetailType = SniffContainer(Source);
    // Whole division drops the last digit: detail types 50 to 59 all give 5, the value tested for
    // Ogg below.
    facts.FileType = facts.DetailType / 10;
    try {
      TFileStream stream(Source, fmOpenRead | fmShareDenyNone);
      // A new bitmap is made instead of refilling the old one, so a holder of the earlier shared
      // pointer keeps its picture.
      FAudioThumbnailDIB = std::make_shared<TFastDIB>();
      facts.TagTitle = ReadAudioTags(Source, titleFormat, &stream, nullptr, &FAudioBitrate, FAudioThumbnailDIB.get());
      FAudioGasa = FLyrics;
      // An Ogg file with video is never the sound engines'.
      stream.SetPosition(0);
      if (facts.FileType == 5) FIsOGGHaveVideo = OggHasVideo(&stream);
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
    return facts;
  }
  FIsOGGHaveVideo = false;
  // An audio CD's track is a file of the disc's drive there: its title comes from the CD-Text.
  if (Source.toUpper().contains(QStringLiteral(".CDA")))
    facts.TagTitle = ReadAudioTags(Source, titleFormat, nullptr, nullptr, &FAudioBitrate, nullptr);
  return facts;
}
