// The association in the registry and on the desktop, in a home of its own: the class key and
// the back-up of the extension's earlier class, and the desktop's default application as the
// desktop's own tool reads it.
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "integration/DesktopAssociation.h"
#include "integration/FileAssociation.h"
#include "integration/tests/XdgHome.h"
#include "platform/win32/registry/Registry.h"

namespace {

class AssociationTest : public SettingsTest {
 protected:
  // A missing key, a missing value and an empty value all come back as empty text, so a check
  // against empty text cannot tell them apart.
  static QString ClassesValue(const QString& key, const QString& name) {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    QString value;
    if (reg.OpenKey(u'\\' + key, false)) reg.TryReadString(name, value);
    return value;
  }
  TXdgHome FHome;
};

}  // namespace

// The steps build on one another in the same registry, so their order matters: an earlier class is
// planted, taken over, taken over again and then released.
TEST_F(AssociationTest, TheClassKeyAndTheBackUpOfTheEarlierClass) {
  {
    // The inner scope closes this registry object before the code under test opens the same key.
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\.mp4"), true));
    reg.WriteString(QString(), QStringLiteral("OtherPlayer.mp4"));
  }
  WriteFileAssociation(true, QStringLiteral(".mp4"), QStringLiteral("MP4 file"), 43, QStringLiteral("/opt/icons"),
                       QStringLiteral("/opt/rerudoza"));
  EXPECT_EQ(ClassesValue(QStringLiteral(".mp4"), QString()), QStringLiteral("Rerudoza.mp4"));
  EXPECT_EQ(ClassesValue(QStringLiteral(".mp4"), QStringLiteral("ZuvBackup.bak")), QStringLiteral("OtherPlayer.mp4"));
  // The path is quoted and the index is not, which is the form the read below has to split again.
  EXPECT_EQ(ClassesValue(QStringLiteral("Rerudoza.mp4\\DefaultIcon"), QString()), QStringLiteral("\"/opt/icons\",43"));
  EXPECT_EQ(ClassesValue(QStringLiteral("Rerudoza.mp4\\shell\\Enqueue\\command"), QString()),
            QStringLiteral("\"/opt/rerudoza\" /ADD \"%1\""));
  QString file, description;
  // Starts at a value the call cannot leave behind, as ReadFileAssociation resets it to 0 before
  // looking.
  int index = -1;
  EXPECT_TRUE(ReadFileAssociation(QStringLiteral("mp4"), file, description, index));
  EXPECT_EQ(file, QStringLiteral("/opt/icons"));
  EXPECT_EQ(index, 43);
  EXPECT_EQ(description, QStringLiteral("MP4 file"));
  // Associating again keeps the first back-up; releasing puts it back.
  WriteFileAssociation(true, QStringLiteral("mp4"), QStringLiteral("MP4 file"), 43, QStringLiteral("/opt/icons"),
                       QStringLiteral("/opt/rerudoza"));
  // By now the extension's default is the player's own class. Had the second call saved that, the
  // release below would put the player back in place of the earlier class.
  EXPECT_EQ(ClassesValue(QStringLiteral(".mp4"), QStringLiteral("ZuvBackup.bak")), QStringLiteral("OtherPlayer.mp4"));
  WriteFileAssociation(false, QStringLiteral("mp4"), QStringLiteral("MP4 file"), 43, QStringLiteral("/opt/icons"),
                       QStringLiteral("/opt/rerudoza"));
  EXPECT_EQ(ClassesValue(QStringLiteral(".mp4"), QString()), QStringLiteral("OtherPlayer.mp4"));
  // The class key still exists after the release; the answer is false because the extension's
  // default names the other class again.
  EXPECT_FALSE(ReadFileAssociation(QStringLiteral("mp4"), file, description, index));

  // With write off the enable argument has no effect, so the same call reports false before the
  // verbs are created and true after.
  EXPECT_FALSE(WriteFolderAssociation(false, false, QStringLiteral("/opt/rerudoza")));
  WriteFolderAssociation(true, true, QStringLiteral("/opt/rerudoza"));
  EXPECT_TRUE(WriteFolderAssociation(false, false, QStringLiteral("/opt/rerudoza")));
  WriteAutoPlayHandler(QStringLiteral("PlayDVDMovie"), QStringLiteral(" /dvd"), QStringLiteral("DVD"), true, true,
                       QStringLiteral("/opt/rerudoza"));
  // Empty arguments are enough here, since reading looks only at the verb key.
  EXPECT_TRUE(WriteAutoPlayHandler(QStringLiteral("PlayDVDMovie"), {}, {}, false, false, {}));
  // The program path is not quoted in this command, unlike in the file verbs, and " /dvd" brings
  // its own blank.
  EXPECT_EQ(ClassesValue(QStringLiteral("Rerudoza.AutoRun\\shell\\PlayDVDMovie\\Command"), QString()),
            QStringLiteral("/opt/rerudoza %1 /dvd"));
}

