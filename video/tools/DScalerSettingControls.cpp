// The settings controls of one DScaler plug-in, made at run time in the options page's scroll box.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <functional>
#include "foundation/language/MessageFormat.h"
#include "platform/win32/Library.h"
#include "video/tools/DScalerHost.h"

namespace {

// The change handlers: every control writes the value back and calls the plug-in's callback.
class TDScalerChangeClass {
 public:
  static void TrackBarChange(QSlider* bar, QLabel* label, TDScalerSetting* s) {
    if (label)
      label->setText(QString::fromUtf8(s->szDisplayName ? s->szDisplayName : "") + QStringLiteral(" : ") +
                     FormatMessageText(QStringLiteral("%.0n"), double(bar->value())));
    apply(s, bar->value());
  }
  // The callback runs before the write, so during it *pValue still holds the old value. Either
  // pointer may be null without stopping the other step.
  static void apply(TDScalerSetting* s, intptr_t value) {
    GuardedOutsideCall([&] {
      if (s->pfnOnChange) s->pfnOnChange(value);
    });
    if (s->pValue) *s->pValue = value;
  }
  // A string setting's value word is the address of its UTF-8 bytes, so the text is encoded into
  // the shared array first.
  static void TextChange(QLineEdit* edit, TDScalerSetting* s, std::shared_ptr<QByteArray> text) {
    // The plug-in keeps the pointer: the text lives as long as the control's handler does.
    *text = edit->text().toUtf8();
    apply(s, intptr_t(text->constData()));
  }
};

intptr_t valueOf(const TDScalerSetting& s) { return s.pValue ? *s.pValue : s.Default; }

}  // namespace

