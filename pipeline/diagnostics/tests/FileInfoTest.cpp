// The MediaInfo text against the mediainfo tool, and the system report against /proc.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <unistd.h>
#include "foundation/options/OptionVariables.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "pipeline/diagnostics/MediaInfoDll.h"

namespace {

// False when the program can't be started, runs longer than 60 seconds or exits with an error, so
// callers can skip on a missing tool. The output parameter is written on success only.
bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
  if (out) *out = p.readAllStandardOutput();
  return true;
}

// The file name is fixed and -y overwrites, so a second call with the same directory replaces the
// first clip. The tests use this to change a file under its own name. Returns an empty string when
// ffmpeg fails.
QString makeClip(const QTemporaryDir& dir, const QString& size = QStringLiteral("160x120")) {
  const QString file = dir.filePath(QStringLiteral("clip.mp4"));
  if (!run(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=%1:rate=10:duration=1").arg(size),
                                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("sine=duration=1"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                                      QStringLiteral("-c:a"), QStringLiteral("aac"), file}))
    return QString();
  return file;
}

// "Name   : value" lines of the tool with the padding taken out.
QStringList toolParameters(const QByteArray& out) {
  QStringList lines;
  for (const QString& line : QString::fromUtf8(out).split(u'\n')) {
    // The first " : " splits the line, so a value that holds another one stays whole. Section
    // titles and blank lines have none and drop out.
    const int colon = line.indexOf(QStringLiteral(" : "));
    if (colon < 0) continue;
    lines << line.left(colon).trimmed() + QStringLiteral(" : ") + line.mid(colon + 3).trimmed();
  }
  return lines;
}

// A start asks several times about one file and is answered from one analysis; a file written
// again under the same name is analysed again.
TEST(MediaInfoToStrings, AFileWrittenAgainIsAnalysedAgain) {
  if (!MediaInfoDll().Loaded()) GTEST_SKIP() << "no MediaInfo library";
  QTemporaryDir dir;
  const QString clip = makeClip(dir);
  if (clip.isEmpty()) GTEST_SKIP() << "no ffmpeg tool";
  QStringList first, again;
  MediaInfoToStrings(first, clip);
  MediaInfoToStrings(again, clip);
  EXPECT_EQ(first, again);
  // Makes sure that the width is reported in this form; otherwise its absence at the end of the
  // test would prove nothing.
  ASSERT_FALSE(first.filter(QStringLiteral("160 pixels")).isEmpty());
  ASSERT_FALSE(makeClip(dir, QStringLiteral("320x240")).isEmpty());
  QStringList changed;
  MediaInfoToStrings(changed, clip);
  EXPECT_FALSE(changed.filter(QStringLiteral("320 pixels")).isEmpty());
  EXPECT_TRUE(changed.filter(QStringLiteral("160 pixels")).isEmpty());
}

// The next file of a list is analysed ahead: its start gets that analysis, the file playing keeps
// its own, and a file written again since is analysed again.
TEST(MediaInfoToStrings, AFileReadAheadIsAnsweredAsItIsAndOthersStayTheirOwn) {
  if (!MediaInfoDll().Loaded()) GTEST_SKIP() << "no MediaInfo library";
  // Two directories, because makeClip uses one file name: the clips differ in their directory and
  // size, not in their name.
  QTemporaryDir playing, next;
  const QString current = makeClip(playing), ahead = makeClip(next, QStringLiteral("320x240"));
  if (current.isEmpty() || ahead.isEmpty()) GTEST_SKIP() << "no ffmpeg tool";
  QStringList lines;
  MediaInfoToStrings(lines, current);
  ReadMediaInfoAhead(ahead);
  ReadMediaInfoAhead(next.filePath(QStringLiteral("missing.mp4")));  // nothing to read: nothing done
  MediaInfoToStrings(lines, ahead);
  // The list still held the other clip's text before the call, so finding this path first shows
  // that the list is replaced, not appended to.
  EXPECT_EQ(lines.value(0), ahead);
  EXPECT_FALSE(lines.filter(QStringLiteral("320 pixels")).isEmpty());
  // Asked again after another file was analysed and reported: the answer must be this clip's own,
  // not the latest one.
  MediaInfoToStrings(lines, current);
  EXPECT_FALSE(lines.filter(QStringLiteral("160 pixels")).isEmpty());
  // A third size, so that an old answer (320) can be told from the new one (176).
  ASSERT_FALSE(makeClip(next, QStringLiteral("176x144")).isEmpty());
  ReadMediaInfoAhead(ahead);
  MediaInfoToStrings(lines, ahead);
  EXPECT_FALSE(lines.filter(QStringLiteral("176 pixels")).isEmpty());
  EXPECT_TRUE(lines.filter(QStringLiteral("320 pixels")).isEmpty());
}

