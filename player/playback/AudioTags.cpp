// What the main window takes from an audio file's tags: the title, the bit rate and the cover,
// and where they go when the medium starts.
#include <QFileInfo>
#include "controls/SkinStatic.h"
#include "foundation/graphics/FastDIB.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/HandleStream.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/win32/CodePage.h"
#include "player/MainForm.h"
#include "player/playback/TitleTemplate.h"
#include "playlist/tags/AudioInfo.h"
#include "sources/disc/CDDAReader.h"
#include "foundation/utils/CaughtErrors.h"

// Turns tag fields into a display title by filling a map of field names and letting
// ExpandAudioTitle put them into the template Tag.
QString TMainForm::MakeAudioTitle(const QString& Tag, const QString& FileName, const QString& Title, const QString& Artist,
                                  const QString& Album, const QString& TrNum, const QString& Track, const QString& Year,
                                  const QString& Comment, const QString& Genre, int BitRate, int Channel) {
  // Without a template, the playlist host's own version builds the title.
  if (Tag.isEmpty())
    return TPlayListHost::MakeAudioTitle(Tag, FileName, Title, Artist, Album, TrNum, Track, Year, Comment, Genre, BitRate, Channel);
  // GetAudioInfo passes the track as text, so a missing track of -1 arrives as "-1" and is blanked
  // here rather than shown.
  const QString number = TrNum == u"-1" ? QString() : TrNum;
  // Unknown values become empty strings, so a bit rate of 0 shows nothing. "track" falls back to
  // the number when the tag has no track text, and "filename" drops only the last suffix:
  // "a.b.mp3" gives "a.b".
  const QMap<QString, QString> fields{{"title", Title},
                                      {"artist", Artist},
                                      {"album", Album},
                                      {"tracknumber", number},
                                      {"track", Track.isEmpty() ? number : Track},
                                      {"year", Year},
                                      {"comment", Comment},
                                      {"genre", Genre},
                                      {"bitrate", BitRate > 0 ? QString::number(BitRate) : QString()},
                                      {"channels", Channel > 0 ? QString::number(Channel) : QString()},
                                      {"filename", QFileInfo(FileName).completeBaseName()}};
  return ExpandAudioTitle(Tag, fields);
}

// The output pointers may be null, and on an early return or an error they can keep the caller's
// values, so callers must set them beforehand.
QString TMainForm::GetAudioInfo(void*, const QString& fn, const QString& spec, TStream* Stream, int* ms, int* abit,
                                TFastDIB* Cover) {
  QString result;
  // Cleared first, so that a CD track or an unreadable file does not keep the lyrics of the one
  // before.
  FSession.FLyrics.clear();
  try {
    const QString upper = fn.toUpper();
    if (upper.contains(QStringLiteral(".CDA")) || upper.startsWith(QStringLiteral("CDA://"))) {
      if (abit) *abit = 1536;
      // An audio CD's track is named by its CD-Text.
      QString title, artist, number;
      if (GetCDTrackInfo(fn, title, artist, number))
        return MakeAudioTitle(spec, fn, title, artist, QString(), number, QString(), QString(), QString(), QString(), 0, 2);
    }
    // Owns the stream only when it is opened here and closes it on every exit; a stream from the
    // caller is left open.
    std::unique_ptr<TFileStream> own;
    if (!Stream) {
      if (fn.contains(QStringLiteral("://")) || !QFileInfo(fn).isFile()) return result;
      own = std::make_unique<TFileStream>(fn, fmOpenRead | fmShareDenyNone);
      Stream = own.get();
    }
    const TAudioInfo info = ReadAudioInfo(*Stream, ResolveCodePage(GetDefaultCodePage()));
    if (info.Reader.isEmpty()) return result;
    // No tags means an empty title, yet the lyrics, duration, bit rate and cover below are still
    // taken.
    if (info.HasTags)
      result = MakeAudioTitle(spec, fn, info.Title, info.Artist, info.Album, QString::number(info.Track), info.TrackString,
                              info.Year, info.Comment, info.Genre, info.BitRate, info.Channels);
    FSession.FLyrics = info.Lyrics;
    // For the "aac" reader the duration is not passed on, and ms keeps its old value.
    if (ms && info.Reader != u"aac") *ms = info.DurationMs;
    if (abit) *abit = info.BitRate;
    // Comes last, so if the picture fails to load, the title and numbers already set still reach
    // the caller.
    if (Cover && !info.Cover.isEmpty()) {
      TPointerStream picture(info.Cover.constData(), info.Cover.size());
      Cover->LoadFromStream(picture);
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  return result;
}

QString TMainForm::GetAudioInfo(const QString& fileName, TStream* stream, int* bitrate) {
  // The caller may have read from the stream already, so it is rewound first.
  if (stream) stream->SetPosition(0);
  return GetAudioInfo(nullptr, fileName, AdvTitleFormat, stream, nullptr, bitrate, nullptr);
}

// The cover in the audio skin's album-art static: from the tags, else a picture beside the file.
void TMainForm::ShowAudioPicture() {
  if (!FAlbumArtStatic) return;
  try {
    TFastDIB cover;
    if (FSession.FAudioThumbnailDIB && !FSession.FAudioThumbnailDIB->Empty()) FSession.FAudioThumbnailDIB->Clone(cover);
    const QFileInfo file(FSession.FCurrentMediaFile);
    // For "D:/m/a.b.mp3" this tries "D:/m/a.b.mp3.jpg", "D:/m/a.b.thm" and "D:/m/a.b.jpg", in that
    // order. A cover from the tags ends the loop before the first.
    for (const QString& candidate : {FSession.FCurrentMediaFile + QStringLiteral(".jpg"),
                                     file.path() + u'/' + file.completeBaseName() + QStringLiteral(".thm"),
                                     file.path() + u'/' + file.completeBaseName() + QStringLiteral(".jpg")}) {
      if (!cover.Empty()) break;
      if (QFileInfo(candidate).isFile()) {
        // A handler of its own, so that a damaged picture costs only this candidate and the next
        // is still tried.
        try {
          cover.LoadFromFile(candidate);
        } catch (...) {
          LogCaughtException(Q_FUNC_INFO);
        }
      }
    }
    if (cover.Empty()) {
      // The audio skin's own picture comes back.
      LoadStaticSkin(this, false, true, FPublicSkinName, QStringLiteral("AudioSkin.ini"), false);
      return;
    }
    // At least 1 by 1, so that a collapsed static does not ask for an empty bitmap.
    const int w = std::max(1, FAlbumArtStatic->Width()), h = std::max(1, FAlbumArtStatic->Height());
    for (TFastDIB* target : {&FAlbumArtStatic->ActiveBitmap(), &FAlbumArtStatic->InactiveBitmap()}) {
      target->SetSize(w, h);
      cover.Resize(*target);
    }
    FAlbumArtStatic->SetSkinMargin1(0);
    FAlbumArtStatic->SetSkinMargin2(0);
    FAlbumArtStatic->SetTransparent(0);
    FAlbumArtStatic->Invalidate();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}
