/*
 * Builds a fixed-size dialog in code and fills it with a filter's name, class id and module
 * report. The constructor creates the widgets, lays them out and then runs the language hook;
 * ShowFilter may be called repeatedly, each call replacing the earlier texts.
 */
#include "pipeline/filterinfo/FilterLink.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include "pipeline/filterinfo/FilterFileReport.h"

TFormLanguageLoader FilterLinkLanguageLoader = nullptr;

namespace {
// Returns the widget in its own type, so it can be created, named and assigned in one expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}
}  // namespace

TFilterLinkInfo::TFilterLinkInfo(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FilterLinkInfo"));
  setWindowTitle(QStringLiteral("필터 정보"));
  Label1 = Named(new QLabel(QStringLiteral("필터 이름:"), this), "Label1");
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label2 = Named(new QLabel(QStringLiteral("CLSID:"), this), "Label2");
  Label3 = Named(new QLabel(QStringLiteral("기타 정보:"), this), "Label3");
  Edit1 = Named(new QLineEdit(this), "Edit1");
  Edit1->setReadOnly(true);
  Edit2 = Named(new QLineEdit(this), "Edit2");
  Edit2->setReadOnly(true);
  Memo1 = Named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setMinimumSize(380, 220);
  Button1 = Named(new QPushButton(QStringLiteral("확인"), this), "Button1");
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  CheckBox1 = Named(new QCheckBox(QStringLiteral("이번만 무시하기"), this), "CheckBox1");
  CheckBox2 = Named(new QCheckBox(QStringLiteral("디버그 모드 사용하지 않음"), this), "CheckBox2");

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Edit2, 1, 1);
  grid->addWidget(Label3, 2, 0, Qt::AlignTop);
  grid->addWidget(Memo1, 2, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(CheckBox1);
  bottom->addWidget(CheckBox2);
  bottom->addStretch();
  bottom->addWidget(Button1);
  grid->addLayout(bottom, 3, 0, 1, 2);
  // Ties the dialog to the layout's size hint, so it resizes itself when translated texts need
  // more or less room.
  grid->setSizeConstraint(QLayout::SetFixedSize);

  // Comes last so that the loader receives a form whose widgets and object names all exist.
  TntFormCreate();
}

void TFilterLinkInfo::TntFormCreate() {
  if (FilterLinkLanguageLoader) FilterLinkLanguageLoader(this);
}

void TFilterLinkInfo::ShowFilter(const QString& filterName, REFCLSID clsid) {
  Edit1->setText(filterName);
  Edit2->setText(GuidToString(clsid));
  QStringList report;
  // The report may be left untouched; as it starts empty, the memo is then cleared instead of
  // keeping the previous filter's text.
  FilterFileReport(clsid, report);
  Memo1->setPlainText(report.join(u'\n'));
}

void TFilterLinkInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres the dialog at each show event, within the area left free by task bars: with a centre
  // of (960, 520) and a dialog centre of (250, 150), it moves to (710, 370).
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}
