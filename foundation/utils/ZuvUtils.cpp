/*
 * Cuts and converts loosely written text, creates files in the program's temporary folder and
 * names WAVE format tags. Scanning normalises the text and its format first, then walks both
 * together, cutting fields with StrFind and converting them by type. The temporary file functions
 * share createTempFile, which joins the user's folder with ProgramTempFolderName, so
 * InitializeZuvUtils has to run first: until then that name is empty and files land one level
 * higher.
 */
#include "foundation/utils/ZuvUtils.h"
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

QString ProgramTempFolderName;
bool IsVistaOrLater = false;

void InitializeZuvUtils() {
  // The trailing slash is needed because the file name is appended to this by plain concatenation.
  ProgramTempFolderName = QStringLiteral("RerudozaTemp/");
  IsVistaOrLater = true;  // the platform we stand on is always the newer one
}

void FinalizeZuvUtils() { ProgramTempFolderName.clear(); }

namespace {
// Covers tab, line ends and NUL as well as the space, but not the non-breaking space.
bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

QString trimControl(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isBlankOrControl(s[b])) ++b;
  while (e > b && isBlankOrControl(s[e - 1])) --e;
  return s.mid(b, e - b);
}
}  // namespace

QString CollapseSpaces(const QString& text) {
  const QString t = trimControl(text);
  if (!t.contains(QLatin1String("  "))) return t;
  QString out;
  out.reserve(t.size());
  for (QChar c : t) {
    // Only the plain space is merged; tabs and line ends inside the text stay as they are.
    if (c == u' ' && !out.isEmpty() && out.back() == u' ') continue;
    out.append(c);
  }
  return out;
}

// Repeated calls walk through the fields. With "a:b" and index 1 the first call gives "a" and
// moves index to 3, the second gives "b" and moves it to 4, one past the end. A further call
// raises, as does any call on an empty text, so callers must check index against the length first.
QString StrFind(const QString& text, QChar delimiter, int& index) {
  if (index < 1 || index > text.size())
    throw EAssertionFailed(QStringLiteral("StrFind()::String[%1] Index 오류").arg(index));
  const qsizetype from = index - 1;
  const qsizetype at = text.indexOf(delimiter, from);
  if (at < 0) {
    index = int(text.size()) + 1;
    return text.mid(from);
  }
  // One step turns the 0-based position into a 1-based one, the other passes the delimiter.
  index = int(at) + 2;
  return text.mid(from, at - from);
}

bool TryStrToFloat(const QString& text, double& value, QChar decimalSeparator) {
  QString t = text.trimmed();
  if (t.isEmpty()) return false;
  if (decimalSeparator != u'.') {
    // With another separator in force a dot is an error, so "1.5" is refused under a comma instead
    // of being read as a number.
    if (t.contains(u'.')) return false;
    t.replace(decimalSeparator, u'.');
  }
  for (QChar c : t)
    if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E')) return false;
  bool ok = false;
  value = t.toDouble(&ok);
  return ok;
}

// Returns how many fields were processed. For "1:02" and "%d:%d" the first field is cut at the
// colon, giving 1, and the second takes the rest, giving 2, so the result is 2. Literal characters
// must match exactly, and a mismatch ends the scan with the count so far.
int StrScanFormat(const QString& text, const QString& format, std::initializer_list<TScanTarget> targets) {
  const QString s = CollapseSpaces(text);
  const QString f = CollapseSpaces(format);
  int count = 0;
  qsizetype fi = 0;
  int pos = 1;
  const TScanTarget* target = targets.begin();
  try {
    // A field that would start behind the end of the text is not counted: "5:" against "%d:%d"
    // gives 1.
    while (fi < f.size() && pos <= s.size() && target != targets.end()) {
      if (f[fi] != u'%') {
        if (f[fi] != s[pos - 1]) break;
        ++fi;
        ++pos;
        continue;
      }
      if (fi + 1 >= f.size()) break;
      const QChar kind = f[fi + 1];
      // The exception is caught below, so an unknown type ends the scan and does not reach the
      // caller.
      if (kind != u'd' && kind != u'f' && kind != u's' && kind != u'x')
        throw EAssertionFailed(QStringLiteral("%") + kind + QStringLiteral(" Type Error"));
      QString field;
      if (fi + 2 < f.size()) {
        // The format character behind the type serves as the delimiter and is consumed with the
        // field, hence the step of 3.
        field = StrFind(s, f[fi + 2], pos);
        fi += 3;
      } else {
        field = s.mid(pos - 1);
        pos = int(s.size()) + 1;
        fi += 2;
      }
      field = trimControl(field);
      // An empty field counts but leaves its target untouched: "1::3" against "%d:%d:%d" returns 3
      // and the second variable keeps its old value.
      if (!field.isEmpty() && !std::holds_alternative<std::nullptr_t>(*target)) {
        bool ok = true;
        if (kind == u'd' || kind == u'x') {
          std::int32_t v = 0;
          // The dollar sign is the Pascal mark for a hexadecimal number.
          ok = TryStrToInt(kind == u'x' ? QStringLiteral("$") + field : field, v);
          // The target's type has to fit the format letter; a %d aimed at a double stops the scan
          // just as unreadable digits do.
          if (auto p = std::get_if<std::int32_t*>(target); ok && p) **p = v;
          else ok = false;
        } else if (kind == u'f') {
          double v = 0;
          ok = TryStrToFloat(field, v);
          if (auto p = std::get_if<double*>(target); ok && p) **p = v;
          else ok = false;
        } else {
          if (auto p = std::get_if<QString*>(target)) **p = field;
          else ok = false;
        }
        if (!ok) break;
      }
      ++count;
      ++target;
    }
  } catch (const Exception&) {
    // a malformed format or index stops the scan; the fields read so far stand
  }
  return count;
}

