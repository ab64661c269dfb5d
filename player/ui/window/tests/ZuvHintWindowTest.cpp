// Hints: the control's hint below the pointer, kept clear of the monitor's bottom and right
// edges, gone when the pointer leaves.
#include <QHelpEvent>
#include <QScreen>
#include "controls/SkinButton.h"
#include "controls/SkinPanel.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/window/ZuvHintWindow.h"

TEST_F(PlaybackTest, TheControlUnderThePointerShowsItsHintUntilThePointerLeaves) {
  MainForm->resize(640, 400);
  PumpFor(100);
  ASSERT_FALSE(MainForm->FSkinPanelList.empty());
  TSkinPanel* panel = MainForm->FSkinPanelList.back();
  auto* button = new TSkinButton(panel);
  button->SetParent(panel);
  button->SetBounds(300, 0, 20, 10);
  button->Hint = QStringLiteral("다음 파일");
  QWidget* window = panel->Handle();
  const QPoint local(305, 5);
  QHelpEvent help(QEvent::ToolTip, local, window->mapToGlobal(local));
  QCoreApplication::sendEvent(window, &help);
  auto* shown = dynamic_cast<TZuvHintWindow*>(ApplicationHintWindow());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->FWideHint, QStringLiteral("다음 파일"));
  EXPECT_GE(shown->geometry().top(), window->mapToGlobal(local).y() - 80);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(window, &leave);
  EXPECT_EQ(ApplicationHintWindow(), nullptr);

  // A Qt widget's tooltip shows in the same window.
  QWidget plain(MainForm);
  plain.setToolTip(QStringLiteral("Balance"));
  QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), plain.mapToGlobal(QPoint(1, 1)));
  QCoreApplication::sendEvent(&plain, &tip);
  shown = dynamic_cast<TZuvHintWindow*>(ApplicationHintWindow());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->FWideHint, QStringLiteral("Balance"));
  QCoreApplication::sendEvent(&plain, &leave);
  EXPECT_EQ(ApplicationHintWindow(), nullptr);

  // Below the pointer, unless that is within 80 pixels of the monitor's bottom.
  const int h = QGuiApplication::primaryScreen()->geometry().height();
  ShowApplicationHint(QPoint(10, 100), QStringLiteral("Stop"));
  ASSERT_NE(ApplicationHintWindow(), nullptr);
  EXPECT_EQ(ApplicationHintWindow()->geometry().top(), 120);
  ShowApplicationHint(QPoint(10, h - 30), QStringLiteral("Stop"));
  EXPECT_EQ(ApplicationHintWindow()->geometry().top(), h - 30 + 20 - 80);
  HideApplicationHint();
}
