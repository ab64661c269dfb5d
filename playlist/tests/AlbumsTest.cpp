// Albums in a settings store of the test's own: the default album, albums kept as values and in
// files, registering playlist files, the album commands and what the next start shows.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QLineEdit>
#include <QFile>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "platform/vcl/MessageBox.h"
#include "playlist/AlbumValues.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/PlayListEditForm.h"

namespace {

// The full path of an album's key, as KeyExists() and TStoreKeyBlock take it.
QString WideAlbum(const QString& name) { return SettingsRegistryKey + QStringLiteral("WideAlbum\\") + name; }

// Gives each test a fresh store, a host that parses playlist files and a form started on them. The
// form's destructor and constructor play the part of closing and starting the program, which
// Restart() uses to see what was kept.
class Albums : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static. The object is made once and shared by all tests of the process.
    static int argc = 1;
    static char name[] = "playlist_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    InitializeOptionVariables();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    // These options and the folder have to be in place before the form is made at the end, because
    // its constructor already loads the default album.
    EmptyPlayList = false;
    AutoGetPlayListTitle = false;
    QDir().mkpath(GetPlayListFolder());
    // The albums' playlist files: the "FileN=" lines of a VUV file, the lines of any other.
    Host.Parser = [this](int&, QString& s, QString&, const QString&) {
      QFile f(s);
      if (!f.open(QIODevice::ReadOnly)) return false;
      // Only files that could be opened are recorded.
      Parsed << s;
      const QByteArray bytes = f.readAll();
      // A file starting with FF FE is UTF-16: the mark is skipped and the remaining bytes halved
      // to get the number of characters. Anything else is read as UTF-8.
      const QString text = bytes.startsWith("\xFF\xFE")
                               ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
                               : QString::fromUtf8(bytes);
      const bool vuv = text.startsWith(QStringLiteral("[playlist]"));
      static const QRegularExpression file(QStringLiteral("^File\\d+=(.*)$"));
      for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = file.match(line);
        // In a VUV file only lines such as "File2=/m/a.mp3" count and give "/m/a.mp3"; the header
        // and other keys are passed over.
        if (vuv && !m.hasMatch()) continue;
        // Uses the global PlayListForm because the fixture's Form is still empty while the
        // constructor loads an album.
        PlayListForm->AddFileToList(vuv ? m.captured(1) : line, QString(), 1, 0);
      }
      return true;
    };
    // Answers every question with yes, so no test waits for a user, and keeps the texts for
    // counting. The former handler is put back in TearDown().
    FOldBox = SetMessageBoxHandler([this](HWND, const QString& text, const QString&, UINT) {
      Boxes << text;
      return IDYES;
    });
    Form = std::make_unique<TPlayListForm>(&Host);
  }
  void TearDown() override {
    // The form goes first, while the store, the host and the message handler it may use on closing
    // are still there.
    Form.reset();
    SetMessageBoxHandler(FOldBox);
    TPlayListEditForm::SetModalHandler(nullptr);
    EmptyPlayList = true;
    SettingsTest::TearDown();
  }
  // FPlayList points at the list on show, which can also be the play queue.
  QStringList Names() const {
    QStringList names;
    for (int i = 0; i < Form->FPlayList->GetCount(); ++i) names << Form->FPlayList->Get(i);
    return names;
  }
  // Entries read as "name:number", where the number is the item data: 1 for the default album, 0
  // for an ordinary one and -100 for the play queue.
  QStringList BoxEntries() const {
    QStringList entries;
    for (int i = 0; i < Form->AlbumBox->count(); ++i)
      entries << Form->AlbumBox->itemText(i) + u':' + QString::number(Form->AlbumBox->itemData(i).toInt());
    return entries;
  }
  void Restart() {
    // The old form has to be gone before the new one is built, since closing saves the album that
    // the next start reads. A plain assignment would construct the new form first.
    Form.reset();
    Form = std::make_unique<TPlayListForm>(&Host);
  }
  // Declared before Form, which holds its address, so that it is destroyed after it.
  THeadlessPlayListHost Host;
  std::unique_ptr<TPlayListForm> Form;
  QStringList Parsed, Boxes;
  TMessageBoxHandler FOldBox;
};

