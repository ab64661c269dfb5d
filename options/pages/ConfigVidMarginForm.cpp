#include "options/pages/ConfigVidMarginForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"
#include "options/pages/ImageExtUDForm.h"

TConfigVidMarginForm::TConfigVidMarginForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigVidMarginForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("영상 여백/확장"));
  TEffectRows rows(FRows);
  {
    auto* v = new QVBoxLayout(MainTabSheet);
    auto* g = new QGroupBox(QStringLiteral("영상 여백/확장"), MainTabSheet);
    g->setObjectName(QStringLiteral("GroupBox1"));
    auto* gv = new QVBoxLayout(g);
    QLabel* note = PageLabel(g, "Label1", u"좌/우는 픽셀, 상/하는 퍼센트와 추가 픽셀 단위입니다. 음수 값은 영상을 잘라냅니다.");
    note->setWordWrap(true);
    gv->addWidget(note);
    auto* form = new QFormLayout;
    gv->addLayout(form);
    const struct {
      const char* name;
      const char16_t* label;
      const char* option;
      int limit;
      const char* extra;  // the "+" pixels after a percent
      const char* extraOption;
    } margins[] = {{"SpinEdit9", u"좌:", "LeftSpace", 300, nullptr, nullptr},
                   {"SpinEdit15", u"우:", "RightSpace", 300, nullptr, nullptr},
                   {"SpinEdit16", u"상:", "TopSpace", 50, "SpinEdit1", "TopSpacePix"},
                   {"SpinEdit17", u"하:", "BottomSpace", 50, "SpinEdit2", "BottomSpacePix"}};
    for (const auto& m : margins) {
      auto* row = new QHBoxLayout;
      QSpinBox* spin = PageSpin(g, m.name, -m.limit, m.limit);
      row->addWidget(spin);
      TOptionRows::OutsideDefault(QString::fromLatin1(m.option), std::int32_t(0));
      FRows.Number(QString::fromLatin1(m.option), spin, A::StoredOnly);
      if (m.extra) {
        row->addWidget(new QLabel(QStringLiteral("% +"), g));
        QSpinBox* pixels = PageSpin(g, m.extra, -300, 300);
        row->addWidget(pixels);
        TOptionRows::OutsideDefault(QString::fromLatin1(m.extraOption), std::int32_t(0));
        FRows.Number(QString::fromLatin1(m.extraOption), pixels, A::StoredOnly);
      }
      row->addStretch(1);
      form->addRow(PageLabel(g, QByteArray("Label_" + QByteArray(m.name)).constData(), m.label), row);
    }
    TOptionRows::OutsideDefault(QStringLiteral("NoMarginCaption"), true);
    auto* caption = PageCheckBox(g, gv, "CheckBox180", u"자막이 있을 때만 하단 여백을 사용합니다.");
    FRows.Check(QStringLiteral("NoMarginCaption"), caption, A::StoredOnly);

    auto* extend = new QHBoxLayout;
    gv->addLayout(extend);
    extend->addWidget(PageLabel(g, "Label_ComboBox32", u"영상 확장:"));
    ComboBox32 = new QComboBox(g);
    ComboBox32->setObjectName(QStringLiteral("ComboBox32"));
    ComboBox32->addItem(QStringLiteral("확장 기능을 사용하지 않음"));
    extend->addWidget(ComboBox32, 1);
    QPushButton* edit = PageButton(g, "TntButton26", u"...");
    extend->addWidget(edit);
    connect(edit, &QPushButton::clicked, this, [this] { TntButton26Click(); });
    // The list's items come from the stored ratios, before its choice is shown.
    FRows.Custom(
        ComboBox32, [this] { FillExtendList(ReadStoredDoubles(QStringLiteral("ImageExtXScale")), ReadStoredDoubles(QStringLiteral("ImageExtYScale"))); },
        [] {});
    TOptionRows::OutsideDefault(QStringLiteral("VideoExtendMode"), std::int32_t(0));
    FRows.Index(QStringLiteral("VideoExtendMode"), ComboBox32, A::StoredOnly);

    gv->addWidget(PageLabel(g, "Label_TrackBar80", u"상대 위치:"));
    const TPageBar position = PageBarRow(g, gv, "TrackBar80", nullptr, nullptr, 0, 100, "TntButton27", u"C", 50);
    FRows.Number(QStringLiteral("VideoMarginPos"), position.bar, A::InMemory);
    v->addWidget(g);
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"팬 && 스캔");
    auto* v = new QVBoxLayout(t);
    auto* g = new QGroupBox(QStringLiteral("팬 && 스캔 자동 계산"), t);
    g->setObjectName(QStringLiteral("GroupBox2"));
    auto* gv = new QVBoxLayout(g);
    auto reapply = [this] {
      if (AutoPanAndScanUse && FHost) FHost->AutoPanScan(true);
    };
    auto* use = PageCheckBox(g, gv, "TntCheckBox3", u"재생 시작시 팬 && 스캔을 적당한 값으로 설정 합니다.");
    FRows.Check(QStringLiteral("AutoPanAndScanUse"), use, A::InMemory, [this](bool on) {
      if (FHost) FHost->AutoPanScan(on);
    });
    auto* ratio = new QHBoxLayout;
    gv->addLayout(ratio);
    QLineEdit* width = PageEdit(g, "TntEdit1");
    QLineEdit* height = PageEdit(g, "TntEdit2");
    ratio->addWidget(width);
    ratio->addWidget(new QLabel(QStringLiteral(":"), g));
    ratio->addWidget(height);
    ratio->addStretch(1);
    FRows.Text(QStringLiteral("AutoPanAndScanWidth"), width, A::InMemory);
    FRows.Text(QStringLiteral("AutoPanAndScanHeight"), height, A::InMemory);
    auto* form = new QFormLayout;
    gv->addLayout(form);
    rows.Combo(g, form, "TntComboBox3", u"조건:", "AutoPanAndScanUnder", {u"보다 크면 사용", u"보다 작으면 사용"});
    // The bars crop the playing video again while automatic pan & scan is on; "R" does it once more.
    const struct {
      const char *bar, *label;
      const char16_t* format;
      const char* option;
      const char* button;
      int def;
    } bars[] = {{"TrackBar67", "Label_TrackBar67", u"크기(%.0n%%):", "AutoPanAndScanSize", "TntButton4", 70},
                {"StatusTrackBar2", "Label_StatusTrackBar2", u"위치(%.0n%%):", "AutoPanAndScanPos", "TntButton5", 0}};
    for (const auto& b : bars) {
      const QString option = QString::fromLatin1(b.option);
      const TPageBar bar = rows.Bar(g, gv, b.bar, b.label, b.format, b.option, 0, 100, b.button, b.def, 1, [option, reapply](int value) {
        SetNamedOption(option, std::int32_t(value));
        reapply();
      });
      bar.button->setText(QStringLiteral("R"));
      connect(bar.button, &QPushButton::clicked, this, reapply);
    }
    auto* cap = PageCheckBox(g, gv, "TntCheckBox1", u"자막이 있을때만 위치를 사용합니다.");
    cap->setChecked(true);  // as designed: a fill finding the default clears no pan & scan
    FRows.Check(QStringLiteral("AutoPanAndScanPosCap"), cap, A::InMemory, [this](bool) {
      if (FHost) FHost->AutoPanScan(AutoPanAndScanUse);
    });
    v->addWidget(g);
    v->addStretch(1);
  }
  FormCreate();
}