// Commas and plus signs are skipped, so "1,234.5" gives 1234.5. A minus counts wherever it stands,
// so "5-" is -5, and an empty text gives 0 without raising.
double ParseLooseFloat(const QString& text) {
  double value = 0, weight = 1;
  bool fraction = false, negative = false;
  for (QChar c : text) {
    if (c == u'.') fraction = true;
    else if (c == u'+' || c == u',') continue;
    else if (c == u'-') negative = true;
    else if (c >= u'0' && c <= u'9') {
      const int d = c.unicode() - u'0';
      // The weight shrinks tenfold per digit: in "0.25" the 2 adds 0.2 and the 5 adds 0.05.
      if (fraction) { weight *= 0.1; value += d * weight; }
      else value = value * 10 + d;
    } else {
      throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
  }
  return negative ? -value : value;
}

// The default is for texts with a foreign character; an empty text yields 0, not def.
double StrToFloatDefLoose(const QString& text, double def) {
  try {
    return ParseLooseFloat(text);
  } catch (const Exception&) {
    return def;
  }
}

// The per-user temporary folder, as the system's own temp path is per user too: $TMPDIR when
// set, else a private folder under /tmp that we create and verify we own.
QString GetTempFolder() {
  QString dir = QString::fromLocal8Bit(qgetenv("TMPDIR"));
  if (dir.isEmpty()) {
    dir = QStringLiteral("/tmp/rerudoza-%1").arg(getuid());
    const QByteArray native = QFile::encodeName(dir);
    // An existing entry is accepted here because an earlier run may have left the folder; the next
    // check decides whether it is ours.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return QStringLiteral("/tmp/");
    struct stat st {};
    // lstat does not follow a symbolic link, so a link planted under this name fails the directory
    // test. The empty result makes createTempFile give up.
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return QString();
  }
  if (!dir.endsWith(u'/')) dir += u'/';
  return dir.left(260);
}

namespace {

// A new exclusive file "<folder>_XXXXXX<suffix>" of the user's temporary folder, open for writing.
int createTempFile(const QString& suffix, QByteArray& name) {
  const QString base = GetTempFolder();
  if (base.isEmpty()) return -1;
  const QString folder = base + ProgramTempFolderName;
  if (!QDir().mkpath(folder)) return -1;
  name = QFile::encodeName(folder + QStringLiteral("_XXXXXX") + suffix);
  // mkstemps replaces the X characters inside the buffer, so name holds the real path afterwards.
  // It wants the suffix length in bytes, hence the size of the encoded form.
  return mkstemps(name.data(), int(QFile::encodeName(suffix).size()));
}

}  // namespace

// The file already exists, empty, when its name is returned, which keeps the name taken. Nothing
// here deletes it later.
QString GetTempFileInProgramFolder() {
  QByteArray name;
  const int fd = createTempFile(QString(), name);
  if (fd < 0) return QString();
  ::close(fd);
  return QFile::decodeName(name);
}

// The extension must bring its own dot, as none is added. Letting through just ASCII letters,
// digits and dots keeps a slash from steering the file into another folder.
QString WriteTempFileInProgramFolder(const QByteArray& data, const QString& extension) {
  // Only a plain extension becomes part of the name.
  for (QChar c : extension)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.') return QString();
  QByteArray name;
  const int fd = createTempFile(extension, name);
  if (fd < 0) return QString();
  qsizetype done = 0;
  // write may accept fewer bytes than offered, so the loop goes on from where it stopped. An error
  // leaves done short of the size, and the partial file is then removed.
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + done, std::size_t(data.size() - done));
    if (n <= 0) break;
    done += n;
  }
  ::close(fd);
  if (done != data.size()) {
    ::unlink(name.constData());
    return QString();
  }
  return QFile::decodeName(name);
}

