// The shader editor and the combination dialog, offscreen, over a recording main window and a
// program folder of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include "platform/gfx/D3DX9.h"
#include "platform/win32/Program.h"
#include "video/tools/ShaderCombineForm.h"
#include "video/tools/ShaderEditorForm.h"
#include "video/tools/ShaderFiles.h"
#include "video/tools/ShaderHost.h"

namespace {

// Both names are plain members handed out by reference, so what a form writes through them is what
// the tests read back. Applies and loads are logged in call order.
struct TRecordingHost : TShaderHost {
  QString current, combination;
  QStringList calls;
  QString& CurrentPixelShader() override { return current; }
  QString& CombinePixelShader() override { return combination; }
  QString ApplyShader(int index, const QString& source, const QString& profile) override {
    // The source is reduced to "text" or "-" to keep the log short. With an empty source and
    // profile the entry is "apply 0 - ", trailing space included.
    calls << QStringLiteral("apply %1 %2 %3").arg(index).arg(source.isEmpty() ? QStringLiteral("-") : QStringLiteral("text"), profile);
    return QStringLiteral("OK!");
  }
  void LoadPixelShader(const QString& name, bool stereo) override {
    // The bool is logged as a number, so false ends the entry in 0.
    calls << QStringLiteral("load %1 %2").arg(name).arg(stereo);
  }
  void LoadLanguage(QObject*) override {}
};

class ShaderToolsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "shader_tools";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is reused. It keeps
    // references to argc and argv, which is why they are static above.
    if (!QApplication::instance()) new QApplication(argc, argv);
    RegisterShaderCompilerModule();
  }
  void SetUp() override {
    // The program folder is shared by the whole process, so it is saved here and put back in
    // TearDown. ShaderFolder() is asked only after the switch, so that the folder made is the one
    // under FDir.
    FOldFolder = GetProgramFolder();
    SetProgramFolder(FDir.path() + u'/');
    QDir().mkpath(ShaderFolder());
  }
  void TearDown() override { SetProgramFolder(FOldFolder); }
  // A failed ASSERT leaves only this helper, not the calling test. The file is closed when f goes
  // out of scope, so its bytes are on disk before a form reads them.
  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(ShaderFolder() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Runs the event loop in slices of up to 20 ms until done() holds, since answers from another
  // thread reach the form only through this thread's events. done() is tested before the deadline,
  // so a condition that already holds succeeds at once.
  static bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }
  QTemporaryDir FDir;
  QString FOldFolder;
  TRecordingHost host;
};

const char* kBlur = "// blur.txt=ps_2_0\nsampler s0 : register(s0);\n"
                    "float4 main(float2 tex : TEXCOORD0) : COLOR { return tex2D(s0, tex); }\n";

}  // namespace

