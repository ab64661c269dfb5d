// The background search at playback start for a medium without subtitles, against a board of
// the test's own: off, nothing is sent; on with mode 2, the first SAMI that exists is loaded
// and, when asked, saved beside the medium.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "PlaybackTestSupport.h"
#include "foundation/settings/OptionAreaKey.h"
#include "tests/support/HttpsStandIn.h"

namespace {

class OnlineSubtitleSearchTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    ASSERT_TRUE(Server.Ready());
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteString(QStringLiteral("TavrelSearchHost"), Server.Origin());
    Medium = Dir.filePath(QStringLiteral("Documentary_Part.mp4"));
    ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), Medium));
    const QString page = QStringLiteral("<a href=\"%1\">파일1</a>\n<a href=\"%2\">파일1</a>\n")
                             .arg(Server.Url(QStringLiteral("/first.smi")), Server.Url(QStringLiteral("/second.smi")));
    Server.Serve(QStringLiteral("/zboard/search10.php?kw=DOCUME"), page.toUtf8());
    Server.Serve(QStringLiteral("/second.smi"),
                 QByteArrayLiteral("<SAMI><BODY>\n<SYNC Start=0><P Class=KRCC>found online\n</BODY></SAMI>\n"));
  }
  void TearDown() override {
    OnlineCaptionSearchMode = 0;
    OnlineCaptionAutoSave = false;
    PlaybackTest::TearDown();
  }
  THttpsStandIn Server;
  QTemporaryDir Dir;
  QString Medium;
};

TEST_F(OnlineSubtitleSearchTest, OffSendsNothing) {
  OnlineCaptionSearchMode = 0;
  Play({Medium});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  PumpFor(500);
  EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(OnlineSubtitleSearchTest, TheFirstSamiThatExistsIsLoadedAndSavedBesideTheMedium) {
  OnlineCaptionSearchMode = 2;
  OnlineCaptionAutoSave = true;
  Play({Medium});
  const QString beside = Dir.filePath(QStringLiteral("Documentary_Part.smi"));
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(beside); }, 15000));
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FCurrentCaptionText[0].contains(QStringLiteral("found online")); }, 5000));
  QStringList paths;
  for (const THttpsRequest& r : Server.Requests()) paths << r.path;
  EXPECT_EQ(paths.value(0), QStringLiteral("/zboard/search10.php?kw=DOCUME"));
  EXPECT_TRUE(paths.contains(QStringLiteral("/first.smi")));  // asked, and skipped for its 404
  EXPECT_EQ(QFileInfo(MainForm->GetSmiAnalysis(-1, false)->FSmiFileName).fileName(), QStringLiteral("Documentary_Part.smi"));
}

}  // namespace
