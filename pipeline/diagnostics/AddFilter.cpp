/*
 * Lets the user pick one registered filter by category. A category chosen in the combo box builds
 * a new TSystemFilterList for that row's GUID, and the list widget is refilled from it, each line
 * remembering its index in that list. OK or a double click ends the dialog with 1, Cancel with 2,
 * after which a caller can ask for the selected line as a TFakeFilter record. That request reads
 * the list widget and FilterList together, so the form must still exist and both must come from
 * the same category.
 */
#include "pipeline/diagnostics/AddFilter.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cfenv>
#include "pipeline/candidates/GraphFilters.h"
#include "pipeline/diagnostics/DiagnosticsHost.h"
#include "pipeline/mapper/FakeFilterMapper.h"
#include "pipeline/sysfilters/SystemFilterList.h"

namespace {
// Row texts of the combo box, paired with AddFilterCategories by position alone: row 10, "Video
// Compressor Filter", takes the eleventh GUID. An entry added, moved or removed here needs the
// same change there, and the bound 35 in TntComboBox1Select goes with both.
const char* const kCategoryNames[35] = {
    "DirectShow Filter", "DMO Audio Effect Filter", "DMO Audio Decoder Filter", "DMO Audio Encoder Filter",
    "DMO Video Effect Filter", "DMO Video Decoder Filter", "DMO Video Encoder Filter",
    "DMO Audio Capture Effect Filter", "Video Input Filter", "Audio Input Filter", "Video Compressor Filter",
    "Audio Compressor Filter", "Audio Renderer Filter", "Midi Renderer Filter", "Transmit Filter",
    "Device Control Filter", "Active Movie Filter", "DVD HWDecoders Filter", "Media Encoder Filter",
    "Media Multiplexer Filter", "Video Effects1 Filter", "Video Effects2 Filter", "Audio Effects1 Filter",
    "Audio Effects2 Filter", "DMO Filter", "KS_CAPTURE Filter", "KS_RENDER Filter", "KS_DATA COMPRESSOR Filter",
    "KS_AUDIO Filter", "KS_VIDEO Filter", "KS_TV TUNER Filter", "KS_CROSSBAR Filter", "KS_TV AUDIO Filter",
    "KS_VBI CODEC Filter", "KS_SPLITTER Filter"};
}  // namespace

// Rows 3 and 11 hold the same GUID, and so do rows 6 and 10, so those pairs open the same category
// and a GUID cannot be turned back into a single row.
const GUID AddFilterCategories[35] = {
    "{083863F1-70DE-11D0-BD40-00A0C911CE86}"_guid, "{F3602B3F-0592-48DF-A4CD-674721E7EBEB}"_guid,
    "{57F2DB8B-E6BB-4513-9D43-DCD2A6593125}"_guid, "{33D9A761-90C8-11D0-BD43-00A0C911CE86}"_guid,
    "{D990EE14-776C-4723-BE46-3DA2F56F10B9}"_guid, "{4A69B442-28BE-4991-969C-B500ADF5D8A8}"_guid,
    "{33D9A760-90C8-11D0-BD43-00A0C911CE86}"_guid, "{F665AABA-3E09-4920-AA5F-219811148F09}"_guid,
    "{860BB310-5D01-11D0-BD3B-00A0C911CE86}"_guid, "{33D9A762-90C8-11D0-BD43-00A0C911CE86}"_guid,
    "{33D9A760-90C8-11D0-BD43-00A0C911CE86}"_guid, "{33D9A761-90C8-11D0-BD43-00A0C911CE86}"_guid,
    "{E0F158E1-CB04-11D0-BD4E-00A0C911CE86}"_guid, "{4EFE2452-168A-11D1-BC76-00C04FB9453B}"_guid,
    "{CC7BFB41-F175-11D1-A392-00E0291F3959}"_guid, "{CC7BFB46-F175-11D1-A392-00E0291F3959}"_guid,
    "{DA4E3DA0-D07D-11D0-BD50-00A0C911CE86}"_guid, "{2721AE20-7E70-11D0-A5D6-28DB04C10000}"_guid,
    "{7D22E920-5CA9-4787-8C2B-A6779BD11781}"_guid, "{236C9559-ADCE-4736-BF72-BAB34E392196}"_guid,
    "{CC7BFB42-F175-11D1-A392-00E0291F3959}"_guid, "{CC7BFB43-F175-11D1-A392-00E0291F3959}"_guid,
    "{CC7BFB44-F175-11D1-A392-00E0291F3959}"_guid, "{CC7BFB45-F175-11D1-A392-00E0291F3959}"_guid,
    "{BCD5796C-BD52-4D30-AB76-70F975B89199}"_guid, "{65E8773D-8F56-11D0-A3B9-00A0C9223196}"_guid,
    "{65E8773E-8F56-11D0-A3B9-00A0C9223196}"_guid, "{1E84C900-7E70-11D0-A5D6-28DB04C10000}"_guid,
    "{6994AD04-93EF-11D0-A3CC-00A0C9223196}"_guid, "{6994AD05-93EF-11D0-A3CC-00A0C9223196}"_guid,
    "{A799A800-A46D-11D0-A18C-00A02401DCD4}"_guid, "{A799A801-A46D-11D0-A18C-00A02401DCD4}"_guid,
    "{A799A802-A46D-11D0-A18C-00A02401DCD4}"_guid, "{07DAD660-22F1-11D1-A9F4-00C04FBBDE8F}"_guid,
    "{0A4252A0-7E70-11D0-A5D6-28DB04C10000}"_guid};

