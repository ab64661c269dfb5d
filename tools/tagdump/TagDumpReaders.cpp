/*
 * Runs seven tag and audio readers one after another on the same file and collects what each found
 * under its own key. Every reader is built first, then handed to run with a lambda that turns its
 * state into JSON. run opens the file, lets the reader parse it and only then calls the lambda. An
 * Exception in one reader becomes that reader's entry, and the others still run.
 */
#include <QJsonArray>
#include "platform/vcl/HandleStream.h"
#include "playlist/tags/AacFile.h"
#include "playlist/tags/AudioInfo.h"
#include "playlist/tags/FlacFile.h"
#include "playlist/tags/MpegAudio.h"
#include "playlist/tags/OggVorbis.h"
#include "playlist/tags/WmaFile.h"
#include "tools/tagdump/TagDump.h"

namespace {
// Reads the state left by an earlier ReadFromStream. The Lyrics3 data is nested because the same
// reader object carries it beside the tag's own fields.
QJsonObject id3v1Json(TID3v1& t) {
  return {{"exists", t.Exists()},
          {"version", t.VersionID()},
          {"title", t.Title()},
          {"artist", t.Artist()},
          {"album", t.Album()},
          {"year", t.Year()},
          {"comment", t.Comment()},
          {"track", t.Track()},
          {"genre_id", t.GenreID()},
          {"genre", t.Genre()},
          {"tag_size", t.TagSize()},
          {"lyrics3",
           QJsonObject{{"exists", t.ExistsLyrics2()},
                       {"size", t.Lyrics2Size()},
                       {"writer", t.Writer},
                       {"lyrics", t.Lyrics},
                       {"image", t.ImageLink()}}}};
}

// Text fields are always listed, while "cover" appears only when GetPicture delivers a picture.
QJsonObject id3v2Json(TID3v2& t) {
  QJsonObject o{{"exists", t.Exists()},
                {"version", t.VersionID()},
                {"size", t.Size()},
                {"title", t.Title},
                {"artist", t.Artist},
                {"album", t.Album},
                {"track", t.Track},
                {"track_string", t.TrackString},
                {"year", t.Year},
                {"genre", t.Genre},
                {"comment", t.Comment},
                {"composer", t.Composer},
                {"encoder", t.Encoder},
                {"copyright", t.Copyright},
                {"language", t.Language},
                {"link", t.Link},
                {"orig_artist", t.OrigArtist},
                {"lyrics", t.Lyrics()}};
  TMemoryStream picture;
  QString mime, description;
  std::uint8_t type = 0;
  // GetPicture fills the three variables and the stream. The byte array copies the stream's
  // memory, so the JSON doesn't depend on the stream's lifetime.
  if (t.GetPicture(mime, description, type, picture)) {
    QJsonObject cover = CoverJson(QByteArray(static_cast<const char*>(picture.Memory()), qsizetype(picture.GetSize())), mime);
    // CoverJson knows only mime, size and hash; the picture type and description exist just for
    // this tag, so they are added to its result.
    cover["type"] = type;
    cover["description"] = description;
    o["cover"] = cover;
  }
  return o;
}

QJsonObject apeJson(TAPEtag& t) {
  return {{"exists", t.Exists()}, {"version", t.Version()}, {"size", t.Size()},      {"title", t.Title()},
          {"artist", t.Artist()}, {"album", t.Album()},     {"track", t.Track()},    {"year", t.Year()},
          {"genre", t.Genre()},   {"comment", t.Comment()}, {"copyright", t.Copyright()}};
}

// Opens the file anew for each reader, so no reader starts at a position another one left behind.
// fill must be a callable and not a finished object, since the reader's values exist only after
// the read.
template <class Reader, class Fill>
QJsonValue run(const QString& fileName, Reader& reader, Fill fill) {
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    const bool ok = reader.ReadFromStream(file);
    // The fields are collected even when the read returned false; "result" tells the two cases
    // apart.
    QJsonObject o = fill();
    o["result"] = ok;
    return o;
  } catch (const Exception& e) {
    // After an exception the entry holds only the message, without fields or "result", so a
    // consumer should look for "error" first.
    return QJsonObject{{"error", e.Message()}};
  }
}
}  // namespace

