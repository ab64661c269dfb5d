/*
 * Checks that listing, lookup and path functions reach files by the exact bytes of their names,
 * also when these are not valid UTF-8. The first test fills a temporary folder with plain, hidden,
 * linked, pipe and folder entries and compares what FolderEntries lists with what FileFacts says
 * of each. The second builds absolute names from the current folder.
 */
#include "platform/win32/LocalFiles.h"
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <climits>
#include <unistd.h>
#include "platform/win32/FileNames.h"
#include "platform/win32/Path.h"
#include "tests/support/ByteNamedFile.h"

// Names that are no UTF-8 (Latin-1 bytes) or hold U+FEFF are listed, found and sized by their bytes.
TEST(LocalFiles, NamesInOtherEncodingsAreListedAndFoundByTheirBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray names[] = {"latin\xE9t\xE9.mp4", "bom\xEF\xBB\xBFname.mp4", "plain.mp4", ".hidden"};
  // Sizes run from 10 to 13 in array order, so a size identifies its file: plain.mp4 has 12 bytes.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(WriteByteNamedFile(EncodeFileName(dir.path()) + '/' + names[i], QByteArray(10 + i, 'x')));
  ASSERT_EQ(::mkdir((EncodeFileName(dir.path()) + "/sub\xFF").constData(), 0755), 0);
  // The link target is relative and so resolves inside the temporary folder.
  ASSERT_EQ(::symlink("plain.mp4", (EncodeFileName(dir.path()) + "/link.mp4").constData()), 0);
  ASSERT_EQ(::mkfifo((EncodeFileName(dir.path()) + "/pipe.mp4").constData(), 0644), 0);

  const std::vector<TFolderEntry> entries = FolderEntries(dir.path());
  QStringList listed;
  for (const TFolderEntry& e : entries) listed << e.Name;
  QStringList expected = {QStringLiteral(".hidden"), QStringLiteral("link.mp4"), QStringLiteral("pipe.mp4"), QStringLiteral("plain.mp4"),
                          DecodeFileName(names[1]), DecodeFileName(names[0]), DecodeFileName("sub\xFF")};
  // The listing is expected in QString order, with the hidden entry included.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  for (const TFolderEntry& e : entries) {
    // Each listed name must lead back to the same entry, which fails if decoding lost a byte.
    const TFileFacts facts = FileFacts(JoinFolderName(dir.path(), e.Name));
    EXPECT_TRUE(facts.Exists) << e.Name.toStdString();
    EXPECT_EQ(facts.IsDir, e.IsDir);
    EXPECT_EQ(facts.IsFile, e.IsFile);
    EXPECT_EQ(facts.IsSymLink, e.IsSymLink);
  }
  const QString latin = JoinFolderName(dir.path(), DecodeFileName(names[0]));
  EXPECT_EQ(FileFacts(latin).Size, 10);
  EXPECT_TRUE(FileExists(latin));
  EXPECT_TRUE(DirectoryExists(dir.path() + u'/' + DecodeFileName("sub\xFF")));
  // Letters match in either case, while the escaped bytes must be equal; the result carries the
  // name as stored on disk.
  EXPECT_EQ(FindFileNoCase(dir.path(), DecodeFileName("LATIN\xE9T\xE9.MP4")), latin);
  // 12 is the size of plain.mp4, not of the link itself.
  EXPECT_EQ(FileFacts(JoinFolderName(dir.path(), QStringLiteral("link.mp4"))).Size, 12) << "a link is followed";
  EXPECT_FALSE(FileFacts(JoinFolderName(dir.path(), QStringLiteral("pipe.mp4"))).IsFile) << "a pipe is no file to open";
  EXPECT_FALSE(PathExists(dir.path() + QStringLiteral("/latin\uFFFDt\uFFFD.mp4"))) << "the shown text is not the name";
  EXPECT_TRUE(FolderEntries(dir.path() + QStringLiteral("/missing")).empty());
}

// A relative name goes under the current folder, cleaned, its byte escapes kept.
TEST(LocalFiles, RelativeNamesBecomeAbsoluteByTheirBytes) {
  char cwd[PATH_MAX];
  ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
  const QString here = DecodeFileName(cwd);
  // The dot parts are resolved as text, a/./b/../c becoming a/c, although no such folders were
  // created.
  EXPECT_EQ(AbsoluteFileName(DecodeFileName("a/./b/../c\xE9.mp4")), here + DecodeFileName("/a/c\xE9.mp4"));
  EXPECT_EQ(AbsoluteFileName(QStringLiteral("\uFEFFlead.mp4")), here + QStringLiteral("/\uFEFFlead.mp4"));
  EXPECT_EQ(AbsoluteFileName(QStringLiteral("/abs/x.mp4")), QStringLiteral("/abs/x.mp4"));
}
