// The drop target: what links, text, files and archive members become as messages to the
// target window.
#include "controls/dialogs/tests/DialogTestSupport.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstring>
#include "controls/dialogs/URLDragDrop.h"
#include "platform/win32/FileNames.h"
#include "platform/win32/messages/WindowMessages.h"

namespace {

// Builds drops as other programs would offer them and checks the messages that TURLDragDrop sends
// for them. A message window with recordDrop as its procedure stands in for the player; the
// procedure is a plain function without a context, so it writes to the global list seen, which is
// emptied before each test. Text arrives as WM_DROPFILES and file lists as MsgURLDropFiles, and
// Drop returns true for a lone link or text and false for files. The helpers lay out the shell's
// binary formats byte by byte, so that damaged ones can be made from good ones.
struct TSeen {
  UINT msg;
  QStringList names;  // the text, or the block's names
  bool sameParameters;
};
std::vector<TSeen> seen;

// Copies the text or the names at once, since the parameters are pointers into the sender's memory
// and need not stay valid after the message. A text drop is told by a zero first parameter, with
// the UTF-16 text in the second. For a file list, equal parameters mark names taken straight from
// the source.
LRESULT recordDrop(HWND, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_DROPFILES && w == 0) seen.push_back({msg, {QString::fromUtf16(reinterpret_cast<const char16_t*>(l))}, false});
  else if (msg == MsgURLDropFiles) seen.push_back({msg, DropFilesNames(reinterpret_cast<const void*>(w)), WPARAM(l) == w});
  return 0;
}

// A descriptor group of the given record size, names at byte 72.
QByteArray descriptors(const QStringList& names, bool wide) {
  // A record is 72 bytes of fields and then room for 260 characters: 72 + 520 = 592 wide, 72 + 260
  // = 332 narrow. The zero fill below also ends each name, so a name must stay shorter than 260.
  const int size = wide ? 592 : 332;
  QByteArray group(4 + size * names.size(), '\0');
  const std::uint32_t count = std::uint32_t(names.size());
  std::memcpy(group.data(), &count, 4);
  for (int i = 0; i < names.size(); ++i) {
    // The 4 skips the count in front of the records. The second wide name, for example, starts at
    // 4 + 592 + 72 = 668.
    char* at = group.data() + 4 + i * size + 72;
    if (wide) std::memcpy(at, names[i].utf16(), size_t(names[i].size()) * 2);
    else std::memcpy(at, names[i].toLocal8Bit().constData(), size_t(names[i].toLocal8Bit().size()));
  }
  return group;
}

// An item-ID array whose first list holds the parent folder.
QByteArray idList(const QString& folder) {
  // Three 32-bit numbers: the count of children, the offset of the folder's list and the offset of
  // the one child, which stays zero. The folder's list therefore starts right behind them, at 12.
  QByteArray ida(12, '\0');
  const std::uint32_t count = 1, first = 12;
  std::memcpy(ida.data(), &count, 4);
  std::memcpy(ida.data() + 4, &first, 4);
  // An item's size includes its own two bytes: the 11 characters of /m/pack.zip give 2 + 22 = 24.
  const std::uint16_t cb = std::uint16_t(2 + folder.size() * 2);
  ida.append(reinterpret_cast<const char*>(&cb), 2);
  ida.append(reinterpret_cast<const char*>(folder.utf16()), folder.size() * 2);
  // A zero size ends an item list, so the first two of these bytes close the folder's list.
  ida.append(4, '\0');
  return ida;
}

// The name under which Qt passes on a Windows clipboard format that it has no MIME type for.
QString windowsMime(const char* name) { return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QLatin1String(name)); }

class URLDragDropTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureDialogApplication(); }
  void SetUp() override {
    seen.clear();
    // The window comes first because the drop target is given its handle.
    Target = CreateMessageWindow(&recordDrop);
    Drop = new TURLDragDrop(&Window, Target);
  }
  void TearDown() override { DestroyWindow(Target); }
  QWidget Window;
  HWND Target = nullptr;
  TURLDragDrop* Drop = nullptr;
};

TEST_F(URLDragDropTest, FilesFromAFileManagerAreOneListWithEqualParameters) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/m/a.mkv")), QUrl::fromLocalFile(QStringLiteral("/m/b.mkv"))});
  data.setText(QStringLiteral("/m/a.mkv"));  // some file managers add the names as text
  EXPECT_FALSE(Drop->Drop(data));
  // One message only: the text beside the links must not be sent as a second drop.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].msg, MsgURLDropFiles);
  EXPECT_TRUE(seen[0].sameParameters);
  EXPECT_EQ(seen[0].names, (QStringList{QStringLiteral("/m/a.mkv"), QStringLiteral("/m/b.mkv")}));
}

// A file manager escapes a name's bytes in its link; names that are no UTF-8, or begin with
// U+FEFF, reach the window as the same bytes.
TEST_F(URLDragDropTest, FilesNamedInOtherEncodingsKeepTheirBytes) {
  QMimeData data;
  // Written as raw bytes, because %E9 alone is not valid UTF-8 and the list has to hold exactly
  // what a file manager would send.
  data.setData(QStringLiteral("text/uri-list"), "file:///m/latin%E9t%E9.mkv\r\nfile:///m/%EF%BB%BFlead.mkv\r\n");
  Drop->Drop(data);
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(seen[0].names.size(), 2);
  // Compared after encoding, since the name as a QString cannot hold the byte E9 as ordinary text;
  // what counts is that the file can be opened again.
  EXPECT_EQ(EncodeFileName(seen[0].names[0]), QByteArray("/m/latin\xE9t\xE9.mkv"));
  EXPECT_EQ(EncodeFileName(seen[0].names[1]), QByteArray("/m/\xEF\xBB\xBFlead.mkv"));
}

