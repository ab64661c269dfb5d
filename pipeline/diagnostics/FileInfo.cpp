/*
 * Produces report lines about a media file and the system the program runs on. The analysis of a
 * file comes from the MediaInfo library; MediaInfoToStrings and ReadMediaInfoAhead reach it
 * through a small cache shared with a background thread, while BuildSystemReport calls it
 * directly. The system half is read from /proc, /etc/os-release, uname, the registry and Qt's
 * screen, and is appended to the caller's list. All three entry points do nothing further when the
 * library is not loaded.
 */
#include "pipeline/diagnostics/FileInfo.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <sys/utsname.h>
#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include "foundation/numeric/CpuFeatures.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "pipeline/diagnostics/MediaInfoDll.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/SystemVersion.h"
#include "platform/win32/registry/Registry.h"
#include "platform/win32/LocalFiles.h"
#include "platform/win32/FileNames.h"

namespace {

const QString kDashes = QString(20, u'-');

// The library's strings are UTF-8; a null pointer becomes an empty string, so callers need only
// test isEmpty().
QString text(const char* p) { return p ? QString::fromUtf8(p) : QString(); }

// The analysis shared by the text and the report: the complete name, "  " + each stream's
// heading and "    " + each shown parameter. Nothing when the library could not open the file.
void analysisLines(QStringList& list, const QString& fileName) {
  const TMediaInfoDll& a = MediaInfoDll();
  void* handle = a.New();
  if (!handle) return;
  // Deletes the handle on every way out, including the early return when opening fails and an
  // exception further down.
  struct TDelete {
    const TMediaInfoDll& a;
    void* h;
    ~TDelete() { a.Delete(h); }
  } deleteHandle{a, handle};
  if (a.Open(handle, EncodeFileName(fileName).constData()) == 0) return;
  // Collected locally and added to the caller's list only at the end, so an exception midway
  // leaves that list untouched.
  QStringList lines{text(a.Get(handle, MediaInfoStreamGeneral, 0, "CompleteName", MediaInfoText, MediaInfoName))};
  // General, video, audio, text, other, image: a heading per stream, then its parameters.
  for (int kind = 0; kind <= 5; ++kind) {
    // Count answers two questions: with MediaInfoAllStreams the number of streams of this kind,
    // and below, with a stream number, the number of that stream's parameters.
    const std::size_t streams = a.Count(handle, kind, MediaInfoAllStreams);
    for (std::size_t s = 0; s < streams; ++s) {
      QString title = text(a.Get(handle, kind, s, "StreamKind", MediaInfoText, MediaInfoName));
      const QString id = text(a.Get(handle, kind, s, "ID", MediaInfoText, MediaInfoName));
      // The ID tells streams of one kind apart: kind "Audio" with ID 2 gives the heading "  Audio
      // #2".
      if (!id.isEmpty()) title += QStringLiteral(" #") + id;
      lines << QStringLiteral("  ") + title;
      const std::size_t parameters = a.Count(handle, kind, s);
      for (std::size_t p = 0; p < parameters; ++p) {
        const QString value = text(a.GetI(handle, kind, s, p, MediaInfoText));
        // A parameter is shown only if it has a value and its options string begins with Y.
        if (value.isEmpty() || !text(a.GetI(handle, kind, s, p, MediaInfoOptions)).startsWith(u'Y')) continue;
        QString name = text(a.GetI(handle, kind, s, p, MediaInfoNameText));
        // The readable name is preferred, with the plain one as a fallback. Name "N", value "12"
        // and measure "ms" give "    N : 12ms".
        if (name.isEmpty()) name = text(a.GetI(handle, kind, s, p, MediaInfoName));
        lines << QStringLiteral("    ") + name + QStringLiteral(" : ") + value +
                     text(a.GetI(handle, kind, s, p, MediaInfoMeasure));
      }
    }
  }
  a.Close(handle);
  list << lines;
}

// "key : value" lines of /proc/cpuinfo, one map per processor.
std::vector<std::map<QString, QString>> cpuInfo() {
  std::vector<std::map<QString, QString>> cpus;
  QFile f(QStringLiteral("/proc/cpuinfo"));
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return cpus;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw);
    const int colon = line.indexOf(u':');
    if (colon < 0) continue;
    const QString key = line.left(colon).trimmed(), value = line.mid(colon + 1).trimmed();
    // A "processor" line opens a new record and the lines after it fill that record; anything
    // before the first one is dropped.
    if (key == QLatin1String("processor")) cpus.emplace_back();
    if (!cpus.empty()) cpus.back()[key] = value;
  }
  return cpus;
}

QString machineName() {
  utsname u{};
  return uname(&u) == 0 ? QString::fromLocal8Bit(u.machine) : QString();
}