// The lambdas capture their readers by reference, which works because run calls them before it
// returns and each reader lives to the end of this function.
QJsonObject ReaderJson(const QString& fileName, UINT codePage) {
  QJsonObject readers;
  TID3v1 v1(codePage);
  readers["id3v1"] = run(fileName, v1, [&] { return id3v1Json(v1); });
  TID3v2 v2(codePage);
  readers["id3v2"] = run(fileName, v2, [&] { return id3v2Json(v2); });
  TAPEtag ape(codePage);
  readers["ape"] = run(fileName, ape, [&] { return apeJson(ape); });
  TMPEGaudio mpeg(codePage);
  // This reader holds tag readers of its own; the last three keys tell which tags it met,
  // independently of the separate entries above.
  readers["mpeg"] = run(fileName, mpeg, [&] {
    // The reference is taken inside the lambda, after the read, and is used only while mpeg is
    // alive.
    const VBRData& vbr = mpeg.VBR();
    // The casts to qint64 choose one QJsonValue constructor, as an unsigned integer would fit
    // several equally well.
    return QJsonObject{{"valid", mpeg.Valid()},
                       {"version", mpeg.Version()},
                       {"layer", mpeg.Layer()},
                       {"bitrate", mpeg.BitRate()},
                       {"samplerate", mpeg.SampleRate()},
                       {"channel_mode", mpeg.ChannelMode()},
                       {"emphasis", mpeg.Emphasis()},
                       {"frames", mpeg.Frames()},
                       {"duration", mpeg.Duration()},
                       {"samples", qint64(mpeg.Samples())},
                       {"mpeg_start", qint64(mpeg.MPEGStart())},
                       {"mpeg_end", qint64(mpeg.MPEGEnd())},
                       {"vbr", QJsonObject{{"found", vbr.Found},
                                           {"id", QString::fromLatin1(vbr.ID)},
                                           {"frames", vbr.Frames},
                                           {"bytes", vbr.Bytes},
                                           {"scale", vbr.Scale},
                                           {"vendor", vbr.VendorID}}},
                       {"encoder_id", mpeg.EncoderID()},
                       {"encoder", mpeg.Encoder()},
                       {"id3v2", mpeg.ID3v2().Exists()},
                       {"id3v1", mpeg.ID3v1().Exists()},
                       {"ape", mpeg.APEtag().Exists()}};
  });
  TAACfile aac(codePage);
  // "valid" is the reader's own judgement of the stream, while the "result" that run adds is the
  // return value of the read.
  readers["aac"] = run(fileName, aac, [&] {
    return QJsonObject{{"valid", aac.Valid()},           {"header_type", aac.HeaderType()},
                       {"mpeg_version", aac.MPEGVersion()}, {"profile", aac.Profile()},
                       {"channels", aac.Channels()},     {"samplerate", aac.SampleRate()},
                       {"bitrate", aac.BitRate()},       {"bitrate_type", aac.BitRateType()},
                       {"duration", aac.Duration()},     {"total_frames", aac.TotalFrames()}};
  });
  TOggVorbis ogg(codePage);
  // The stream's properties and its comment fields share one flat object here. "channels" holds
  // the channel mode's ID.
  readers["ogg"] = run(fileName, ogg, [&] {
    return QJsonObject{{"valid", ogg.Valid()},         {"channels", ogg.ChannelModeID()},
                       {"samplerate", ogg.SampleRate()}, {"bitrate_nominal", ogg.BitRateNominal()},
                       {"bitrate", ogg.BitRate()},     {"duration", ogg.Duration()},
                       {"title", ogg.Title},           {"artist", ogg.Artist},
                       {"album", ogg.Album},           {"track", ogg.Track},
                       {"date", ogg.Date},             {"genre", ogg.Genre},
                       {"comment", ogg.Comment},       {"vendor", ogg.Vendor},
                       {"encoder", ogg.Encoder()}};
  });
  TFLACfile flac(codePage);
  readers["flac"] = run(fileName, flac, [&] {
    QJsonArray extras;
    // Extra fields become two-element arrays such as ["NAME", "value"]. An object would merge
    // fields of the same name and sort them, while the array keeps duplicates and their order.
    for (const auto& [name, value] : flac.aExtraFields) extras.append(QJsonArray{name, value});
    QJsonObject o{{"valid", flac.Valid()},       {"channels", flac.Channels()},   {"samplerate", flac.SampleRate()},
                  {"bits", flac.BitsPerSample()}, {"samples", qint64(flac.Samples())},
                  {"duration", flac.Duration()}, {"bitrate", flac.Bitrate()},    {"vendor", flac.Vendor()},
                  {"exists", flac.Exists()},     {"title", flac.Title},          {"artist", flac.Artist},
                  {"album", flac.Album},         {"track", flac.TrackString},    {"year", flac.Year},
                  {"genre", flac.Genre},         {"comment", flac.Comment},      {"lyrics", flac.Lyrics},
                  {"extra", extras},             {"id3v2", flac.ID3v2().Exists()}};
    // The mime type is worked out from the picture bytes by PictureMimeOf. Without a picture the
    // key is left out.
    if (!flac.Picture().isEmpty()) o["picture"] = CoverJson(flac.Picture(), PictureMimeOf(flac.Picture()));
    return o;
  });
  // The only reader here that is built without a code page.
  TWMAfile wma;
  readers["wma"] = run(fileName, wma, [&] {
    QJsonObject o{{"valid", wma.Valid()},       {"channels", wma.ChannelModeID()}, {"samplerate", wma.SampleRate()},
                  {"duration", wma.Duration()}, {"bitrate", wma.BitRate()},      {"title", wma.Title()},
                  {"artist", wma.Artist()},     {"album", wma.Album()},          {"track", wma.Track()},
                  {"year", wma.Year()},         {"genre", wma.Genre()},          {"comment", wma.Comment()}};
    // Handled as for FLAC: the key exists only when the file carries a picture, and the mime type
    // comes from its bytes.
    if (!wma.Picture().isEmpty()) o["picture"] = CoverJson(wma.Picture(), PictureMimeOf(wma.Picture()));
    return o;
  });
  return readers;
}
