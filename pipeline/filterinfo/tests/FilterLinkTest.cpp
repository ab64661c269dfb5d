#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include "foundation/general/FileHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/language/TranslateForm.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/dshowutil/tests/FakeFilters.h"
#include "pipeline/filterinfo/FilterFileReport.h"
#include "pipeline/filterinfo/FilterLink.h"
#include "platform/win32/Program.h"
#include "platform/win32/registry/RegistryApi.h"

namespace {

const GUID kOwnModule = "{7A0C2B71-48F3-4D0B-A7A1-2F3E5D000101}"_guid;
const GUID kPlainModule = "{7A0C2B71-48F3-4D0B-A7A1-2F3E5D000102}"_guid;
const GUID kMissingModule = "{7A0C2B71-48F3-4D0B-A7A1-2F3E5D000103}"_guid;
const GUID kBuiltIn = "{7A0C2B71-48F3-4D0B-A7A1-2F3E5D000104}"_guid;

void RegisterModule(REFCLSID clsid, const QString& path) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT,
                           QStringLiteral("CLSID\\") + GuidToString(clsid) + QStringLiteral("\\InProcServer32"), 0,
                           QString(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            LONG(ERROR_SUCCESS));
  const std::u16string text = path.toStdU16String();
  RegSetValueEx(h, QString(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
  RegCloseKey(h);
}

QStringList Fields(const QStringList& report) { return report.mid(6); }

class FilterInfo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "filterinfo_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setenv("ZUV_CONFIG_HOME", dir.path().toUtf8().constData(), 1);
    InitializeMessageTexts();
    plainFile = dir.filePath(QStringLiteral("decoder.ax"));
    QFile f(plainFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(1234567));
    f.close();
    RegisterModule(kOwnModule, GetProgramFileName());
    RegisterModule(kPlainModule, plainFile);
    RegisterModule(kMissingModule, dir.filePath(QStringLiteral("gone.ax")));
  }
  void TearDown() override {
    FilterLinkLanguageLoader = nullptr;
    unsetenv("ZUV_CONFIG_HOME");
  }
  QTemporaryDir dir;
  QString plainFile;
};

TEST_F(FilterInfo, OwnExecutableReportsItsVersion) {
  QStringList report;
  FilterFileReport(kOwnModule, report);
  const QFileInfo exe(GetProgramFileName());
  ASSERT_EQ(report.size(), 20);
  EXPECT_EQ(report[0], QString());
  EXPECT_EQ(report[1], FileInfoFileNameStr + exe.fileName());
  EXPECT_EQ(report[2], FileInfoPathStr + exe.absolutePath() + u'/');
  EXPECT_TRUE(report[3].startsWith(FileInfoSizeStr));
  EXPECT_TRUE(report[4].startsWith(FileInfoDateTimeStr));
  EXPECT_NE(report[4], FileInfoDateTimeStr + FileInfoUnknownStr);
  EXPECT_EQ(report[5], QString());

  const QString version = GetFileVersionText(GetProgramFileName());
  ASSERT_FALSE(version.isEmpty());
  const QStringList parts = version.split(u'.');
  ASSERT_EQ(parts.size(), 4);
  const QStringList expected{FileInfoCompanyStr,
                             FileInfoDescStr,
                             FileInfoVersionStr + version,
                             FileInfoInterNameStr,
                             FileInfoLegalCopyStr,
                             FileInfoLegalTradeStr,
                             FileInfoOrgNameStr,
                             FileInfoProNameStr + ZuvProgramName,
                             FileInfoProVerStr + version,
                             FileInfoCommentStr,
                             FileInfoMajorVerStr + parts[0],
                             FileInfoMinorVerStr + parts[1],
                             FileInfoReleaseStr + parts[2],
                             FileInfoBuildStr + parts[3]};
  EXPECT_EQ(Fields(report), expected);
  EXPECT_EQ(LastFilterModulePath(), GetProgramFileName());
}

TEST_F(FilterInfo, PlainFileReportsWhatIsKnownAndNoVersion) {
  QStringList report;
  FilterFileReport(kPlainModule, report);
  ASSERT_EQ(report.size(), 20);
  EXPECT_EQ(report[1], FileInfoFileNameStr + QStringLiteral("decoder.ax"));
  EXPECT_EQ(report[2], FileInfoPathStr + QFileInfo(plainFile).absolutePath() + u'/');
  if (QLocale::system().groupSeparator() == QStringLiteral(",")) {
    EXPECT_EQ(report[3], FileInfoSizeStr + QStringLiteral("1,234,567"));
  }
  EXPECT_TRUE(report[3].contains(u'4')) << report[3].toStdString();
  for (const QString& line : Fields(report))
    EXPECT_TRUE(line.endsWith(QStringLiteral("<info not available>"))) << line.toStdString();
  EXPECT_EQ(LastFilterModulePath(), plainFile);
}

