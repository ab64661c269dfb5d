#pragma once
// The one way a page ties its controls to its options: each row names its option once, and the
// option table gives its type and default. A row applied in memory sets the program's value at
// once when its control changes; a stored-only row waits for the next reading of the options.
// Both are written by the page's save.
#include <QString>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QWidget;
class TBaseConfigForm;

// MemoryOnly: shown from and changed in memory; the player's state writer stores it.
enum class TRowApply { InMemory, StoredOnly, MemoryOnly };

class TOptionRows {
 public:
  explicit TOptionRows(TBaseConfigForm* page) : FPage(page) {}
  // after: what else the change does (run also while the page fills).
  void Check(const QString& option, QCheckBox* box, TRowApply apply, std::function<void(bool)> after = {});
  // A value the program reads outside the option table (at start-up, or the page's own), with
  // the default it is read with there.
  void Check(const QString& option, QCheckBox* box, bool outsideDefault);
  void Text(const QString& option, QLineEdit* edit, const QString& outsideDefault);
  // A combo's index; chosen by the user only, as a list's index set by the page changes nothing.
  // pageDefault: the page shows and writes its own default for a missing value.
  void Index(const QString& option, QComboBox* box, TRowApply apply, std::function<void(int)> after = {}, int pageDefault = -1);
  void Number(const QString& option, QSlider* slider, TRowApply apply, std::function<void(int)> after = {});
  void Number(const QString& option, QSpinBox* box, TRowApply apply, std::function<void(int)> after = {});
  void Text(const QString& option, QLineEdit* edit, TRowApply apply, std::function<void(const QString&)> after = {});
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
};