// Processor index of the /proc/cpuinfo records; empty past the last one.
QString processorDescription(const std::vector<std::map<QString, QString>>& cpus, int index) {
  // The empty result is also how BuildSystemReport learns that there are no more processors.
  if (index < 0 || std::size_t(index) >= cpus.size()) return QString();
  const auto& c = cpus[std::size_t(index)];
  const auto value = [&](const char* key) {
    const auto it = c.find(QString::fromLatin1(key));
    return it == c.end() ? QString() : it->second;
  };
  // The fraction is cut off, not rounded: "2394.654" gives "2394MHz". A missing or unreadable
  // value gives 0.
  QString s = QStringLiteral("%1MHz, ").arg(int(value("cpu MHz").toDouble()));
  s += value("model name") + QStringLiteral(", ");
  s += QStringLiteral("%1 Family %2 Model %3 Stepping %4")
           .arg(machineName(), value("cpu family"), value("model"), value("stepping"))
           .trimmed();
  return s;
}

// MemTotal and MemAvailable in kB.
bool memoryKb(double& total, double& available) {
  QFile f(QStringLiteral("/proc/meminfo"));
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  // -1 marks a value not found. Success needs both values and a total above zero, so the caller
  // can divide by the total.
  total = available = -1;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    // simplified() folds the padding into single spaces: "MemTotal:   16384 kB" splits into
    // "MemTotal:", "16384" and "kB".
    const QList<QByteArray> parts = raw.simplified().split(' ');
    if (parts.size() < 2) continue;
    if (parts[0] == "MemTotal:") total = parts[1].toDouble();
    else if (parts[0] == "MemAvailable:") available = parts[1].toDouble();
  }
  return total > 0 && available >= 0;
}

// The running processes by their executables' file names, in process-id order.
QStringList processNames() {
  std::vector<std::pair<long, QString>> found;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const long pid = entry.toLong(&number);
    // Only directories with a numeric name are processes; the others under /proc are skipped.
    if (!number) continue;
    QString name = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
    if (name.isEmpty()) {
      // Another user's process: its own short name is all we may read.
      QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
      if (comm.open(QIODevice::ReadOnly)) name = QString::fromUtf8(comm.readAll()).trimmed();
    }
    if (!name.isEmpty()) found.emplace_back(pid, name);
  }
  // The directory listing is sorted as text, with 10 before 9; sorting the pairs compares the
  // numeric id first.
  std::sort(found.begin(), found.end());
  QStringList names;
  for (const auto& p : found) names << p.second;
  return names;
}

QString directXVersion() {
  try {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    QString version;
    // Opened for reading, without creating the key. A missing key, a missing value and an
    // exception all end in "Unknown".
    if (reg.OpenKey(QStringLiteral("SOFTWARE\\Microsoft\\DirectX"), false) &&
        reg.TryReadString(QStringLiteral("Version"), version))
      return version;
  } catch (...) {
  }
  return QStringLiteral("Unknown");
}

QString displayName() {
  // Screens exist only under a GUI application; with a plain core application there is no display
  // to name.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QString();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return QString();
  const QString model = (screen->manufacturer() + u' ' + screen->model()).trimmed();
  return model.isEmpty() ? screen->name() : model;
}

// CaptionCharset holds a position in this table, not a charset number: 0 stands for 129 and 1 for
// 0. The order must therefore stay as it is.
constexpr std::array<int, 19> kCharsets = {129, 0, 1, 2, 128, 134, 136, 255, 130, 177, 178, 161, 162, 163, 222, 238, 204, 77, 186};

}  // namespace

namespace {

// A start asks several times about one file (its rotation, its streams, its colours), and the
// next file of a list may be read ahead while the current one plays: the reports of the last
// few files, while their size and time stay the same, are kept.
class TMediaReports {
 public:
  // Answers from the kept reports, or analyses the file on the caller's own thread. The lock is
  // not held during the analysis, so a slow file does not block requests for others; two threads
  // asking for one new file may both analyse it, and the later result replaces the earlier.
  void Get(QStringList& list, const QString& fileName) {
    const TKey key = keyOf(fileName);
    {
      std::unique_lock<std::mutex> l(FLock);
      // The file being read ahead is waited for, not read a second time.
      FDone.wait(l, [&] { return FReading != key.path; });
      if (const QStringList* kept = Find(key)) {
        list = *kept;
        return;
      }
    }
    QStringList lines;
    try {
      analysisLines(lines, fileName);
    } catch (...) {
    }
    std::lock_guard<std::mutex> l(FLock);
    // An empty result is kept as well, so a file that cannot be analysed is not tried again until
    // its size or time changes or its entry is pushed out.
    Keep(key, lines);
    list = std::move(lines);
  }
  void ReadAhead(const QString& fileName) {
    const TKey key = keyOf(fileName);
    std::lock_guard<std::mutex> l(FLock);
    if (!FReading.isEmpty() || Find(key)) return;  // one read ahead at a time
    // Tested and set under one lock, so two callers cannot both start a thread. It is set before
    // the thread starts, so a Get that follows at once already waits.
    FReading = key.path;
    // Left to run out on its own: the reports it keeps its answer in are never torn down.
    std::thread([this, key, fileName] {
      QStringList lines;
      // Nothing may escape: an exception would end the program, and FReading would stay set with
      // Get waiting on it.
      try {
        analysisLines(lines, fileName);
      } catch (...) {
      }
      std::lock_guard<std::mutex> g(FLock);
      // Stored before FReading is cleared, so a waiting Get wakes up to find the report in place.
      Keep(key, lines);
      FReading.clear();
      FDone.notify_all();
    }).detach();
  }

