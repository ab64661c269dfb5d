/*
 * Writes, removes and lists tags in audio files for three entry points that hand back 0 for
 * success, 1 for a failed operation and 2 for arguments that make no sense. WriteTags turns
 * NAME=VALUE words into a map, then a kind string selects one tag class, which reads the file,
 * takes over the fields present in the map and saves. RemoveTags selects by kind in the same way,
 * while ListFrames goes through the frame engine alone and prints JSON. No state is kept between
 * calls, messages go to stderr, and an Exception thrown inside an entry point ends as 1.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <cstdio>
#include "platform/vcl/Exceptions.h"
#include "playlist/tags/FlacFile.h"
#include "platform/vcl/HandleStream.h"
#include "playlist/tags/Id3Engine.h"
#include "playlist/tags/Id3v1.h"
#include "playlist/tags/Id3v2.h"
#include "playlist/tags/OggVorbis.h"
#include "playlist/tags/TagText.h"
#include "tools/tagdump/TagDump.h"

namespace {
// These are the names accepted left of the equals sign, whatever the kind. Passing this check does
// not mean that a writer uses the value: "picture" is read by the engine branch alone, and
// "lyrics" has no effect in the engine and ogg branches.
const QStringList kNames = {"title", "artist", "album", "year", "track", "genre", "comment", "lyrics", "picture"};

// Splits at the first equals sign, so "comment=a=b" stores "a=b". Names are lowered in case,
// values are kept as typed, and a repeated name keeps its last value. "title=" stores an empty
// string, which still counts as present and so sets an empty title.
bool parseAssignments(const QStringList& assignments, QMap<QString, QString>& values) {
  for (const QString& a : assignments) {
    const qsizetype eq = a.indexOf(u'=');
    const QString name = a.left(eq).toLower();
    // Both tests are needed: without an equals sign, left(-1) returns the whole word, so a bare
    // "title" would pass as a known name.
    if (eq < 0 || !kNames.contains(name)) {
      std::fprintf(stderr, "tagdump: not NAME=VALUE with a known name: %s\n", qPrintable(a));
      return false;
    }
    values[name] = a.mid(eq + 1);
  }
  return true;
}

int finish(bool ok, const char* what) {
  if (ok) return 0;
  std::fprintf(stderr, "tagdump: the %s writer failed\n", what);
  return 1;
}
}  // namespace

// A bad assignment returns 2 before the file is opened. The kind is compared with case, unlike the
// names.
int WriteTags(const QString& kind, const QString& fileName, const QStringList& assignments, UINT codePage) {
  QMap<QString, QString> v;
  if (!parseAssignments(assignments, v)) return 2;
  try {
    if (kind == u"id3v1") {
      TID3v1 tag(codePage);
      // Reading comes before the setters, so that fields without an assignment are saved as they
      // were read.
      tag.ReadFromFile(fileName);
      if (v.contains("title")) tag.SetTitle(v["title"]);
      if (v.contains("artist")) tag.SetArtist(v["artist"]);
      if (v.contains("album")) tag.SetAlbum(v["album"]);
      if (v.contains("year")) tag.SetYear(v["year"]);
      if (v.contains("track")) tag.SetTrack(std::uint8_t(TrackNumberOf(v["track"])));
      if (v.contains("genre")) tag.SetGenre(v["genre"]);
      if (v.contains("comment")) tag.SetComment(v["comment"]);
      if (v.contains("lyrics")) tag.Lyrics = v["lyrics"];
      return finish(tag.SaveToFile(fileName), "ID3v1");
    }
    if (kind == u"id3v2") {
      TID3v2 tag(codePage);
      tag.ReadFromFile(fileName);
      if (v.contains("title")) tag.Title = v["title"];
      if (v.contains("artist")) tag.Artist = v["artist"];
      if (v.contains("album")) tag.Album = v["album"];
      if (v.contains("year")) tag.Year = v["year"];
      if (v.contains("track")) tag.TrackString = v["track"];
      if (v.contains("genre")) tag.Genre = v["genre"];
      if (v.contains("comment")) tag.Comment = v["comment"];
      if (v.contains("lyrics")) tag.SetLyrics(v["lyrics"]);
      return finish(tag.SaveToFile(fileName), "ID3v2");
    }
    if (kind == u"engine") {
      TID3Engine engine(codePage);
      engine.SetFileName(fileName);
      engine.SetActive(true);
      // SetActive gives no result of its own here, so Active() is asked before any edit is made.
      if (!engine.Active()) return finish(false, "frame engine");
      if (v.contains("title")) engine.SetTitle(v["title"]);
      if (v.contains("artist")) engine.SetArtist(v["artist"]);
      if (v.contains("album")) engine.SetAlbum(v["album"]);
      if (v.contains("year")) engine.SetYear(v["year"]);
      if (v.contains("track")) engine.SetTrack(v["track"]);
      if (v.contains("genre")) engine.SetGenre(v["genre"]);
      if (v.contains("comment")) engine.AddComment("eng", QString(), v["comment"]);
      if (v.contains("picture")) {
        // The value is a path, not picture data. An Exception from here skips Commit.
        TFileStream picture(v["picture"], fmOpenRead);
        // Only the file name's ending decides: "cover.PNG" gives image/png, and every other ending
        // gives image/jpeg.
        const QString mime = v["picture"].endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "image/png" : "image/jpeg";
        engine.AddPicture(mime, QString(), 3, picture);
      }
      // Commit has to come while the engine is still active. No flag is passed to finish from here
      // on, so a later failure becomes 1 only through an Exception.
      engine.Commit();
      engine.SetActive(false);
      return 0;
    }
    if (kind == u"flac") {
      TFLACfile tag(codePage);
      tag.ReadFromFile(fileName);
      if (v.contains("title")) tag.Title = v["title"];
      if (v.contains("artist")) tag.Artist = v["artist"];
      if (v.contains("album")) tag.Album = v["album"];
      if (v.contains("year")) tag.Year = v["year"];
      if (v.contains("track")) tag.TrackString = v["track"];
      if (v.contains("genre")) tag.Genre = v["genre"];
      if (v.contains("comment")) tag.Comment = v["comment"];
      if (v.contains("lyrics")) tag.Lyrics = v["lyrics"];
      return finish(tag.SaveToFile(fileName, false), "FLAC");
    }
    if (kind == u"ogg") {
      TOggVorbis tag(codePage);
      tag.ReadFromFile(fileName);
      if (v.contains("title")) tag.Title = v["title"];
      if (v.contains("artist")) tag.Artist = v["artist"];
      if (v.contains("album")) tag.Album = v["album"];
      // The year goes into Date in this class, which the other branches keep in a year field.
      if (v.contains("year")) tag.Date = v["year"];
      if (v.contains("track")) tag.Track = std::uint16_t(TrackNumberOf(v["track"]));
      if (v.contains("genre")) tag.Genre = v["genre"];
      if (v.contains("comment")) tag.Comment = v["comment"];
      return finish(tag.SaveTag(fileName), "Ogg");
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "tagdump: %s\n", qPrintable(e.Message()));
    return 1;
  }
  // Each branch above returns, so this point is reached only when no kind matched.
  std::fprintf(stderr, "tagdump: no writer \"%s\"\n", qPrintable(kind));
  return 2;
}

// The two ID3 kinds work on a temporary object without reading first, while FLAC reads the file
// before removing. "ogg" has a writer but no branch here, so it returns 2.
int RemoveTags(const QString& kind, const QString& fileName, UINT codePage) {
  try {
    if (kind == u"id3v1") return finish(TID3v1(codePage).RemoveFromFile(fileName, false), "ID3v1");
    if (kind == u"id3v2") return finish(TID3v2(codePage).RemoveFromFile(fileName), "ID3v2");
    if (kind == u"engine") {
      TID3Engine engine(codePage);
      engine.SetFileName(fileName);
      engine.SetActive(true);
      if (!engine.Active()) return finish(false, "frame engine");
      engine.Erase();
      return 0;
    }
    if (kind == u"flac") {
      TFLACfile tag(codePage);
      tag.ReadFromFile(fileName);
      return finish(tag.RemoveFromFile(fileName), "FLAC");
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "tagdump: %s\n", qPrintable(e.Message()));
    return 1;
  }
  std::fprintf(stderr, "tagdump: no remover \"%s\"\n", qPrintable(kind));
  return 2;
}

// The whole JSON object is built before anything is printed, so stdout stays empty when an
// Exception interrupts the listing.
int ListFrames(const QString& fileName, UINT codePage) {
  try {
    TID3Engine engine(codePage);
    engine.SetFileName(fileName);
    engine.SetActive(true);
    if (!engine.Active()) return finish(false, "frame engine");
    QJsonArray frames;
    for (int i = 0; i < engine.Frames().Count(); ++i) {
      TID3Frames_Item& item = engine.Frames().Items(i);
      // The cast selects the 64-bit integer form of a JSON value.
      frames.append(QJsonObject{{"name", item.Name()}, {"size", qint64(item.DataSize())}, {"description", item.GetDisplayName()}});
    }
    const QJsonObject out{{"version", engine.Header().VersionNumber}, {"padding", engine.Padding()}, {"frames", frames}};
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
  } catch (const Exception& e) {
    std::fprintf(stderr, "tagdump: %s\n", qPrintable(e.Message()));
    return 1;
  }
}
