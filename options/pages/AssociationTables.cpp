/*
 * Holds the fixed data behind file associations and the lookups on it. One table of extensions
 * serves two purposes: a position in it is the icon index, and its first 47 rows, joined with
 * descriptions, are the base associations. Rows and groups are built on first use and then handed
 * out by reference for the rest of the run. The order of the table is therefore part of the
 * interface.
 */
#include "options/pages/AssociationTables.h"
#include <QRegularExpression>
#include "foundation/language/MessageTexts.h"

namespace {

// Positions carry meaning: 0 to 46 are the base rows, and 31 to 38 among them the subtitles. New
// extensions belong at the end, since an insertion would shift the descriptions, icons and colours
// of all rows behind it.
const char* const IconTable[] = {
    "ASF",  "ASX",  "AVI",  "DAT",   "M1V",  "M2V",  "MID",  "MMS",   "MOV",  "MP3",  "MPE",  "MPEG",   "MPG",  "QT",
    "VOB",  "WAV",  "WMA",  "WMV",   "SMI",  "PLS",  "M3U",  "RA",    "RM",   "RMJ",  "RMS",  "RAM",    "RMM",  "RMVB",
    "OGG",  "OGM",  "MKV",  "RT",    "SUB",  "IDX",  "ASS",  "SSA",   "PSB",  "SRT",  "S2K",  "AVI_NEO", "IFO", "FLAC",
    "AAC",  "MP4",  "APE",  "MPC",   "AC3",  "3G2",  "3GP",  "AIFC",  "AIFF", "AU",   "!UT",  "BIN",    "CDA",  "3GP2",
    "DIVX", "3GPP", "DTS",  "FLC",   "FLI",  "A52",  "DVR-MS", "IMG", "ISO",  "IT",   "AIF",  "M1A",    "M2A",  "M4A",
    "M4V",  "MIDI", "MKA",  "MKS",   "ALAC", "MO3",  "MOD",  "MP2",   "MP2V", "MPA",  "AMR",  "MPV2",   "MQV",  "MTM",
    "NRG",  "OFR",  "PART", "AMV",   "AVS",  "BMP",  "CUE",  "DIB",   "RV",   "DPG",  "F4V",  "SND",    "SWF",  "TP",
    "TPR",  "TS",   "FLA",  "VP6",   "WAX",  "WM",   "WMP",  "WMX",   "GIF",  "WVX",  "HDMOV", "JFI",   "TRP",  "FLV",
    "JFIF", "JIF",  "JPE",  "JPEG",  "JPG",  "ZUV",  "VUV",  "LRC",   "M3U8", "M4B",  "M4P",  "MDS",    "MK3D", "MP+",
    "MP1",  "MPP",  "MPV",  "MTV",   "NSA",  "OFS",  "OGA",  "OGV",   "PNG",  "RAR",  "RMP",  "SMIL",   "SPX",  "SSF",
    "TTA",  "TXT",  "USF",  "WAVE",  "WEBM", "ZIP",  "EVO",  "GVI",   "K3G",  "M2T",  "M2TS", "MTS",    "NSV",  "SKM",
    "WV"};
// Catches a row lost or added by accident, but not two rows that changed places.
static_assert(std::size(IconTable) == 155);

QString Of(const char16_t* text) { return QString::fromUtf16(text); }

std::vector<TBaseAssociation> MakeBase() {
  const QString wmv = Of(u"윈도우 미디어 동영상 파일"), mpeg = Of(u"MPEG 동영상 파일"), qt = Of(u"애플 퀵타임 파일"),
                real = Of(u"RealMedia 파일");
  // Runs parallel to the first 47 entries of IconTable. An empty text is filled in below from the
  // extension: RT at 31 gets the subtitle wording, FLAC at 41 the audio wording. An empty text for
  // any other kind of file would be labelled as audio too.
  const QString descriptions[47] = {
      wmv, Of(u"윈도우 미디어 동영상 목록 파일"), Of(u"윈도우 표준 동영상 파일"), mpeg, Of(u"MPEG V1 동영상 파일"),
      Of(u"MPEG V2 동영상 파일"), Of(u"MIDI 음악 파일"), Of(u"윈도우 미디어 스트리밍"), qt, Of(u"MPEG Layer3 음악 파일"),
      mpeg, mpeg, mpeg, qt, Of(u"DVD 동영상 파일"), Of(u"윈도우 표준 음악 파일"), Of(u"윈도우 미디어 음악 파일"), wmv,
      Of(u"SMIL 표준 자막 파일"), Of(u"Winamp 재생 목록 파일"), Of(u"Winamp 표준 재생 목록 파일"), real, real, real, real,
      real, real, real, Of(u"Ogg Vorbis 파일"), Of(u"OGM Vorbis 파일"), Of(u"Matroska 파일"), QString(), QString(), QString(),
      QString(), QString(), QString(), QString(), QString(), Of(u"NEO 다운로드 중인 파일(avi)"), Of(u"DVD 정보 파일"),
      QString(), QString(), Of(u"MP4 오디오/비디오 파일"), QString(), QString(), QString()};
  std::vector<TBaseAssociation> rows;
  for (int i = 0; i < 47; ++i) {
    TBaseAssociation row{QString::fromLatin1(IconTable[i]), descriptions[i]};
    if (row.Description.isEmpty())  // the subtitle and audio rows: the extension and their kind
      row.Description = row.Extension + (i >= 31 && i <= 38 ? Of(u" 자막 파일") : Of(u" 오디오 파일"));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

const std::vector<TBaseAssociation>& BaseAssociations() {
  // Built once on the first call, so references to the rows stay valid.
  static const std::vector<TBaseAssociation> rows = MakeBase();
  return rows;
}

// Being in the icon table is not enough: AC3 at 46 is a base extension, 3G2 at 47 is not.
bool IsBaseAssociationExt(const QString& extension) {
  const int index = AssociationIconIndex(extension);
  return index >= 0 && index < 47;
}

// Case does not matter, but the dot must be gone: "mkv" gives 30, ".mkv" gives -1.
int AssociationIconIndex(const QString& extension) {
  const QString upper = extension.toUpper();
  for (int i = 0; i < int(std::size(IconTable)); ++i)
    if (upper == QLatin1String(IconTable[i])) return i;
  return -1;
}

int AssociationIconCount() { return int(std::size(IconTable)); }

// An index out of range, such as the -1 of a failed lookup, gives an empty string.
QString AssociationIconExtension(int index) {
  return index >= 0 && index < AssociationIconCount() ? QString::fromLatin1(IconTable[index]) : QString();
}

// The descriptions are kept as pointers to the language texts, so a text changed after the first
// call is still seen through the table. The first three fields are control names, the two before
// the pointer option names; they have to match their counterparts exactly.
const std::vector<TExtensionGroup>& ExtensionGroups() {
  static const std::vector<TExtensionGroup> groups = {
      {"TntEdit1", "TntButton3", "TntCheckBox1", u"비디오:", "VideoExtFilterMsg", "VideoExtFilterUse", &VideoExtFilterMsgText},
      {"TntEdit4", "TntButton4", "TntCheckBox2", u"오디오:", "AudioExtFilterMsg", "AudioExtFilterUse", &AudioExtFilterMsgText},
      {"TntEdit5", "TntButton5", "TntCheckBox3", u"이미지:", "ImageExtFilterMsg", "ImageExtFilterUse", &ImageExtFilterMsgText},
      {"TntEdit6", "TntButton6", "TntCheckBox4", u"재생목록:", "PlayListExtFilterMsg", "PlayListExtFilterUse", &PlayListExtFilterMsgText},
      {"TntEdit9", "TntButton9", "TntCheckBox5", u"자막:", "SubtitleExtFilterMsg", "SubtitleExtFilterUse", &SubtitleExtFilterMsgText},
      {"TntEdit7", "TntButton7", "TntCheckBox66", u"CD이미지:", "ImgExtFilterMsg", "ImgExtFilterUse", &ImgExtFilterMsgText},
      {"TntEdit8", "TntButton8", "TntCheckBox7", u"기타:", "OtherExtFilterMsg", "OtherExtFilterUse", &OtherExtFilterMsgText},
  };
  return groups;
}

QStringList SplitExtensionList(const QString& list) {
  // A run of separators counts as one: "avi, mkv;;mp4" gives three parts. Separators at either end
  // add no empty part, and a list of separators alone gives an empty result.
  static const QRegularExpression separators(QStringLiteral("[ ,;]+"));
  return list.split(separators, Qt::SkipEmptyParts);
}