QString WaveFormatTagName(std::uint16_t tag) {
  static const std::map<std::uint16_t, const char*> names = {
      {0x1, "PCM"}, {0x2, "ADPCM"}, {0x3, "IEEE_FLOAT"}, {0x5, "IBM_CVSD"}, {0x6, "ALAW"}, {0x7, "MULAW"},
      {0x8, "DTS"}, {0x10, "OKI_ADPCM"}, {0x11, "DVI_ADPCM"}, {0x12, "MEDIASPACE_ADPCM"},
      {0x13, "SIERRA_ADPCM"}, {0x14, "G723_ADPCM"}, {0x15, "DIGISTD"}, {0x16, "DIGIFIX"},
      {0x17, "DIALOGIC_OKI_ADPCM"}, {0x18, "MEDIAVISION_ADPCM"}, {0x20, "YAMAHA_ADPCM"}, {0x21, "SONARC"},
      {0x22, "DSPGROUP_TRUESPEECH"}, {0x23, "ECHOSC1"}, {0x24, "AUDIOFILE_AF36"}, {0x25, "APTX"},
      {0x26, "AUDIOFILE_AF10"}, {0x30, "DOLBY_AC2"}, {0x31, "GSM610"}, {0x32, "MSNAUDIO"},
      {0x33, "ANTEX_ADPCME"}, {0x34, "CONTROL_RES_VQLPC"}, {0x35, "DIGIREAL"}, {0x36, "DIGIADPCM"},
      {0x37, "CONTROL_RES_CR10"}, {0x38, "NMS_VBXADPCM"}, {0x39, "CS_IMAADPCM"}, {0x3A, "ECHOSC3"},
      {0x3B, "ROCKWELL_ADPCM"}, {0x3C, "ROCKWELL_DIGITALK"}, {0x3D, "XEBEC"}, {0x40, "G721_ADPCM"},
      {0x41, "G728_CELP"}, {0x50, "MPEG"}, {0x55, "MPEG LAYER 3"}, {0x60, "CIRRUS"}, {0x61, "ESPCM"},
      {0x62, "VOXWARE"}, {0x63, "CANOPUS_ATRAC"}, {0x64, "G726_ADPCM"}, {0x65, "G722_ADPCM"}, {0x66, "DSAT"},
      {0x67, "DSAT_DISPLAY"}, {0x75, "VOXWARE"}, {0x80, "SOFTSOUND"}, {0x92, "AC3 SPDIF"}, {0xFF, "AAC"},
      {0xAAC0, "AAC"}, {0x100, "RHETOREX_ADPCM"}, {0x160, "WMA7"}, {0x161, "WMA8"}, {0x162, "WMA9"},
      {0x163, "WMAVoice"}, {0x200, "CREATIVE_ADPCM"}, {0x202, "CREATIVE_FASTSPEECH8"},
      {0x203, "CREATIVE_FASTSPEECH10"}, {0x220, "QUARTERDECK"}, {0x300, "FM_TOWNS_SND"},
      {0x400, "BTV_DIGITAL"}, {0x1000, "OLIGSM"}, {0x1001, "OLIADPCM"}, {0x1002, "OLICELP"},
      {0x1003, "OLISBC"}, {0x1004, "OLIOPR"}, {0x1100, "LH_CODEC"}, {0x1400, "NORRIS"}, {0x2000, "AC3"},
      {0x2001, "DVD DTS"}, {0x674F, "Vorbis 1"}, {0x6750, "Vorbis 2"}, {0x6751, "Vorbis 3"},
      {0x676F, "Vorbis 1P"}, {0x6770, "Vorbis 2P"}, {0x6771, "Vorbis 3P"}, {0xFFFE, "ExtPCM"}};
  const auto it = names.find(tag);
  const QString name = it != names.end() ? QString::fromLatin1(it->second) : QStringLiteral("Unknown");
  // Upper case is applied to the digits alone, keeping the "0x" small: 0x55 gives "MPEG LAYER
  // 3(0x55)", and an unlisted 0xABCD gives "Unknown(0xABCD)".
  return name + QStringLiteral("(0x") + QString::number(tag, 16).toUpper() + u')';
}
