/*
 * Builds form rows of a combo box with a "..." button and turns a row's selected index into the
 * graph filter whose settings are shown. Add keeps FLists, Combos and Buttons in step, so one
 * number n names the same row in all three. A combo holds the fixed items first and external
 * entries after them, an order that Fill and CandidateOf both depend on. Rows have to be added
 * before Load or Save, which work through the shared FRows.
 */
#include "options/pages/ExtChoiceRows.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/OptionPage.h"
#include "options/OptionRows.h"
#include "options/filterlist/ExtFilterLists.h"
#include "options/pages/PageControls.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/candidates/GraphFilters.h"
#include "platform/win32/Program.h"

const TModuleChoice Mpeg2DecModule = {"{39F498AF-1A09-4275-B193-673B0BA3D478}"_guid, u"Mpeg2DecFilter.ax", u"Mpeg2DecFilter"};
const TModuleChoice LAVSplitterModule = {"{171252A0-8820-4AFE-9DF8-5C92B2D66B04}"_guid, u"Core/LAVSplitter.ax",
                                         u"Zuv Built-in LAV Splitter"};

TFixedChoice SystemChoice(int kind) { return {u"System 기본으로 재생", kind}; }
TFixedChoice NoSettingsChoice(const char16_t* text) { return {text}; }

// The kind is a shift count, so it must lie between 0 and 31: kind 3 gives the bit 8. With two
// fixed items here, external entries start at index 2.
TExtChoiceList PlainChoice(const char* option, const char* combo, const char* button, const char16_t* label, int kind) {
  return {option, combo, button, label, {NoSettingsChoice(u"특별한 처리를 하지 않음(권장)"), SystemChoice(kind)}, DWORD(1) << kind};
}

QPushButton* TExtChoiceRows::BuildGroup(const std::vector<TExtChoiceList>& lists, const char* managerName, QVBoxLayout*& layout) {
  QWidget* t = FPage->MainTabSheet;
  layout = new QVBoxLayout(t);
  auto* g = new QGroupBox(QStringLiteral("코덱"), t);
  g->setObjectName(QStringLiteral("GroupBox1"));
  auto* form = new QFormLayout(g);
  for (const TExtChoiceList& list : lists) Add(g, form, list);
  layout->addWidget(g);
  QPushButton* manager = PageButton(t, managerName, u"외부 코덱 사용자 정의");
  layout->addWidget(manager, 0, Qt::AlignLeft);
  // FPage as the context object ends the connection when the page is destroyed. The lambda still
  // uses this, so the rows object must live as long as the button can be clicked.
  QObject::connect(manager, &QPushButton::clicked, FPage, [this] {
    if (RunExtCodecManager(FPage, FHost)) Fill();
  });
  return manager;
}

void TExtChoiceRows::Load(const QString& key) {
  try {
    // External entries must be in the combos before the rows are read, because a stored index may
    // point past the fixed items.
    Fill();
    TStoreKeyBlock block(key, true);
    if (block.Open()) FRows.Load();
  } catch (...) {
  }
}

void TExtChoiceRows::Save(const QString& key) {
  TStoreKeyBlock block(key, true);
  if (block.Open()) FRows.Save();
}

QComboBox* TExtChoiceRows::Add(QWidget* parent, QFormLayout* form, const TExtChoiceList& list) {
  // Taken before the push and captured by value for the click, so rows must not be removed or
  // reordered afterwards.
  const int n = int(FLists.size());
  FLists.push_back(list);
  auto* row = new QHBoxLayout;
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(list.combo));
  for (const TFixedChoice& item : list.fixed) combo->addItem(QString::fromUtf16(item.text));
  QPushButton* button = PageButton(parent, list.button, u"...");
  row->addWidget(combo, 1);
  row->addWidget(button);
  form->addRow(PageLabel(parent, (QByteArray("Label_") + list.combo).constData(), list.label), row);
  FRows.Index(QString::fromLatin1(list.option), combo, TRowApply::StoredOnly, {}, list.pageDefault);
  QObject::connect(button, &QPushButton::clicked, combo, [this, n] { SettingsClick(n); });
  Combos.push_back(combo);
  Buttons.push_back(button);
  return combo;
}

void TExtChoiceRows::Fill() {
  std::vector<TExtFilterCombo> lists;
  for (size_t n = 0; n < FLists.size(); ++n)
    if (FLists[n].kindBit) lists.push_back({Combos[n], int(FLists[n].fixed.size()), FLists[n].kindBit});
  FillExtFilterCombos(lists);
}

// With two fixed items, item 3 is the second external entry, item 1 is looked up in list.fixed,
// and -1 (nothing selected) gives null.
TBaseGraphFilter* TExtChoiceRows::CandidateOf(int n, int item) const {
  const TExtChoiceList& list = FLists[size_t(n)];
  const int fixed = int(list.fixed.size());
  if (item >= fixed) return list.kindBit ? ExtFilterOfItem({Combos[size_t(n)], fixed, list.kindBit}, item, FMerit) : nullptr;
  if (item < 0) return nullptr;
  const TFixedChoice& choice = list.fixed[size_t(item)];
  // The first field that is set decides: module, then registered, then defaultKind. Kind 0 counts
  // as set, since unset is -1.
  if (choice.module)
    return new TDLLGraphFilter(choice.module->clsid, nullptr, QString::fromUtf16(choice.module->name),
                               GetProgramFolder() + QString::fromUtf16(choice.module->file), FMerit);
  if (choice.registered) return new TRegGraphFilter(*choice.registered, FMerit);
  if (choice.defaultKind >= 0) return GetDefaultCodecFilter(choice.defaultKind);
  return nullptr;
}

void TExtChoiceRows::SettingsClick(int n) { ShowCandidateSettings(FPage, FHost, CandidateOf(n, Combos[size_t(n)]->currentIndex())); }