TEST(MediaInfoToStrings, EqualsTheMediaInfoTool) {
  if (!MediaInfoDll().Loaded()) GTEST_SKIP() << "no MediaInfo library";
  QTemporaryDir dir;
  const QString clip = makeClip(dir);
  QByteArray out;
  // The checks run from left to right, so the tool is started only when there is a clip for it to
  // read.
  if (clip.isEmpty() || !run(QStringLiteral("mediainfo"), {clip}, &out)) GTEST_SKIP() << "no ffmpeg or mediainfo tool";
  QStringList lines;
  MediaInfoToStrings(lines, clip);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), clip);
  EXPECT_TRUE(lines.contains(QStringLiteral("  General")));
  // The heading may carry a number, as in "Video #1". The anchors and the two spaces keep out
  // parameter lines, which are indented by four.
  EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^  Video( #\\d+)?$"))).size() == 1);
  QStringList ours;
  for (const QString& line : lines)
    if (line.startsWith(QStringLiteral("    "))) ours << line.mid(4).trimmed();
  // Compares order as well as content. Headings are missing on both sides: here by their shorter
  // indent, in the tool's output by the lack of " : ".
  EXPECT_EQ(ours, toolParameters(out));

  // The list is full from the call before, so this also shows that a missing file empties it.
  MediaInfoToStrings(lines, dir.filePath(QStringLiteral("missing.mp4")));
  EXPECT_TRUE(lines.isEmpty());
}

TEST(BuildSystemReport, DescribesThisComputer) {
  if (!MediaInfoDll().Loaded()) GTEST_SKIP() << "no MediaInfo library";
  // A process-wide variable: a name left in it would count as a file playing and add a file part
  // to the report.
  CurrentMediaInfoFile.clear();
  QStringList lines;
  BuildSystemReport(lines, QStringLiteral("/nonexistent/file.avi"));
  // No file and nothing playing: the system part alone.
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines.mid(0, 5), QStringList({QString(), QString(), QString(20, u'-'), QStringLiteral("[System Info]"), QString(20, u'-')}));
  EXPECT_FALSE(lines.contains(QStringLiteral("[File Info]")));

  const long cpus = sysconf(_SC_NPROCESSORS_CONF);
  const QStringList cpuLines = lines.filter(QRegularExpression(QStringLiteral("^CPU \\d+: ")));
  // The report stops at 11 processors: 4 give 4 lines, CPU 0 to CPU 3, while 16 give 11, ending
  // with CPU 10.
  EXPECT_EQ(cpuLines.size(), std::min<long>(cpus, 11));
  EXPECT_TRUE(cpuLines.first().startsWith(QStringLiteral("CPU 0: ")));

  // Memory against /proc/meminfo, within 1 %.
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(meminfo.readAll());
  const double total = QRegularExpression(QStringLiteral("MemTotal:\\s+(\\d+)")).match(text).captured(1).toDouble();
  const QStringList memory = lines.filter(QStringLiteral("Memory: All: "));
  ASSERT_EQ(memory.size(), 1);
  const QString shown = QRegularExpression(QStringLiteral("All: ([\\d,]+) KB")).match(memory.first()).captured(1);
  // The figure has thousands separators, so "16,000,000" must become 16000000 before it is a
  // number; that total may be off by 160000. The copy is needed because remove changes its string
  // and shown is const.
  EXPECT_NEAR(QString(shown).remove(u',').toDouble(), total, total * 0.01);

  // The system's name is left open, but the version in brackets must read the same on every
  // machine.
  EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^OS: .+\\(Version 6\\.1 Build 7601\\) "))).size() == 1);
  EXPECT_TRUE(lines.contains(QStringLiteral("DirectX: Unknown")));
  // The running processes end the report; this test program is one of them.
  EXPECT_TRUE(lines.contains(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName()));

  QTemporaryDir dir;
  const QString clip = makeClip(dir);
  // A plain return, not a skip, so the checks already made still count as a passed test.
  if (clip.isEmpty()) return;
  lines.clear();
  BuildSystemReport(lines, clip);
  // With a file, its part comes first and has the same head as the system part above: two blank
  // lines, a rule, the title at 3, a rule, then the path at 5.
  EXPECT_EQ(lines.indexOf(QStringLiteral("[File Info]")), 3);
  EXPECT_EQ(lines[5], clip);
}

TEST(DirectXVersionName, KnownAndUnknownVersions) {
  EXPECT_EQ(DirectXVersionName(QStringLiteral("4.09.00.0904")), QStringLiteral("9.0c(4.09.00.0904)"));
  // A version without a known name comes back unchanged; a known one gets its name in front and
  // keeps the number in brackets.
  EXPECT_EQ(DirectXVersionName(QStringLiteral("4.09.00.0906")), QStringLiteral("4.09.00.0906"));
  EXPECT_EQ(DirectXVersionName(QStringLiteral("Unknown")), QStringLiteral("Unknown"));
}

}  // namespace
