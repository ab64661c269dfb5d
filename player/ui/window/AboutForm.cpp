/*
 * Builds the whole dialog in its constructor: a tab control with a product page, a history page
 * and a licence page, and a row of buttons below. The stored language file name and the system
 * language go through ShowsEnglish, whose answer picks which memo of each Korean and English pair
 * becomes a tab. Both memos of a pair are made either way, so every memo pointer is valid once
 * construction ends. The child widgets get their object names here too.
 */
#include "player/ui/window/AboutForm.h"
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "foundation/general/ProcessHelpers.h"
#include "foundation/language/MessageTexts.h"

TAboutForm* AboutForm = nullptr;

namespace {

// The name must be plain Latin-1, while the text comes as a QString and so can hold Korean.
QPlainTextEdit* memo(QWidget* parent, const char* name, const QString& text) {
  auto* m = new QPlainTextEdit(text, parent);
  m->setObjectName(QString::fromLatin1(name));
  m->setReadOnly(true);
  return m;
}

const char* const UsageText =
    "Usage: Rerudoza [options] [file | folder | address ...]\n"
    "  /FULLSCREEN        start in full screen\n"
    "  /SUB file          load a subtitle file\n"
    "  /ADD file          add to the playlist\n"
    "  /CLOSE             close after playing\n";

}  // namespace

// The name is compared in lower case. "korean.ini" and "*1" give Korean on any system; an empty
// name and "*0" follow the system, so "*0" gives Korean on a Korean system and English elsewhere.
// Any other file name, such as "french.ini", gives English.
bool TAboutForm::ShowsEnglish(const QString& languageIniName, bool koreanSystem) {
  const QString name = languageIniName.toLower();
  if (name == QStringLiteral("korean.ini") || name == QStringLiteral("*1")) return false;
  return (!name.isEmpty() && name != QStringLiteral("*0")) || !koreanSystem;
}

TAboutForm::TAboutForm(QWidget* owner, const QString& languageIniName, bool koreanSystem)
    : TModalDialog<TAboutForm>(owner) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("The Rerudoza"));
  setWindowFlag(Qt::Tool);
  resize(496, 484);
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new TXPPageControl(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(PageControl1);

  auto* about = new QWidget;
  auto* aboutLayout = new QVBoxLayout(about);
  auto* product = new QLabel(ZuvProgramName, about);
  QFont big = product->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  product->setFont(big);
  aboutLayout->addWidget(product);
  // Without an application version the label reads "Version : 1.0.0 Zuv Plus".
  const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("1.0.0")
                                                                           : QCoreApplication::applicationVersion();
  Label4 = new QLabel(QStringLiteral("Version : ") + version + QStringLiteral(" Zuv Plus"), about);
  Label4->setObjectName(QStringLiteral("Label4"));
  aboutLayout->addWidget(Label4);
  aboutLayout->addWidget(new QLabel(QStringLiteral("Free software for playing media files, discs and streams."), about));
  auto* usage = new QLabel(QString::fromLatin1(UsageText), about);
  usage->setTextInteractionFlags(Qt::TextSelectableByMouse);
  aboutLayout->addWidget(usage);
  // An empty address gets no label and uses up no number: names count from the labels already
  // stored, so the first link shown is TntLabel3 and the next TntLabel4.
  for (const QString& url : {ZuvuHomeUrl, ZuvHelpUrl}) {
    if (url.isEmpty()) continue;
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()), about);
    link->setObjectName(QStringLiteral("TntLabel%1").arg(LinkLabels.size() + 3));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The lambda keeps its own copy of the address, because the list being looped over is gone by
    // the time of a click. It opens the plain address, not the HTML-escaped one in the label.
    connect(link, &QLabel::linkActivated, this, [url] { OpenUrlInBrowser(nullptr, url); });
    LinkLabels.push_back(link);
    aboutLayout->addWidget(link);
  }
  aboutLayout->addStretch();
  PageControl1->addTab(about, QStringLiteral("Rerudoza"));

  const bool english = ShowsEnglish(languageIniName, koreanSystem);
  TntMemo_history_kor = memo(this, "TntMemo_history_kor", QStringLiteral("버전 기록은 프로그램과 함께 제공됩니다."));
  TntMemo_history_eng = memo(this, "TntMemo_history_eng", QStringLiteral("The version history comes with the program."));
  TntMemo_License_Kor = memo(this, "TntMemo_License_Kor", QStringLiteral("이 프로그램은 무료로 사용할 수 있습니다."));
  TntMemo_License_Eng = memo(this, "TntMemo_License_Eng", QStringLiteral("This program is free to use."));
  // Only the chosen memos move into the tabs. The other two stay direct children of the dialog,
  // outside any layout, and would appear over its corner if they were not hidden below.
  PageControl1->addTab(english ? TntMemo_history_eng : TntMemo_history_kor, QStringLiteral("History"));
  PageControl1->addTab(english ? TntMemo_License_Eng : TntMemo_License_Kor, QStringLiteral("License"));
  (english ? TntMemo_history_kor : TntMemo_history_eng)->hide();
  (english ? TntMemo_License_Kor : TntMemo_License_Eng)->hide();
  PageControl1->setCurrentIndex(0);

  auto* buttons = new QHBoxLayout;
  TntButton2 = new QPushButton(QStringLiteral("업데이트 검사(&U)"), this);
  TntButton2->setObjectName(QStringLiteral("TntButton2"));
  TntButton1 = new QPushButton(QStringLiteral("닫기(&C)"), this);
  TntButton1->setObjectName(QStringLiteral("TntButton1"));
  buttons->addWidget(TntButton2);
  buttons->addStretch();
  buttons->addWidget(TntButton1);
  layout->addLayout(buttons);
  connect(TntButton1, &QPushButton::clicked, this, &QDialog::reject);
  // No update check exists: its button stays hidden.
  TntButton2->setVisible(false);
}