 private:
  // A changed size or modification time makes a different key, so a file rewritten under the same
  // name is analysed anew.
  struct TKey {
    QString path;
    qint64 size = -1;
    std::int64_t modified = 0;
    bool operator==(const TKey& o) const { return path == o.path && size == o.size && modified == o.modified; }
  };
  // The absolute path lets a relative and a full spelling share one entry. The facts are taken
  // before the analysis, so if the file changes meanwhile, the next request sees newer facts and
  // reads it again.
  static TKey keyOf(const QString& fileName) {
    const TFileFacts facts = FileFacts(fileName);
    return {QFileInfo(fileName).absoluteFilePath(), facts.Size, facts.ModifiedNs};
  }
  static constexpr std::size_t kKept = 4;
  // Call with FLock held: the pointer leads into FKept and lasts only until the next Keep.
  const QStringList* Find(const TKey& key) const {
    for (const auto& [k, lines] : FKept)
      if (k == key) return &lines;
    return nullptr;
  }
  // Call with FLock held. Older reports of the same path go first, so a path has at most one
  // entry. The newest stands in front and the oldest stored drops off: after A, B, C, D, storing E
  // removes A, even if A was just looked up, since a lookup does not move entries.
  void Keep(const TKey& key, const QStringList& lines) {
    std::erase_if(FKept, [&](const auto& e) { return e.first.path == key.path; });
    FKept.emplace_front(key, lines);
    if (FKept.size() > kKept) FKept.pop_back();
  }

  // Guards both FKept and FReading.
  std::mutex FLock;
  std::condition_variable FDone;
  std::deque<std::pair<TKey, QStringList>> FKept;
  QString FReading;  // the file read ahead now
};

// Never destroyed: a read ahead still under way at the program's end (a file that does not
// answer) neither holds the end nor finds its reports gone.
TMediaReports& reports() {
  static TMediaReports* kept = new TMediaReports;
  return *kept;
}

}  // namespace

void MediaInfoToStrings(QStringList& list, const QString& fileName) {
  // Cleared before the checks, so a missing library or a path that is no file gives an empty list,
  // not the previous content.
  list.clear();
  if (!MediaInfoDll().Loaded() || !FileFacts(fileName).IsFile) return;
  reports().Get(list, fileName);
}

void ReadMediaInfoAhead(const QString& fileName) {
  if (!MediaInfoDll().Loaded() || !FileFacts(fileName).IsFile) return;
  reports().ReadAhead(fileName);
}

// Reads /proc/cpuinfo anew on every call; a loop over processors is better served by one cpuInfo()
// result, as in BuildSystemReport.
QString ProcessorDescription(int index) { return processorDescription(cpuInfo(), index); }

// The table's names end in an open bracket that the version and ")" complete: "4.09.00.0904"
// becomes "9.0c(4.09.00.0904)". A version not listed, "Unknown" included, comes back unchanged.
QString DirectXVersionName(const QString& version) {
  static const std::pair<const char*, const char*> known[] = {
      {"4.02.0095", "1.0("},    {"4.03.00.1096", "2.0("}, {"4.04.0068", "3.0("},    {"4.05.00.0155", "5.0("},
      {"4.05.01.1721", "5.0("}, {"4.06.00.0318", "6.0("}, {"4.06.02.0436", "6.1("}, {"4.07.00.0700", "7.0("},
      {"4.07.00.0716", "7.0a("}, {"4.08.00.0400", "8.0("}, {"4.08.01.0810", "8.1("}, {"4.08.01.0881", "8.1("},
      {"4.09.00.0900", "9.0("}, {"4.09.00.0901", "9.0a("}, {"4.09.00.0902", "9.0b("}, {"4.09.00.0904", "9.0c("},
      {"4.09.00.0905", "9.0L("}};
  for (const auto& [v, name] : known)
    if (version == QLatin1String(v)) return QLatin1String(name) + version + u')';
  return version;
}