TEST_F(Albums, TheDefaultAlbumIsKeptInItsFileUnlessEmptyPlayListIsSet) {
  // The first start points the default album at "Default.vpl".
  {
    TStoreKeyBlock key(WideAlbum(QStringLiteral("(Default Album)")), false);
    ASSERT_TRUE(key.Open());
    // The path of an album's playlist file is the unnamed value of its key, read here while the
    // block keeps that key open.
    EXPECT_EQ(SettingsStore->ReadString(QString()), GetPlayListFolder() + QStringLiteral("Default.vpl"));
  }
  EXPECT_EQ(Form->FCurrAlbum, BaseAlbum);
  // Added out of alphabetical order, so the check after the restart also shows that the order is
  // kept.
  for (const char* f : {"/m/b.mp3", "/m/a.mp3"}) Form->AddFileToList(QLatin1String(f), QString(), 1, 0);
  Restart();
  EXPECT_TRUE(QFile::exists(GetPlayListFolder() + QStringLiteral("Default.vpl")));
  EXPECT_EQ(Names(), (QStringList{"/m/b.mp3", "/m/a.mp3"}));
  // With "EmptyPlayList" nothing of it survives.
  EmptyPlayList = true;
  Restart();
  EXPECT_TRUE(Names().isEmpty());
  Form->AddFileToList(QStringLiteral("/m/c.mp3"), QString(), 1, 0);
  Form->WriteCurrAlbum(false);
  // Saving with the option set removes both the playlist file and the album's key.
  EXPECT_FALSE(QFile::exists(GetPlayListFolder() + QStringLiteral("Default.vpl")));
  EXPECT_FALSE(SettingsStore->KeyExists(WideAlbum(QStringLiteral("(Default Album)"))));
}

TEST_F(Albums, ValueItemsComeFirstThenTheFileAndSurviveASave) {
  const QString file = GetPlayListFolder() + QStringLiteral("mix.m3u");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("/m/from-file.mp3\n");
  }
  {
    TStoreKeyBlock key(WideAlbum(QStringLiteral("Mix")), true);
    SettingsStore->WriteString(QString(), file);
    // As an older program stored them.
    SettingsStore->WriteString(QStringLiteral("First"), QStringLiteral("/m/one.mp3*215000*1*4096*http://img/1.jpg*ext"));
    // The play mode lies among the album's values but must not show up as an entry: the list below
    // has two names, one from a value and one from the file.
    SettingsStore->WriteString(AlbumPlayModeValue, QStringLiteral("2"));
  }
  Form->LoadAlbumList();
  EXPECT_EQ(BoxEntries(), (QStringList{BaseAlbum + ":1", "Mix:0"}));
  Form->LoadAlbum(QStringLiteral("Mix"), false);
  EXPECT_EQ(Names(), (QStringList{"/m/one.mp3", "/m/from-file.mp3"}));
  // The value's name is the title and its data is split at "*": the first part is the file, the
  // second the run time 215000, the fourth the size 4096 and the fifth the image.
  EXPECT_EQ(Form->FPlayList->Get2(0), QStringLiteral("First"));
  EXPECT_EQ(Form->FPlayList->GetRunTime(0), 215000);
  EXPECT_EQ(Form->FPlayList->GetFileSize(0), 4096);
  EXPECT_EQ(Form->FPlayList->GetItem(0)->ImageURL(), QStringLiteral("http://img/1.jpg"));
  EXPECT_EQ(Form->FNextPlayMode, 2);

  // Kept as values: names holding "*" and titles that agree in their first 255 characters.
  TStoreKeyBlock(WideAlbum(QStringLiteral("Values")), true);
  // The unnamed block above creates the key and closes it at once. Without a playlist file the
  // album keeps its entries as values.
  Form->LoadAlbumList();
  Form->LoadAlbum(QStringLiteral("Values"), false);
  // Both titles are 301 characters long and differ only in the last one. Value names cut to 255
  // characters would be equal, and the second entry would replace the first.
  const QString longTitle(300, u'x');
  Form->AddFileToList(QStringLiteral("/m/a*b.mp3"), longTitle + u'1', 1, 1000);
  Form->AddFileToList(QStringLiteral("http://host/x?q=*"), longTitle + u'2', 1, 2000);
  Form->WriteCurrAlbum(false);
  // Going to another album and back makes the entries come from the store and not from the list in
  // memory.
  Form->LoadAlbum(BaseAlbum, false);
  Form->LoadAlbum(QStringLiteral("Values"), false);
  EXPECT_EQ(Names(), (QStringList{"/m/a*b.mp3", "http://host/x?q=*"}));
  // The "*" at the end of the second name must not shift the parts after it, or the run time would
  // be wrong.
  EXPECT_EQ(Form->FPlayList->GetRunTime(1), 2000);
}

