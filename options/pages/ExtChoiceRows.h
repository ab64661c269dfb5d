#pragma once
// Lists that choose a filter per format: fixed items (a registered filter, a filter module beside
// the program, the system's preferred decoder of a codec kind, or nothing to set), then the
// user's external entries of one kind. The stored value is the list's index; "..." shows the
// settings of the filter the current item stands for.
#include <QString>
#include <initializer_list>
#include <vector>
#include "platform/win32/Guid.h"
#include "platform/win32/WinTypes.h"

class QComboBox;
class QFormLayout;
class QPushButton;
class QWidget;
class TBaseGraphFilter;
class TConfigHost;
class TOptionRows;

// A filter module of another maker, beside the program.
struct TModuleChoice {
  GUID clsid;
  const char16_t* file;  // below the program folder
  const char16_t* name;
};
extern const TModuleChoice Mpeg2DecModule, LAVSplitterModule;

struct TFixedChoice {
  const char16_t* text;
  int defaultKind = -1;                    // the system's preferred decoder of this codec kind
  const GUID* registered = nullptr;        // a registered filter by class id
  const TModuleChoice* module = nullptr;   // a module beside the program
};

// "System 기본으로 재생": the system's preferred decoder of the kind; an item with no settings.
TFixedChoice SystemChoice(int kind);
TFixedChoice NoSettingsChoice(const char16_t* text);

struct TExtChoiceList {
  const char* option;
  const char* combo;
  const char* button;
  const char16_t* label;
  std::vector<TFixedChoice> fixed;
  DWORD kindBit;         // 0: no external entries
  int pageDefault = -1;  // the page's own default for a missing value
};

// "특별한 처리를 하지 않음(권장)", then the system's decoder of the kind; the kind's bit.
TExtChoiceList PlainChoice(const char* option, const char* combo, const char* button, const char16_t* label, int kind);

// The settings buttons' candidate merit: high part 0x10000, low part 0.
constexpr LONGLONG ExtChoiceSettingsMerit = LONGLONG(0x10000) << 32;

class TBaseConfigForm;
class QVBoxLayout;

class TExtChoiceRows {
 public:
  TExtChoiceRows(TBaseConfigForm* page, TConfigHost* host, TOptionRows& rows, LONGLONG merit = ExtChoiceSettingsMerit)
      : FPage(page), FHost(host), FRows(rows), FMerit(merit) {}
  // The list and its "..." as a form row, stored as a stored-only index.
  QComboBox* Add(QWidget* parent, QFormLayout* form, const TExtChoiceList& list);
  // The lists in a group on the page's first tab, with the codec manager's button below them
  // (OK on the manager refills the lists); layout is the tab's.
  QPushButton* BuildGroup(const std::vector<TExtChoiceList>& lists, const char* managerName, QVBoxLayout*& layout);
  // Every list's external entries refilled.
  void Fill();
  // The lists refilled, then every row of the page read from the key (failures leave the rest);
  // every row written to the key.
  void Load(const QString& key);
  void Save(const QString& key);
  void SettingsClick(int n);
  // The candidate of list n's item; nil for an item without settings.
  TBaseGraphFilter* CandidateOf(int n, int item) const;

  std::vector<QComboBox*> Combos;
  std::vector<QPushButton*> Buttons;

 private:
  TBaseConfigForm* FPage;
  TConfigHost* FHost;
  TOptionRows& FRows;
  LONGLONG FMerit;
  std::vector<TExtChoiceList> FLists;
};