// Needs neither registry nor home, so it does without the fixture; the answers come from the
// shared MIME database installed on the machine.
TEST(DesktopAssociationTypes, AnExtensionSharedWithTextKeepsItsMediaTypes) {
  // Upper case on purpose: the extension is lowered before the lookup.
  EXPECT_TRUE(MimeTypesOfExtension(QStringLiteral("TS")).contains(QStringLiteral("video/mp2t")));
  EXPECT_FALSE(MimeTypesOfExtension(QStringLiteral("ts")).contains(QStringLiteral("text/vnd.trolltech.linguist")));
  // All the types of txt are text types, so the filter would leave nothing and the unfiltered list
  // is returned instead.
  EXPECT_EQ(MimeTypesOfExtension(QStringLiteral("txt")), QStringList{QStringLiteral("text/plain")});
  EXPECT_TRUE(MimeTypesOfExtension(QStringLiteral("unknownext")).isEmpty());
}

// Covers three starting points: video/mp4 has a default to save, Matroska has none, and text/plain
// is a bystander that must not change.
TEST_F(AssociationTest, TheDesktopDefaultComesAndGoesBack) {
  FHome.Application("vlc");
  FHome.Application("gedit");
  FHome.WriteMimeApps("[Default Applications]\nvideo/mp4=vlc.desktop;\ntext/plain=gedit.desktop;\n");
  const QString player = FHome.Program("rerudoza");
  // Saves the old default of video/mp4 and an empty one for Matroska, then names the player for
  // both.
  ApplyDesktopAssociations({QStringLiteral("mp4"), QStringLiteral("mkv")}, {}, false, player);
  EXPECT_EQ(FHome.QueryDefault(QStringLiteral("video/mp4")), QStringLiteral("rerudoza.desktop"));
  EXPECT_EQ(FHome.QueryDefault(QStringLiteral("video/x-matroska")), QStringLiteral("rerudoza.desktop"));
  EXPECT_EQ(FHome.QueryDefault(QStringLiteral("text/plain")), QStringLiteral("gedit.desktop"));
  QFile entry(FHome.Data() + "/applications/rerudoza.desktop");
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(entry.readAll());
  // The path appears bare only while it holds no reserved character, so this also relies on where
  // the test home lies.
  EXPECT_TRUE(text.contains(QStringLiteral("Exec=") + player + QStringLiteral(" %F\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("video/mp4;")));
  // Folders are named in the entry only when folderVerbs is on.
  EXPECT_FALSE(text.contains(QStringLiteral("inode/directory")));

  // Released: mp4 gets its old default back, mkv had none and loses its line.
  ApplyDesktopAssociations({}, {QStringLiteral("mp4"), QStringLiteral("mkv")}, false, player);
  EXPECT_EQ(FHome.QueryDefault(QStringLiteral("video/mp4")), QStringLiteral("vlc.desktop"));
  // Only the player is ruled out, because with the line gone the desktop's tool may still settle
  // on some other program.
  EXPECT_NE(FHome.QueryDefault(QStringLiteral("video/x-matroska")), QStringLiteral("rerudoza.desktop"));

  // The release above dropped the back-up, so this call saves the old default afresh; otherwise
  // the restore below would have nothing to put back. It also takes folders, through folderVerbs.
  ApplyDesktopAssociations({QStringLiteral("mp4")}, {}, true, player);
  EXPECT_EQ(FHome.QueryDefault(QStringLiteral("inode/directory")), QStringLiteral("rerudoza.desktop"));
  // Also takes video/mp4 out of the entry's MimeType line, as the desktop could otherwise still
  // choose the player through it.
  RestoreDesktopAssociation(QStringLiteral("mp4"));
  EXPECT_EQ(FHome.QueryDefault(QStringLiteral("video/mp4")), QStringLiteral("vlc.desktop"));
  // A program path with a blank is quoted as desktop entries want it.
  ApplyDesktopAssociations({QStringLiteral("mp4")}, {}, false, QStringLiteral("/opt/my player/rerudoza"));
  QFile again(FHome.Data() + "/applications/rerudoza.desktop");
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  // A blank is a reserved character, so the whole path is quoted, while %F stays outside the
  // quotes as a field of its own.
  EXPECT_TRUE(QString::fromUtf8(again.readAll()).contains(QStringLiteral("Exec=\"/opt/my player/rerudoza\" %F\n")));
}