void GetWinVerInfo(TWinVerInfo& info) {
  const TSystemVersion v = GetSystemVersion();
  info.Version[0] = v.major;
  info.Version[1] = v.minor;
  // Keeps the low 16 bits only: 67138 would become 1602.
  info.Version[2] = v.build & 0xFFFF;
  // Stands when os-release cannot be read or has no PRETTY_NAME line.
  info.WinName = QStringLiteral("Linux");
  QFile release(QStringLiteral("/etc/os-release"));
  if (release.open(QIODevice::ReadOnly | QIODevice::Text))
    for (const QByteArray& raw : release.readAll().split('\n'))
      if (raw.startsWith("PRETTY_NAME=")) {
        // 12 is the length of "PRETTY_NAME="; the quotes around the value are removed.
        info.WinName = QString::fromUtf8(raw.mid(12)).trimmed().remove(u'"');
        break;
      }
  utsname u{};
  info.ServicePack = uname(&u) == 0 ? QString::fromLocal8Bit(u.release) : QString();
  info.WinID = QStringLiteral("%1(Version %2.%3 Build %4) %5")
                   .arg(info.WinName)
                   .arg(info.Version[0])
                   .arg(info.Version[1])
                   .arg(info.Version[2])
                   .arg(info.ServicePack);
}

void BuildSystemReport(QStringList& lines, const QString& fileName) {
  if (!MediaInfoDll().Loaded()) return;
  QString file = fileName;
  // Falls back to the file last noted in CurrentMediaInfoFile; if that is no file either, the
  // media section is left out and the system section still follows.
  if (!QFileInfo(file).isFile()) file = CurrentMediaInfoFile;
  if (QFileInfo(file).isFile()) {
    lines << QString() << QString() << kDashes << APIFileInfoStr << kDashes;
    try {
      QStringList analysis;
      // Calls the analysis directly, not through the kept reports, so the file is read afresh and
      // an exception reaches the catch below instead of being swallowed.
      analysisLines(analysis, file);
      if (analysis.isEmpty())
        lines << QStringLiteral("Cannot analyze it. Unsupported format or a junk file.")
              << QStringLiteral("Visit mediainfo homepage to add a bug report or feature request :")
              << QStringLiteral("https://mediaarea.net/en/MediaInfo/Support");
      else
        lines << analysis;
    } catch (...) {
      lines << QStringLiteral(" Cannot open file...");
    }
  }
  lines << QString() << QString() << kDashes << APISystemInfoStr << kDashes;
  const auto cpus = cpuInfo();
  // Lists at most eleven processors, 0 to 10, and stops sooner at the first empty description.
  for (int i = 0; i <= 10; ++i) {
    const QString cpu = processorDescription(cpus, i);
    if (cpu.isEmpty()) break;
    lines << FormatMessageText(QStringLiteral("CPU %d: %s"), i, cpu);
  }
  TWinVerInfo version;
  GetWinVerInfo(version);
  lines << QStringLiteral("OS: ") + version.WinID;
  const QString display = displayName();
  if (!display.isEmpty()) lines << QStringLiteral("Video: ") + display;
  lines << QString() << QStringLiteral("DirectX: ") + DirectXVersionName(directXVersion());
  double total = 0, available = 0;
  // The used share is what is not available: a total of 16000 and 4000 available give 100 - 25 =
  // 75%. The line is left out if either value could not be read.
  if (memoryKb(total, available))
    lines << FormatMessageText(QStringLiteral("Memory: All: %.0n KB, Available: %.0n KB, Used: %.0n%%"), total, available,
                               100.0 - available / total * 100.0);
  // A position outside the 19 entries of kCharsets is reported as charset 0.
  const int charset = CaptionCharset[0];
  lines << QStringLiteral("CodePage: %1, Charset:%2")
               .arg(GetACP())
               .arg(charset >= 0 && std::size_t(charset) < kCharsets.size() ? kCharsets[std::size_t(charset)] : 0);
  QString instructions = QStringLiteral("Instruction: ");
  const std::pair<bool, const char*> sets[] = {{CpuHasMMX, "MMX "},     {CpuHasMMX2, "MMX2 "},         {CpuHasSSE, "SSE "},
                                               {CpuHasSSE2, "SSE2 "},   {CpuHasSSE3, "SSE3 "},         {CpuHas3DNow, "3DNOW "},
                                               {CpuHas3DNowExt, "3DNOWEXT "}, {CpuHas64Bit, "64Bits "}};
  for (const auto& [has, name] : sets)
    if (has) instructions += QLatin1String(name);
  lines << instructions << QString();
  lines << processNames();
}