TEST_F(Albums, PlayListFilesOfTheFolderBecomeAlbumsWithUniqueNames) {
  {
    TStoreKeyBlock key(WideAlbum(QStringLiteral("Mix")), true);
    ASSERT_TRUE(key.Open());
  }
  QFile f(GetPlayListFolder() + QStringLiteral("Mix.vpl"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // An empty file is enough, as only its name counts here.
  f.close();
  Form->LoadAlbumList();
  EXPECT_TRUE(BoxEntries().contains(QStringLiteral("Mix(1):0")));
  TStoreKeyBlock key(WideAlbum(QStringLiteral("Mix(1)")), false);
  ASSERT_TRUE(key.Open());
  // The album "Mix" already has a key, so the file "Mix.vpl" is registered as "Mix(1)", with its
  // path in the unnamed value.
  EXPECT_EQ(SettingsStore->ReadString(QString()), f.fileName());
}

TEST_F(Albums, CommandsMakeRenameAndDeleteAlbums) {
  QString typed = QStringLiteral("Road");
  bool keepFile = false;
  // Stands in for the dialog and returns 1 to accept it. The captures are by reference, so
  // changing `typed` sets the name for the next command; TearDown() removes the handler, which
  // must not run once these locals are gone.
  TPlayListEditForm::SetModalHandler([&](TPlayListEditForm& form) {
    form.NameEdit->setText(typed);
    form.FileCheck->setChecked(keepFile);
    return 1;
  });
  Form->AddFileToList(QStringLiteral("/m/a.mp3"), QString(), 1, 0);
  // Command 0 makes an album, 1 renames the shown one and 3 deletes it.
  Form->AlbumMenuClick(0);
  EXPECT_EQ(Form->FCurrAlbum, QStringLiteral("Road"));
  EXPECT_TRUE(Names().isEmpty());
  Form->AddFileToList(QStringLiteral("/m/r.mp3"), QString(), 1, 0);
  // A name holding "\\" would name another key: refused.
  typed = QStringLiteral("A\\B");
  Form->AlbumMenuClick(1);
  EXPECT_EQ(Form->FCurrAlbum, QStringLiteral("Road"));
  // The refusal shows one message and leaves the name alone.
  EXPECT_EQ(Boxes.size(), 1);
  typed = QStringLiteral("Trip");
  Form->AlbumMenuClick(1);
  EXPECT_EQ(Form->FCurrAlbum, QStringLiteral("Trip"));
  // Renaming carries the entries over to the new key and removes the old one.
  EXPECT_EQ(Names(), QStringList{"/m/r.mp3"});
  EXPECT_FALSE(SettingsStore->KeyExists(WideAlbum(QStringLiteral("Road"))));
  // Deleting shows the default album again and removes only that album's key.
  Form->AlbumMenuClick(3);
  EXPECT_EQ(Form->FCurrAlbum, BaseAlbum);
  // The entry added before "Road" was made is back, so making the new album had saved the default
  // one.
  EXPECT_EQ(Names(), QStringList{"/m/a.mp3"});
  EXPECT_FALSE(SettingsStore->KeyExists(WideAlbum(QStringLiteral("Trip"))));
  EXPECT_TRUE(SettingsStore->KeyExists(WideAlbum(QStringLiteral("(Default Album)"))));
  // The default album is never deleted.
  Form->AlbumMenuClick(3);
  EXPECT_TRUE(SettingsStore->KeyExists(WideAlbum(QStringLiteral("(Default Album)"))));
}

TEST_F(Albums, AQueueShownAtExitIsNotTheNextStartsAlbum) {
  // Creates the key and closes it again, which is enough for the list to show an empty album.
  TStoreKeyBlock(WideAlbum(QStringLiteral("Work")), true);
  Form->LoadAlbumList();
  Form->LoadAlbum(QStringLiteral("Work"), false);
  Form->AddFileToList(QStringLiteral("/m/w.mp3"), QString(), 1, 0);
  Form->SetPosition(0);
  Form->AddSelectedToPlayQueue();
  // The queue gets its line in the box, at the top, with the first song put into it.
  ASSERT_EQ(BoxEntries().first(), TempPlayQueue + ":-100");
  // Chosen in the album box: the shown album is saved first.
  Form->AlbumBox->setCurrentIndex(0);
  // Called directly, because QComboBox does not signal a user's choice when the index is set by
  // code.
  Form->AlbumBoxSelect();
  // The shown list is now the form's own queue, which is not an album that could be loaded at the
  // next start.
  EXPECT_EQ(Form->FPlayList, &Form->FPlayQueue);
  Restart();
  EXPECT_EQ(Form->FCurrAlbum, QStringLiteral("Work"));
  // The song was never saved explicitly; it is there because the album was written when the queue
  // replaced it on show.
  EXPECT_EQ(Names(), QStringList{"/m/w.mp3"});
}

}  // namespace
