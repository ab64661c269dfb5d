// What a running instance does with the messages that reach its application window, and the
// text a second start sends.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "foundation/options/OptionVariables.h"
#include "foundation/startup/Bootstrap.h"
#include "foundation/startup/MessageClass.h"
#include "foundation/strings/MyWideStrings.h"

namespace {

QString Items(TMyWideStrings& list) {
  QStringList out;
  for (int i = 0; i < list.GetCount(); ++i) out << list.Get(i);
  return out.join(u'|');
}

class TRecorder : public TStartupWindows {
 public:
  void InitialiseApplication(int&, char**) override {}
  void SetApplicationTitle(const QString&) override {}
  void CreateMainForm() override {}
  void CreatePlayListForm() override {}
  bool MainFormExists() const override { return mainForm; }
  void ShowMainForm() override {}
  void CloseMainForm() override {}
  void PlayFileList(TMyWideStrings& list, const QString& file) override {
    calls << QStringLiteral("play [%1] %2").arg(Items(list), file);
  }
  void RunArguments(const QStringList& args, bool queue) override {
    calls << QStringLiteral("arguments [%1] %2").arg(args.join(u'|')).arg(queue);
  }
  bool ReOpenSubtitle(const QString& file, QStringList* list, int kk, int time, bool reload, bool update) override {
    calls << QStringLiteral("subtitle %1 %2 %3 %4 %5 %6").arg(file).arg(list != nullptr).arg(kk).arg(time).arg(reload).arg(update);
    return true;
  }
  void MinToTrayProc() override { calls << QStringLiteral("tray"); }
  void SingleInstance() override { calls << QStringLiteral("front"); }
  int SetZuvIeEmulationValue() override { return 0; }
  void ListToList(TMyWideStrings& list, bool check) override {
    calls << QStringLiteral("queue [%1] %2").arg(Items(list)).arg(check);
  }
  bool mainForm = true;
  QStringList calls;
};

TEST(CountedListTest, Records) {
  struct Case {
    QString text;
    QString items;
  } cases[] = {
      {QStringLiteral("5:a.avi\r5:b.avi\r"), QStringLiteral("a.avi|b.avi")},
      {QStringLiteral("5:a.avi|5:b.avi"), QStringLiteral("a.avi|b.avi")},  // any separator, missing at the end
      {QStringLiteral("x:a.avi\r"), QString()},
      {QStringLiteral("0:5:a.avi"), QString()},
      {QStringLiteral("5:a.avi\rjunk"), QStringLiteral("a.avi")},
      {QStringLiteral("99:short"), QStringLiteral("short")},  // a length beyond the text takes the rest
      {QStringLiteral("99999999999:a"), QString()},           // no 32-bit length
      {QStringLiteral("3:a:b\r2:cd"), QStringLiteral("a:b|cd")},
  };
  for (const Case& c : cases) {
    TMyWideStrings list;
    ParseCountedList(c.text, list);
    EXPECT_EQ(Items(list), c.items) << c.text.toStdString();
  }
}

TEST(SubtitleMarkerTest, TakenFromTheFirstMarkedItemAndCutFromAll) {
  TMyWideStrings list;
  list.Add(QStringLiteral("a.avi"));
  list.Add(QStringLiteral("b.avi") + QChar(3) + QStringLiteral("b.smi"));
  list.Add(QStringLiteral("c.avi") + QChar(3) + QStringLiteral("c.smi"));
  EXPECT_EQ(TakeSubtitleMarker(list), QStringLiteral("b.smi"));
  EXPECT_EQ(Items(list), QStringLiteral("a.avi|b.avi|c.avi"));
}

TEST(HandOverTextTest, AddSetsTheCodeAndEmbeddingIsNeverSent) {
  THandOver h = BuildHandOver({QStringLiteral("-embedding"), QStringLiteral("http://x/a b"), QStringLiteral("/Add"),
                               QStringLiteral("/m/B.avi")});
  EXPECT_EQ(h.Code, HandOverQueue);
  EXPECT_EQ(h.Text, QStringLiteral("http://x/a b\r/m/B.avi"));
  h = BuildHandOver({});
  EXPECT_EQ(h.Code, HandOverPlay);
  EXPECT_TRUE(h.Text.isEmpty());
  QTemporaryDir dir;
  QFile(dir.path() + QStringLiteral("/here.avi")).open(QIODevice::WriteOnly);
  const QString old = QDir::currentPath();
  QDir::setCurrent(dir.path());
  h = BuildHandOver({QStringLiteral("here.avi"), QStringLiteral("missing.avi")});
  QDir::setCurrent(old);
  EXPECT_EQ(h.Text, QFileInfo(dir.path() + QStringLiteral("/here.avi")).absoluteFilePath() + QStringLiteral("\rmissing.avi"));
}

class MessageClassTest : public ::testing::Test {
 protected:
  static LRESULT OldProc(HWND, UINT msg, WPARAM, LPARAM) {
    ++oldCalls;
    return msg == WM_COPYDATA ? 42 : 7;
  }
  void SetUp() override {
    oldCalls = 0;
    IsEnqueueToList = false;
    OpenWithFileMode = 0;
    window_ = CreateMessageWindow(&OldProc);
    ASSERT_NE(window_, nullptr);
    messages_ = std::make_unique<TMessageClass>(recorder_, window_);
    messages_->Install();
  }
  void TearDown() override {
    messages_.reset();
    DestroyWindow(window_);
    OpenWithFileMode = 0;
    IsEnqueueToList = false;
  }
  LRESULT Send(ULONG_PTR code, const QString& text) {
    COPYDATASTRUCT data{code, static_cast<DWORD>(text.size() * 2), const_cast<QChar*>(text.constData())};
    return SendMessage(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }
  static inline int oldCalls = 0;
  HWND window_ = nullptr;
  TRecorder recorder_;
  std::unique_ptr<TMessageClass> messages_;
};

TEST_F(MessageClassTest, PlaysSortedFilesThenLoadsTheSubtitle) {
  EXPECT_EQ(Send(HandOverPlay, QStringLiteral("/m/b10.avi\r/m/b9.avi") + QChar(3) + QStringLiteral("/m/b9.smi")), 42);
  EXPECT_EQ(oldCalls, 1);
  EXPECT_EQ(recorder_.calls, (QStringList{QStringLiteral("play [/m/b9.avi|/m/b10.avi] /m/b9.avi"),
                                          QStringLiteral("subtitle /m/b9.smi 0 0 -1 1 1")}));
}

// A second start's switches are taken as a first start takes them, in their order with the
// words they take; a root folder of the same name is a file.
TEST_F(MessageClassTest, SwitchesGoToTheCommandLineInTheirOrder) {
  Send(HandOverPlay, QStringLiteral("/DVD"));
  Send(HandOverQueue, QStringLiteral("/m/b.avi\r/SUB\r/m/a.srt\r/START\r5000"));
  Send(HandOverPlay, QStringLiteral("/tmp\r/m/a.avi"));
  EXPECT_EQ(recorder_.calls, (QStringList{QStringLiteral("arguments [/DVD] 0"),
                                          QStringLiteral("arguments [/m/b.avi|/SUB|/m/a.srt|/START|5000] 1"),
                                          QStringLiteral("play [/m/a.avi|/tmp] /m/a.avi")}));
}

TEST_F(MessageClassTest, QueueCodeAndEnqueueSettingQueue) {
  Send(HandOverQueue, QStringLiteral("/m/a.avi"));
  IsEnqueueToList = true;
  Send(HandOverPlay, QStringLiteral("/m/b.avi"));
  EXPECT_EQ(recorder_.calls, (QStringList{QStringLiteral("queue [/m/a.avi] 1"), QStringLiteral("queue [/m/b.avi] 1")}));
}

TEST_F(MessageClassTest, EmptyAndUnknownHandOversDoNothing) {
  Send(HandOverPlay, QString());
  Send(12345, QStringLiteral("/m/a.avi"));
  EXPECT_TRUE(recorder_.calls.isEmpty());
  EXPECT_EQ(oldCalls, 2);
}

TEST_F(MessageClassTest, OpenWithFileModeAddsFolderFiles) {
  InitializeOptionVariables();
  QTemporaryDir dir;
  for (const char* name : {"Show.E01.avi", "Show.E02.avi", "Other.avi"})
    QFile(dir.path() + u'/' + QString::fromLatin1(name)).open(QIODevice::WriteOnly);
  const QString first = dir.path() + QStringLiteral("/Show.E01.avi");
  const QString second = dir.path() + QStringLiteral("/Show.E02.avi");
  const QString other = dir.path() + QStringLiteral("/Other.avi");
  OpenWithFileMode = 1;  // similar names only
  Send(HandOverPlay, first);
  OpenWithFileMode = 2;  // every file of the kind
  Send(HandOverPlay, second);
  EXPECT_EQ(recorder_.calls, (QStringList{QStringLiteral("play [%1|%2] %1").arg(first, second),
                                          QStringLiteral("play [%1|%2|%3] %3").arg(other, first, second)}));
  FinalizeOptionVariables();
}

TEST_F(MessageClassTest, MinimiseAndFrontRequests) {
  SendMessage(window_, WM_SYSCOMMAND, SC_MINIMIZE | 3, 0);
  SendMessage(window_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ(SendMessage(window_, WM_SINGLE_INSTANCE, 0, 0), 7);
  EXPECT_EQ(recorder_.calls, (QStringList{QStringLiteral("tray"), QStringLiteral("front")}));
}

TEST_F(MessageClassTest, NothingWithoutMainWindowAndOldProcedureBackAfterRestore) {
  recorder_.mainForm = false;
  Send(HandOverPlay, QStringLiteral("/m/a.avi"));
  SendMessage(window_, WM_SINGLE_INSTANCE, 0, 0);
  EXPECT_TRUE(recorder_.calls.isEmpty());
  recorder_.mainForm = true;
  messages_->Restore();
  Send(HandOverPlay, QStringLiteral("/m/a.avi"));
  EXPECT_TRUE(recorder_.calls.isEmpty());
  EXPECT_EQ(oldCalls, 3);
}

}  // namespace