TEST_F(FilterInfo, BuiltInAndMissingModules) {
  QStringList report{QStringLiteral("before")};
  FilterFileReport(kBuiltIn, report);
  EXPECT_EQ(report, (QStringList{QString(), QStringLiteral("Zuv Built-In Filter")}));
  EXPECT_TRUE(LastFilterModulePath().isEmpty());

  report = QStringList{QStringLiteral("before")};
  FilterFileReport(kMissingModule, report);
  EXPECT_EQ(report, QStringList{QStringLiteral("before")});
  EXPECT_EQ(LastFilterModulePath(), dir.filePath(QStringLiteral("gone.ax")));
}

TEST_F(FilterInfo, VersionTextIsSplitAtDotsOrCommas) {
  struct Case {
    QString version;
    QStringList parts;
  };
  const QString na = QStringLiteral("<info not available>");
  const Case cases[] = {
      {QStringLiteral("1.2.3.4"), {"1", "2", "3", "4"}},
      {QStringLiteral("1, 2, 3, 4"), {"1", " 2", " 3", " 4"}},
      {QStringLiteral("1.2.3.4.5"), {"1", "2", "3", "4.5"}},
      {QStringLiteral("1.2"), {"1", "2", "", ""}},
      {QStringLiteral("7"), {na, na, na, na}},
      {QString(), {na, na, na, na}},
  };
  for (const Case& c : cases) {
    TCEVersionInfo info;
    info.FFileVersion = c.version;
    info.SplitFileVersion();
    EXPECT_EQ((QStringList{info.FMajorVersion, info.FMinorVersion, info.FRelease, info.FBuild}), c.parts)
        << c.version.toStdString();
  }
  TCEVersionInfo none;
  none.GetInfo(plainFile);
  EXPECT_EQ(none.FMajorVersion, na);
  EXPECT_EQ(none.FCompanyName, na);
}

TEST_F(FilterInfo, DialogHasTheNamedComponentsAndTakesTheLanguage) {
  {
    TFilterLinkInfo form;
    EXPECT_EQ(form.objectName(), QStringLiteral("FilterLinkInfo"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("필터 정보"));
    auto* label1 = form.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label1, nullptr);
    EXPECT_EQ(label1->text(), QStringLiteral("필터 이름:"));
    EXPECT_TRUE(label1->alignment() & Qt::AlignRight);
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("CLSID:"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("기타 정보:"));
    for (const char* n : {"Edit1", "Edit2"}) {
      auto* e = form.findChild<QLineEdit*>(QString::fromLatin1(n));
      ASSERT_NE(e, nullptr) << n;
      EXPECT_TRUE(e->isReadOnly());
    }
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    auto* button = form.findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("확인"));
    EXPECT_TRUE(button->isDefault());
    EXPECT_EQ(form.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->text(), QStringLiteral("이번만 무시하기"));
    EXPECT_EQ(form.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->text(), QStringLiteral("디버그 모드 사용하지 않음"));

    // The button closes the modal dialog with OK.
    QTimer::singleShot(0, button, &QPushButton::click);
    EXPECT_EQ(form.exec(), int(QDialog::Accepted));
  }

  static TMemIniFile* language;
  TMemIniFile file(dir.filePath(QStringLiteral("english.ini")));
  file.WriteString(QStringLiteral("FilterLinkInfo"), QStringLiteral("Caption"), QStringLiteral("Filter info"));
  file.WriteString(QStringLiteral("FilterLinkInfo"), QStringLiteral("Label1.Caption"), QStringLiteral("Filter name:"));
  file.WriteString(QStringLiteral("FilterLinkInfo"), QStringLiteral("CheckBox1.Caption"),
                   QStringLiteral("Ignore this time"));
  language = &file;
  FilterLinkLanguageLoader = [](QWidget* form) { TranslateForm(*language, form); };
  TFilterLinkInfo form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Filter info"));
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Filter name:"));
  EXPECT_EQ(form.CheckBox1->text(), QStringLiteral("Ignore this time"));
  EXPECT_EQ(form.Label2->text(), QStringLiteral("CLSID:"));  // a missing key keeps the text
}

TEST_F(FilterInfo, DialogIsFilledFromAGraphFilter) {
  fake::Graph graph;
  fake::Filter decoder(QStringLiteral("Test Decoder"), kPlainModule);
  ASSERT_EQ(graph.AddFilter(&decoder, u"Test Decoder"), S_OK);

  ComPtr<IEnumFilters> filters;
  ASSERT_EQ(graph.EnumFilters(filters.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IBaseFilter> f = NextItem<IBaseFilter>(filters.Get());
  ASSERT_TRUE(f);
  FILTER_INFO info{};
  ASSERT_EQ(f->QueryFilterInfo(&info), S_OK);

  TFilterLinkInfo form;
  form.ShowFilter(QString::fromUtf16(info.achName), GetFilterClassID(f.Get()));
  EXPECT_EQ(form.Edit1->text(), QStringLiteral("Test Decoder"));
  EXPECT_EQ(form.Edit2->text(), QStringLiteral("{7A0C2B71-48F3-4D0B-A7A1-2F3E5D000102}"));
  QStringList report;
  FilterFileReport(kPlainModule, report);
  EXPECT_EQ(form.Memo1->toPlainText(), report.join(u'\n'));
  EXPECT_TRUE(form.Memo1->toPlainText().contains(QStringLiteral("decoder.ax")));
}

}  // namespace
