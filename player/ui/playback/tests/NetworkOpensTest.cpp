// The network open windows: the FTP window shows over the main window and makes the address it
// opens from what the user typed.
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include <QLineEdit>
#include "player/ui/window/NetworkOpenForms.h"

namespace {

TEST_F(PlaybackTest, TheFtpWindowOpensOverTheMainWindow) {
  MainForm->FTPOpenMenuClick(nullptr);
  ASSERT_TRUE(MainForm->FFTPOpenForm);
  TFTPOpenForm* form = MainForm->FFTPOpenForm;
  ASSERT_TRUE(WaitFor([form] { return form->isVisible(); }, 2000));
  const QPoint offset = form->frameGeometry().center() - MainForm->frameGeometry().center();
  EXPECT_LE(offset.manhattanLength(), 8) << offset.x() << "," << offset.y();
  // The login goes into the address, escaped; an empty host makes none.
  form->edtHost->setText(QStringLiteral("host/dir/f.mp3"));
  form->edtUser->setText(QStringLiteral("me"));
  form->edtPassword->setText(QStringLiteral("p@ss"));
  EXPECT_EQ(form->Address(), QStringLiteral("ftp://me:p%40ss@host/dir/f.mp3"));
  form->edtHost->clear();
  EXPECT_TRUE(form->Address().isEmpty());
  form->close();
}

}  // namespace
