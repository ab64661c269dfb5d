// The common show step of the program's other windows: every top-level window of ours gets its
// texts, font colour and scale once, when it is first shown (the windows' owner hook runs it); on
// every show of the main window it is put back on a screen when it lies outside all of them.
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include "controls/SkinLabel.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/OwnedWindows.h"
#include "player/MainForm.h"

// Its texts from the language file in use, as the main window's own are: a window that
// translates itself on showing reads the same texts again. Once more when the show is over, for
// the lists a window fills as it shows.
void TMainForm::InstallFormShowHook() {
  SetFirstShowStep(
      [](QWidget* w) {
        if (MainForm) {
          MainForm->LoadLanguage(w);
          QTimer::singleShot(0, w, [w] {
            if (MainForm) MainForm->LoadLanguage(w);
          });
        }
        TntFormDoShow(w);
      },
      {QStringLiteral("ToastForm")});
}

void TMainForm::WindowScreenOutCheck() {
  const QRect frame = frameGeometry();
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(frame)) return;
  if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    const QRect work = primary->availableGeometry();
    move(work.left() + std::max(0, (work.width() - frame.width()) / 2), work.top() + std::max(0, (work.height() - frame.height()) / 2));
  }
}

void TMainForm::TntFormDoShow(QWidget* form) {
  if (!form) return;
  // The folder search window keeps its own look.
  if (form->objectName() == QStringLiteral("FolderSearchForm")) return;
  // A system colour (high byte set) leaves the style's own text colour.
  if (FormDefFontColorUse && (std::uint32_t(FormDefFontColorVal) >> 24) == 0) {
    QPalette palette = form->palette();
    const QColor colour = ColorOf(TColor(FormDefFontColorVal));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) palette.setColor(role, colour);
    form->setPalette(palette);
  }
  const int p = FormScaleValue;
  if (p < 50 || p == 100) return;
  auto scale = [p](int v) { return int(std::int64_t(v) * p / 100); };
  const QSize minimum = form->minimumSize(), maximum = form->maximumSize();
  if (maximum.width() != QWIDGETSIZE_MAX && maximum.width() != 0) form->setMaximumWidth(scale(maximum.width()));
  if (maximum.height() != QWIDGETSIZE_MAX && maximum.height() != 0) form->setMaximumHeight(scale(maximum.height()));
  if (minimum.width() != 0) form->setMinimumWidth(scale(minimum.width()));
  if (minimum.height() != 0) form->setMinimumHeight(scale(minimum.height()));
  QFont font = form->font();
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * p / 100.0);
  form->setFont(font);
  form->resize(scale(form->width()), scale(form->height()));
}