TEST_F(URLDragDropTest, ALinkAsAddressAndTextIsOneTextMessageOfItsFirstLine) {
  QMimeData link;
  link.setUrls({QUrl(QStringLiteral("http://example.com/v.mp4"))});
  link.setText(QStringLiteral("http://example.com/other.mp4"));
  EXPECT_TRUE(Drop->Drop(link));
  QMimeData text;
  text.setText(QStringLiteral("http://example.com/a.mp4\r\nsecond line"));
  // The text is cut at the line break, so the second line reaches nobody.
  EXPECT_TRUE(Drop->Drop(text));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].msg, UINT(WM_DROPFILES));
  EXPECT_EQ(seen[0].names.front(), QStringLiteral("http://example.com/v.mp4"));  // the first format the source lists
  EXPECT_EQ(seen[1].names.front(), QStringLiteral("http://example.com/a.mp4"));
}

TEST_F(URLDragDropTest, ALinkWithFilesGivesTheTextFirst) {
  QMimeData data;
  data.setUrls({QUrl(QStringLiteral("https://example.com/x")), QUrl::fromLocalFile(QStringLiteral("/m/a.mkv"))});
  Drop->Drop(data);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].msg, UINT(WM_DROPFILES));
  EXPECT_EQ(seen[1].msg, MsgURLDropFiles);
  EXPECT_EQ(seen[1].names, QStringList{QStringLiteral("/m/a.mkv")});
}

TEST_F(URLDragDropTest, ArchiveMembersBecomeZipNamesWithoutTheSourcesList) {
  for (bool wide : {true, false}) {
    // Both rounds run within one test, so SetUp does not empty the list between them.
    seen.clear();
    QMimeData data;
    data.setData(windowsMime("Shell IDList Array"), idList(QStringLiteral("/m/pack.zip")));
    data.setData(windowsMime(wide ? "FileGroupDescriptorW" : "FileGroupDescriptor"),
                 descriptors({QStringLiteral("cd1/a.avi"), QStringLiteral("b.smi")}, wide));
    EXPECT_FALSE(Drop->Drop(data));
    ASSERT_EQ(seen.size(), 1u) << wide;
    EXPECT_EQ(seen[0].msg, MsgURLDropFiles);
    EXPECT_FALSE(seen[0].sameParameters);
    EXPECT_EQ(seen[0].names, (QStringList{QStringLiteral("zip:///m/pack.zip,cd1/a.avi"), QStringLiteral("zip:///m/pack.zip,b.smi")}));
  }
  // A count past the data and an item list without a folder send nothing.
  seen.clear();
  QMimeData broken;
  QByteArray ida = idList(QStringLiteral("/m/pack.zip"));
  // Changes the low byte of the folder's offset from 12 to 200, while the whole array is only 12 +
  // 24 + 4 = 40 bytes long.
  ida[4] = char(200);
  broken.setData(windowsMime("Shell IDList Array"), ida);
  broken.setData(windowsMime("FileGroupDescriptorW"), descriptors({QStringLiteral("a.avi")}, true));
  Drop->Drop(broken);
  // An offset that wraps around when two is added (found by fuzzing: it read far outside).
  QMimeData wrapping;
  QByteArray wrap = idList(QStringLiteral("/m/pack.zip"));
  // The offset becomes 0xFFFFFFFF, and adding two in 32 bits gives 1, which would pass a plain
  // comparison with the length.
  for (int i = 4; i < 8; ++i) wrap[i] = char(0xFF);
  wrapping.setData(windowsMime("Shell IDList Array"), wrap);
  wrapping.setData(windowsMime("FileGroupDescriptorW"), descriptors({QStringLiteral("a.avi")}, true));
  Drop->Drop(wrapping);
  QMimeData shortGroup;
  shortGroup.setData(windowsMime("Shell IDList Array"), idList(QStringLiteral("/m/pack.zip")));
  QByteArray group = descriptors({QStringLiteral("a.avi")}, true);
  group[0] = char(50);
  // The group now claims 50 records but holds 300 bytes, less than the 596 that a single wide one
  // needs with the count.
  group.truncate(300);
  shortGroup.setData(windowsMime("FileGroupDescriptorW"), group);
  Drop->Drop(shortGroup);
  // Covers all three damaged drops together, as the list was last emptied before the first of
  // them.
  EXPECT_TRUE(seen.empty());
}

TEST(DropFilesBlock, TheShellLayoutRoundTrips) {
  const QStringList names{QStringLiteral("/a/b.mkv"), QStringLiteral("/한글/c.mp4"), QStringLiteral("\uFEFFlead.mp4"),
                          DecodeFileName("/m/latin\xE9.mp4")};
  const std::vector<std::uint8_t> block = MakeDropFilesBlock(names);
  // A 20-byte header, then UTF-16 units: each name with its closing zero, and one more zero to end
  // the list, 44 units or 108 bytes in all. The leading U+FEFF counts as a character of its name,
  // and the byte E9 takes a single unit.
  EXPECT_EQ(block.size(), 20u + (8 + 1 + 9 + 1 + 9 + 1 + 13 + 1 + 1) * 2u);
  std::uint32_t offset = 0;
  std::memcpy(&offset, block.data(), 4);
  // The block begins with the offset of its names, which follow directly after the header.
  EXPECT_EQ(offset, 20u);
  EXPECT_EQ(DropFilesNames(block.data()), names);
}

}  // namespace