TEST_F(ShaderToolsTest, TheEditorLoadsChecksRewritesAndSaves) {
  Write(QStringLiteral("blur.txt"), kBlur);
  TShaderEditorForm editor(host, nullptr);
  editor.show();
  EXPECT_EQ(editor.TntComboBox1->currentText(), QStringLiteral("blur.txt"));
  EXPECT_EQ(editor.ComboBox2->currentText(), QStringLiteral("ps_2_0"));
  EXPECT_TRUE(editor.Memo1->toPlainText().startsWith(QStringLiteral("// blur.txt=ps_2_0\n")));
  EXPECT_EQ(editor.ListBox1->count(), 79);

  // The check runs a moment after the last edit, off the window's thread.
  ASSERT_TRUE(WaitFor([&] { return editor.CompilesAnswered() >= 1; }));
  EXPECT_EQ(editor.Memo2->toPlainText(), QStringLiteral("Compile OK!"));
  // The count is taken before the edit, so the wait below needs a newer answer and is not
  // satisfied by the first check's.
  const int before = editor.CompilesAnswered();
  editor.Memo1->appendPlainText(QStringLiteral("float4 broken() : COLOR { return nothing_here; }"));
  ASSERT_TRUE(WaitFor([&] { return editor.CompilesAnswered() > before; }));
  EXPECT_TRUE(editor.Memo2->toPlainText().contains(QStringLiteral("nothing_here"))) << editor.Memo2->toPlainText().toStdString();

  // The profile names itself on the first line.
  editor.Memo1->setPlainText(QString::fromLatin1(kBlur));
  editor.ComboBox2->setCurrentText(QStringLiteral("ps_3_0"));
  // "sampler" has to follow the first line directly: the old profile line is replaced, not pushed
  // down below a new one.
  EXPECT_TRUE(editor.Memo1->toPlainText().startsWith(QStringLiteral("// blur.txt=ps_3_0\nsampler")));
  // Text without a profile line gets one put on top, built from the file name and profile still
  // selected, here blur.txt and ps_3_0.
  editor.Memo1->setPlainText(QStringLiteral("sampler s0;"));
  editor.RewriteProfileLine();
  EXPECT_EQ(editor.Memo1->toPlainText(), QStringLiteral("// blur.txt=ps_3_0\nsampler s0;"));

  // Saved as UTF-16 little-endian with its mark; a name with a folder part is refused.
  editor.Save();
  QFile saved(ShaderFolder() + QStringLiteral("blur.txt"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE/\0/\0"));
  EXPECT_EQ(ReadShaderFile(QStringLiteral("blur.txt")), QStringLiteral("// blur.txt=ps_3_0\nsampler s0;"));
  // This name stays selected for both Save and Delete below, so neither may act: nothing appears
  // beside the shader folder, and blur.txt survives.
  editor.TntComboBox1->setCurrentText(QStringLiteral("../escape.txt"));
  editor.Save();
  EXPECT_FALSE(QFile::exists(FDir.path() + QStringLiteral("/escape.txt")));
  editor.Delete();
  EXPECT_TRUE(QFile::exists(ShaderFolder() + QStringLiteral("blur.txt")));

  // Test and Stop go through the main window.
  editor.TntComboBox1->setCurrentText(QStringLiteral("blur.txt"));
  // Test passes the memo's text with the selected profile. Stop applies an empty source at the
  // same index and clears the current name. The memo then shows what ApplyShader returned.
  editor.Test();
  EXPECT_EQ(host.current, QStringLiteral("blur.txt"));
  editor.Stop();
  EXPECT_TRUE(host.current.isEmpty());
  EXPECT_EQ(host.calls, (QStringList{QStringLiteral("apply 0 text ps_3_0"), QStringLiteral("apply 0 - ")}));
  EXPECT_EQ(editor.Memo2->toPlainText(), QStringLiteral("OK!"));

  // An intrinsic's help: the signature a statement, the description below it.
  editor.ListBox1->itemClicked(editor.ListBox1->item(0));
  EXPECT_EQ(editor.Memo2->toPlainText(), QStringLiteral("abs(value a);\nAbsolute value (per component)."));
  editor.Delete();
  EXPECT_FALSE(QFile::exists(ShaderFolder() + QStringLiteral("blur.txt")));
}

TEST_F(ShaderToolsTest, WithoutAShaderFolderTheEditorStartsEmpty) {
  // Undoes the folder that SetUp made.
  QDir(ShaderFolder()).removeRecursively();
  TShaderEditorForm editor(host, nullptr);
  editor.show();
  EXPECT_EQ(editor.TntComboBox1->count(), 0);
  EXPECT_TRUE(editor.Memo1->toPlainText().isEmpty());
}

TEST_F(ShaderToolsTest, TheCombinationKeepsItsOrder) {
  // Only a.txt exists on disk, so the file box offers one name while the combination still lists
  // all three: its entries need no file.
  Write(QStringLiteral("a.txt"), kBlur);
  host.combination = QStringLiteral("a.txt\nb.txt\nc.txt");
  TShaderCombineForm form(host, nullptr);
  form.FDefShaderList = host.combination;
  form.FillList();
  EXPECT_EQ(form.TntComboBox1->count(), 1);
  form.TntListBox1->setCurrentRow(0);
  form.Up();  // nothing above the first
  form.TntListBox1->setCurrentRow(2);
  form.Down();  // nothing below the last
  EXPECT_EQ(form.ListText(), QStringLiteral("a.txt\nb.txt\nc.txt"));
  form.TntListBox1->setCurrentRow(1);
  // Removing b.txt leaves row 1 selected, which is now c.txt, so the following Up swaps c.txt
  // above a.txt.
  form.Delete();
  EXPECT_EQ(form.ListText(), QStringLiteral("a.txt\nc.txt"));
  EXPECT_EQ(form.TntListBox1->currentRow(), 1);
  form.Up();
  EXPECT_EQ(form.ListText(), QStringLiteral("c.txt\na.txt"));
  // Test stores the list in the host and makes the marker name current, then goes through
  // LoadPixelShader, not ApplyShader as the editor does.
  form.Test();
  EXPECT_EQ(host.combination, QStringLiteral("c.txt\na.txt"));
  EXPECT_EQ(host.current, QStringLiteral("_*ShaderCombine*_"));
  form.Stop();
  EXPECT_TRUE(host.current.isEmpty());
  EXPECT_EQ(host.calls, (QStringList{QStringLiteral("load _*ShaderCombine*_ 0"), QStringLiteral("apply 0 - ")}));
}

TEST_F(ShaderToolsTest, OkKeepsTheCombinationAndReloadsItWhenItIsInUse) {
  host.combination = QStringLiteral("a.txt");
  // The marker as current shader means the combination is in use; this is what makes OK reload it.
  host.current = QStringLiteral("_*ShaderCombine*_");
  // The handler stands in for the modal run: it works on the form and returns the dialog's result,
  // 1 for OK and 2 for Cancel.
  TShaderCombineForm::SetModalHandler([](TShaderCombineForm& f) {
    f.TntComboBox1->setCurrentText(QStringLiteral("b.txt"));
    f.Add();
    return 1;
  });
  EditShaderCombination(host, nullptr);
  EXPECT_EQ(host.combination, QStringLiteral("a.txt\nb.txt"));
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("load _*ShaderCombine*_ 0")});
  // Cancel keeps what was there.
  TShaderCombineForm::SetModalHandler([](TShaderCombineForm& f) {
    f.TntListBox1->clear();
    return 2;
  });
  EditShaderCombination(host, nullptr);
  EXPECT_EQ(host.combination, QStringLiteral("a.txt\nb.txt"));
  // The handler is static and would otherwise stay set for later tests in the process.
  TShaderCombineForm::SetModalHandler(nullptr);
}
