/*
 * Supplies two sets of fixed text for ID3v2 tags: a list that pairs four-letter frame IDs with
 * English descriptions, and genre labels in the form "(index) name". The list is built once and
 * shared by reference, while a label is put together anew on each call. Labels take their names
 * from the ID3v1 genre table through ID3v1GenreName and swap eight of them for a spelling with
 * other spacing. Neither function keeps state that a caller can change.
 */
#include "playlist/tags/Id3Engine.h"
#include "playlist/tags/Id3v1.h"

// The list lives until static destruction, so a caller may hold the reference without copying.
// Entries stand in ascending order of ID; a new one must go in its sorted place to keep that
// order.
const QList<QPair<QByteArray, QString>>& ID3FrameDescriptions() {
  // The lambda runs on the first call only, and C++ makes other threads wait until the static is
  // complete.
  static const QList<QPair<QByteArray, QString>> list = [] {
    const char* const entries[][2] = {
        {"COMM", "Comments"}, {"EQU2", "Equalisation (2)"}, {"ETCO", "Event timing codes"},
        {"GEOB", "General encapsulated object"}, {"LINK", "Linked information"}, {"MCDI", "Music CD identifier"},
        {"MLLT", "MPEG location lookup table"}, {"PCNT", "Play counter"}, {"POPM", "Popularimeter"},
        {"PRIV", "Private frame"}, {"RBUF", "Recommended buffer size"}, {"RVA2", "Relative volume adjustment (2)"},
        {"RVRB", "Reverb"}, {"SIGN", "Signature frame"}, {"SYLT", "Synchronised lyric/text"},
        {"SYTC", "Synchronised tempo codes"}, {"TALB", "Album/Movie/Show title"}, {"TBPM", "BPM (beats per minute)"},
        {"TCOM", "Composer"}, {"TCON", "Content type"}, {"TCOP", "Copyright message"}, {"TDEN", "Encoding time"},
        {"TDLY", "Playlist delay"}, {"TDOR", "Original release time"}, {"TDRC", "Recording time"},
        {"TDRL", "Release time"}, {"TDTG", "Tagging time"}, {"TENC", "Encoded by"}, {"TEXT", "Lyricist/Text writer"},
        {"TFLT", "File type"}, {"TIPL", "Involved people list"}, {"TIT1", "Content group description"},
        {"TIT2", "Title"}, {"TIT3", "Subtitle/Description refinement"}, {"TKEY", "Initial key"},
        {"TLAN", "Language(s)"}, {"TLEN", "Length"}, {"TMCL", "Musician credits list"}, {"TMED", "Media type"},
        {"TMOO", "Mood"}, {"TOAL", "Original album/movie/show title"}, {"TOFN", "Original filename"},
        {"TOLY", "Original lyricist(s)/text writer(s)"}, {"TOPE", "Original artist(s)/performer(s)"},
        {"TOWN", "File owner/licensee"}, {"TPE1", "Lead performer(s)/Soloist(s)"},
        {"TPE2", "Band/orchestra/accompaniment"}, {"TPE3", "Conductor/performer refinement"},
        {"TPE4", "Interpreted, remixed, or otherwise modified by"}, {"TPOS", "Part of a set"},
        {"TPRO", "Produced notice"}, {"TPUB", "Publisher"}, {"TRCK", "Track number/Position in set"},
        {"TRSN", "Internet radio station name"}, {"TRSO", "Internet radio station owner"},
        {"TSOA", "Album sort order"}, {"TSOP", "Performer sort order"}, {"TSOT", "Title sort order"},
        {"TSRC", "ISRC (international standard recording code)"},
        {"TSSE", "Software/Hardware and settings used for encoding"}, {"TSST", "Set subtitle"},
        {"TXXX", "User defined text information frame"}, {"TYER", "Year"}, {"UFID", "Unique file identifier"},
        {"USER", "Terms of use"}, {"USLT", "Unsynchronised lyric/text transcription"},
        {"WCOM", "Commercial information"}, {"WCOP", "Copyright/Legal information"},
        {"WOAF", "Official audio file webpage"}, {"WOAR", "Official artist/performer webpage"},
        {"WOAS", "Official audio source webpage"}, {"WORS", "Official Internet radio station homepage"},
        {"WPAY", "Payment"}, {"WPUB", "Publishers official webpage"}, {"WXXX", "User defined URL link frame"}};
    QList<QPair<QByteArray, QString>> out;
    for (const auto& e : entries) out.append({QByteArray(e[0]), QString::fromLatin1(e[1])});
    return out;
  }();
  return list;
}

// Covers indexes 0 to 79, fewer than the ID3v1 table holds: 79 gives "(79) Hard Rock", but 80
// gives an empty string.
QString ID3EngineGenre(int index) {
  if (index < 0 || index >= 80) return {};
  // Keyed by genre index, so reordering the ID3v1 names would put these spellings on the wrong
  // genres.
  static const std::pair<int, const char*> spaced[] = {{7, "Hip - Hop"},          {25, "Euro - Techno"},
                                                       {27, "Trip - Hop"},         {29, "Jazz + Funk"},
                                                       {51, "Techno - Industrial"}, {53, "Pop - Folk"},
                                                       {62, "Pop / Funk"},          {71, "Lo - Fi"}};
  QString name = ID3v1GenreName(index);
  for (const auto& [i, text] : spaced)
    if (i == index) name = QString::fromLatin1(text);
  // The number goes in first, and its digits cannot form a place marker, so the second arg fills
  // %2. Index 7 gives "(7) Hip - Hop", while 17 keeps the table's name: "(17) Rock".
  return QStringLiteral("(%1) %2").arg(index).arg(name);
}