// Rebuilds the box for one plug-in, laying the controls out by hand with y as the running top
// edge. The handlers keep pointers to the plug-in's own settings records, so the controls must be
// rebuilt after a reload of the list.
void CreateDScalerSettingControls(int index, QScrollArea* box) {
  if (!box) return;
  // takeWidget gives up ownership, so the old client must be deleted here; its child controls and
  // their connections go with it. The new client is set before the lookup, so an unknown index
  // leaves an empty box.
  QWidget* old = box->takeWidget();
  delete old;
  auto* client = new QWidget;
  client->setObjectName(QStringLiteral("DScalerSettings"));
  box->setWidget(client);
  TDScalerFilter* f = DScalerPluginAt(index);
  if (!f) return;
  int count = 0;
  TDScalerSetting* settings = nullptr;
  if (f->DEINTERLACE_METHOD) count = f->DEINTERLACE_METHOD->nSettings, settings = f->DEINTERLACE_METHOD->pSettings;
  else if (TFILTER_METHOD* m = f->FILTER_METHOD3 ? f->FILTER_METHOD3 : f->FILTER_METHOD1) count = m->nSettings, settings = m->pSettings;
  const int boxWidth = std::max(200, box->viewport()->width());
  // A 400 pixel box gives controls from 10 to 300 and the Default button from 310 to 370.
  const int width = boxWidth - 110;
  int y = 10;
  for (int i = 0; settings && i < count; ++i) {
    TDScalerSetting* s = &settings[i];
    if (s->Type <= 0) continue;
    const QString name = QString::fromUtf8(s->szDisplayName ? s->szDisplayName : "");
    QLabel* label = nullptr;
    // A check box shows the name itself. For the others the label comes first and moves y down, so
    // the Default button lands on the control's row.
    if (s->Type != DSCALER_SETTING_ONOFF && s->Type != DSCALER_SETTING_YESNO) {
      label = new QLabel(name, client);
      label->setObjectName(QStringLiteral("DScalerLabel%1").arg(i));
      label->setGeometry(10, y, width, label->sizeHint().height());
      y += label->height() + 2;
    }
    auto* reset = new QPushButton(QStringLiteral("Default"), client);
    reset->setObjectName(QStringLiteral("DScalerDefault%1").arg(i));
    reset->setGeometry(boxWidth - 90, y, 60, 20);
    std::function<void()> showDefault;
    switch (s->Type) {
      case DSCALER_SETTING_ONOFF:
      case DSCALER_SETTING_YESNO: {
        auto* check = new QCheckBox(name, client);
        check->setObjectName(QStringLiteral("DScalerCheck%1").arg(i));
        check->setGeometry(10, y, width, check->sizeHint().height());
        check->setChecked(valueOf(*s) != 0);
        // clicked isn't emitted by setChecked, so the reset below has to call apply itself.
        QObject::connect(check, &QCheckBox::clicked, check, [check, s] { TDScalerChangeClass::apply(s, check->isChecked()); });
        showDefault = [check, s] {
          check->setChecked(s->Default != 0);
          TDScalerChangeClass::apply(s, check->isChecked());
        };
        y += check->height() + 4;
        break;
      }
      case DSCALER_SETTING_ITEMFROMLIST: {
        auto* combo = new QComboBox(client);
        combo->setObjectName(QStringLiteral("DScalerCombo%1").arg(i));
        combo->setGeometry(10, y, width, combo->sizeHint().height());
        combo->setMaxVisibleItems(15);
        // pszList is indexed by the value, the combo by value - MinValue. With a range of 1 to 3,
        // value 2 is item 1, and picking item 2 applies 3.
        for (intptr_t k = s->MinValue; s->pszList && k <= s->MaxValue; ++k)
          combo->addItem(QString::fromUtf8(s->pszList[k] ? s->pszList[k] : ""));
        combo->setCurrentIndex(int(valueOf(*s) - s->MinValue));
        // Connected after the first setCurrentIndex, so filling the box doesn't reach the plug-in.
        // A reset does, through this signal, if it changes the index.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [s](int item) { TDScalerChangeClass::apply(s, item + s->MinValue); });
        showDefault = [combo, s] { combo->setCurrentIndex(int(s->Default - s->MinValue)); };
        y += combo->height() + 4;
        break;
      }
      case DSCALER_SETTING_SLIDER: {
        auto* bar = new QSlider(Qt::Horizontal, client);
        bar->setObjectName(QStringLiteral("DScalerTrackBar%1").arg(i));
        bar->setGeometry(10, y, width, 20);
        bar->setRange(int(s->MinValue), int(s->MaxValue));
        const int step = int(std::max<intptr_t>(1, s->StepValue));
        bar->setSingleStep(step);
        bar->setPageStep(step * 10);
        bar->setTickInterval(step * 10);
        bar->setTickPosition(QSlider::NoTicks);
        bar->setValue(int(valueOf(*s)));
        QObject::connect(bar, &QSlider::valueChanged, bar, [bar, label, s] { TDScalerChangeClass::TrackBarChange(bar, label, s); });
        // Sets the label and also applies the bar's value, which setValue has limited to the
        // range: a stored 300 with MaxValue 255 shows and writes back 255 as soon as the control
        // is made.
        TDScalerChangeClass::TrackBarChange(bar, label, s);
        // setValue emits nothing when the bar already stands at Default, so the explicit call
        // makes sure the plug-in gets the value.
        showDefault = [bar, label, s] {
          bar->setValue(int(s->Default));
          TDScalerChangeClass::TrackBarChange(bar, label, s);
        };
        y += bar->height() + 4;
        break;
      }
      case DSCALER_SETTING_CHARSTRING: {
        auto* edit = new QLineEdit(client);
        edit->setObjectName(QStringLiteral("DScalerEdit%1").arg(i));
        edit->setGeometry(10, y, width, 20);
        edit->setMaxLength(int(std::max<intptr_t>(1, s->MaxValue)));
        const auto* text = reinterpret_cast<const char*>(valueOf(*s));
        edit->setText(QString::fromUtf8(text ? text : ""));
        auto held = std::make_shared<QByteArray>();
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, s, held] { TDScalerChangeClass::TextChange(edit, s, held); });
        // setText emits textChanged if the text differs, and that handler applies it.
        showDefault = [edit, s] {
          const auto* d = reinterpret_cast<const char*>(s->Default);
          edit->setText(QString::fromUtf8(d ? d : ""));
        };
        y += edit->height() + 4;
        break;
      }
      default:
        // An unknown type has no control to reset, so the button made above is removed again.
        delete reset;
        reset = nullptr;
        break;
    }
    if (reset) QObject::connect(reset, &QPushButton::clicked, reset, [showDefault] { if (showDefault) showDefault(); });
  }
  if (f->DEINTERLACE_METHOD && f->DEINTERLACE_METHOD->pfnPluginShowUI) {
    auto* show = new QPushButton(QStringLiteral("Show UI"), client);
    show->setObjectName(QStringLiteral("DScalerShowUI"));
    show->setGeometry(10, y, 80, 20);
    TDEINTERLACE_METHOD* d = f->DEINTERLACE_METHOD;
    QObject::connect(show, &QPushButton::clicked, show, [d] {
      GuardedOutsideCall([d] { d->pfnPluginShowUI(nullptr); });  // the desktop as parent
    });
    y += 24;
  }
  // No layout sizes the client, so its height is set from the final y for the scroll area to work
  // with.
  client->resize(boxWidth, y + 10);
}