void TConfigVidMarginForm::FillExtendList(const std::vector<double>& x, const std::vector<double>& y) {
  while (ComboBox32->count() > 1) ComboBox32->removeItem(1);  // item 0 as the language file gives it
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    ComboBox32->addItem(RatioPairText(x[i], y[i]) + ImageExtStr);
    ComboBox32->addItem(RatioPairText(x[i], y[i]) + ImageCutStr);
  }
}

void TConfigVidMarginForm::TntButton26Click() {
  TImageExtUDForm dialog(this, FHost);
  bool open = false;
  {
    TStoreKeyBlock key(FSrcRegKey, true);
    open = key.Open();
    if (open) {
      dialog.FXScale = ReadStoredDoubles(QStringLiteral("ImageExtXScale"));
      dialog.FYScale = ReadStoredDoubles(QStringLiteral("ImageExtYScale"));
    }
  }
  dialog.ShowModal();
  if (open) {
    TStoreKeyBlock key(FSrcRegKey, true);
    if (key.Open()) {
      try {
        WriteStoredDoubles(QStringLiteral("ImageExtXScale"), dialog.FXScale);
        WriteStoredDoubles(QStringLiteral("ImageExtYScale"), dialog.FYScale);
      } catch (...) {
      }
    }
  }
  FillExtendList(dialog.FXScale, dialog.FYScale);
  ComboBox32->setCurrentIndex(0);
}

void RegisterConfigVidMarginForm() {
  RegisterConfigPage(33, [](QWidget* owner, TConfigHost* host) { return new TConfigVidMarginForm(owner, host); });
}
