#pragma once
// The one way a page ties its controls to its options: each row names its option once, and the
// option table gives its type and default. A row applied in memory sets the program's value at
// once when its control changes; a stored-only row waits for the next reading of the options.
// Both are written by the page's save.
#include <QString>
#include "foundation/options/OptionVariables.h"
#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QVariant;
class QWidget;
class TBaseConfigForm;
class TColorPanel;

// MemoryOnly: shown from and changed in memory; the player's state writer stores it.
enum class TRowApply { InMemory, StoredOnly, MemoryOnly };

class TOptionRows {
 public:
  explicit TOptionRows(TBaseConfigForm* page) : FPage(page) {}
  // after: what else the change does (run also while the page fills).
  // memoryDefault: a missing value shows what is in memory instead of the table's default.
  void Check(const QString& option, QAbstractButton* box, TRowApply apply, std::function<void(bool)> after = {},
             bool memoryDefault = false);
  // A value the program reads outside the option table (at start-up, or the page's own), with
  // the default it is read with there.
  void Check(const QString& option, QAbstractButton* box, bool outsideDefault);
  void Text(const QString& option, QLineEdit* edit, const QString& outsideDefault);
  // A combo's index (a Boolean option: index 1 is true); chosen by the user only, as a list's index set by the page changes nothing.
  // pageDefault: the page shows and writes its own default for a missing value.
  void Index(const QString& option, QComboBox* box, TRowApply apply, std::function<void(int)> after = {}, int pageDefault = -1);
  // Buttons of one choice, the option being the index of the one selected (a Boolean option:
  // the second button stands for true). A stored value no
  // button stands for leaves the selection as it was.
  // keepWhenNone: with no button selected the save writes nothing (else the first button's value).
  void Choice(const QString& option, std::vector<QAbstractButton*> buttons, TRowApply apply, std::function<void(int)> after = {},
              bool keepWhenNone = false);
  // memoryDefault: a missing value shows what is in memory instead of the table's default.
  void Number(const QString& option, QSlider* slider, TRowApply apply, std::function<void(int)> after = {},
              bool memoryDefault = false);
  void Number(const QString& option, QSpinBox* box, TRowApply apply, std::function<void(int)> after = {});
  void Text(const QString& option, QLineEdit* edit, TRowApply apply, std::function<void(const QString&)> after = {});
  // A combo's text (a font name, or an editable list's text as typed). memoryDefault: a missing
  // value shows what is in memory instead of the table's default.
  void Text(const QString& option, QComboBox* box, TRowApply apply, std::function<void(const QString&)> after = {},
            bool memoryDefault = false);
  // A colour swatch: loaded and saved here; its page sets memory when the chooser closes.
  void Colour(const QString& option, TColorPanel* panel);
  // The option names get this suffix from now on (the style slots' "", "_1", "_2").
  void SetSuffix(const QString& suffix) { FSuffix = suffix; }
  QString Name(const QString& option) const { return option + FSuffix; }
  // The default of a value the program reads outside the option table, for every row of it.
  static void OutsideDefault(const QString& option, const TOptionValue& value);
  // The default a row shows for a missing value: an outside default, else the table's.
  static TOptionValue DefaultOf(const QString& option);
  // A row the page loads and saves itself (with Name() for its options).
  void Custom(QWidget* control, std::function<void()> load, std::function<void()> save);
  // Runs after the change of every row added from now on (a page's redraw request).
  void SetAfterChange(std::function<void()> change) { FAfterChange = std::move(change); }
  // On the key the store has open.
  void Load();
  void Save();

 private:
  struct TRow {
    QString option;
    QWidget* control;
    std::function<void()> load, save;
  };
  void SetInMemory(const QString& option, TRowApply apply, const QVariant& value);
  TBaseConfigForm* FPage;
  std::vector<TRow> FRows;
  QString FSuffix;
  std::function<void()> FAfterChange;
};