TAddFilterForm::TAddFilterForm(QWidget* owner) : TModalDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("AddFilterForm"));
  setWindowTitle(QStringLiteral("필터 추가"));
  resize(360, 420);
  auto* layout = new QVBoxLayout(this);
  TntComboBox1 = new QComboBox(this);
  TntComboBox1->setObjectName(QStringLiteral("TntComboBox1"));
  for (const char* name : kCategoryNames) TntComboBox1->addItem(QLatin1String(name));
  TntComboBox1->setMaxVisibleItems(30);
  layout->addWidget(TntComboBox1);
  Label2 = new QLabel(QStringLiteral("Filters"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  layout->addWidget(Label2);
  Filters = new QListWidget(this);
  Filters->setObjectName(QStringLiteral("Filters"));
  layout->addWidget(Filters, 1);
  auto* buttons = new QHBoxLayout;
  Button1 = new QPushButton(QStringLiteral("확인(&O)"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("취소(&C)"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  layout->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
  connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
  // The double click has already made its line current and selected, so it can end the dialog just
  // as OK does.
  connect(Filters, &QListWidget::itemDoubleClicked, this, [this] { done(1); });
  // The activated signal comes only from the user's choice. The setCurrentIndex call below does
  // not raise it, which is why the constructor loads the first category itself.
  connect(TntComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int) { TntComboBox1Select(); });
  // Runs after the widgets are made and named, so that the host can reach them through the form.
  if (DiagnosticsHost) DiagnosticsHost->LoadLanguage(this);
  TntComboBox1->setCurrentIndex(0);
  FilterList = std::make_unique<TSystemFilterList>(AddFilterCategories[0]);
  FillLines();
}

// Defined here because the header only forward-declares TSystemFilterList, and unique_ptr needs
// the complete type to delete it.
TAddFilterForm::~TAddFilterForm() = default;

// Lines by name, each carrying its entry's index in the list.
void TAddFilterForm::FillLines() {
  Filters->setUpdatesEnabled(false);
  // With sorting on, each new item would be put in its place as it is inserted; off, the whole
  // list is sorted once at the end.
  Filters->setSortingEnabled(false);
  Filters->clear();
  for (int i = 0; i < FilterList->Count(); ++i) {
    auto* item = new QListWidgetItem(FilterList->GetFilterName(i), Filters);
    // Sorting parts the row from the list index, so the index travels with the item. Entries "B"
    // (0) and "A" (1) end up as row 0 carrying 1 and row 1 carrying 0.
    item->setData(Qt::UserRole, i);
  }
  Filters->setSortingEnabled(true);
  Filters->sortItems();
  Filters->setUpdatesEnabled(true);
}

void TAddFilterForm::TntComboBox1Select() {
  const int row = TntComboBox1->currentIndex();
  // A row of -1 (no current entry) or one past the table falls back to category 0. The new list
  // must be in place before FillLines, which reads names and indices from it.
  FilterList = std::make_unique<TSystemFilterList>(AddFilterCategories[row >= 0 && row < 35 ? row : 0]);
  FillLines();
}

std::unique_ptr<TFakeFilter> TAddFilterForm::GetFakeFilter() {
  QListWidgetItem* item = Filters->currentItem();
  // A current item need not be selected, so both are asked for before a line counts as the user's
  // pick.
  if (!item || !item->isSelected()) return nullptr;
  // Floating-point exception flags are sticky; clearing them keeps flags raised by earlier code
  // from being seen by what runs next.
  std::feclearexcept(FE_ALL_EXCEPT);
  const int index = item->data(Qt::UserRole).toInt();
  ComPtr<IMoniker> moniker;
  if (!FilterList->SelectMoniker(index, moniker) || !moniker) return nullptr;
  TRegGraphFilter candidate(moniker.Get(), MeritUseRegistered);
  auto f = std::make_unique<TFakeFilter>();
  // Name and class come from the list, display name and merit from the moniker. Both were reached
  // through the same stored index, so the record describes one filter.
  f->name = FilterList->GetFilterName(index);
  f->clsid = FilterList->GetClassID(index);
  f->ftype = ftREGISTERED;
  f->dispname = candidate.FDisplayName;
  f->dwMerit = candidate.FMerit.mid();
  f->fDisabled = false;
  f->iLoadType = mtMERIT;
  return f;
}
