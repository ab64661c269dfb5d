// The search window's translation page: a subtitle file sent to the translation service, its
// status asked for every 30 seconds, the translation saved where the user says.
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>
#include "controls/dialogs/WideDialog.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/OpenDialog.h"
#include "subtitles/windows/CaptionSearch.h"

// The order is part of the saved settings, since SftSLang and SftTLang store indexes into this
// table. Each text must also begin with its two-letter code, because StartTranslation cuts the
// code for the file name from the text shown.
const TTranslationLanguage TranslationLanguages[9] = {
    {"ko (한국어)", "ko"}, {"en (영어)", "en"},     {"ja (일본어)", "ja"},       {"zh (중국어)", "zh"},       {"es (스페인어)", "es"},
    {"de (독일어)", "de"}, {"ru (러시아어)", "ru"}, {"ar (아랍어)", "ar"}, {"pt (포루투갈어)", "pt"}};

namespace {

// Relies on the boxes being filled in table order. With nothing selected the index is -1 and the
// code is empty.
QString languageCode(const QComboBox* box) {
  const int i = box->currentIndex();
  return i >= 0 && i < 9 ? QString::fromLatin1(TranslationLanguages[i].code) : QString();
}

// A folder only this user can enter, for the copy that is uploaded; removed with the object.
class TPrivateFolder {
 public:
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the real path
  // is read back from that buffer. It creates the folder with access for the owner only. On
  // failure FPath stays empty, which StartTranslation tests.
  TPrivateFolder() {
    QByteArray templ = QFile::encodeName(QDir::tempPath() + QStringLiteral("/RerudozaTemp-XXXXXX"));
    if (mkdtemp(templ.data())) FPath = QFile::decodeName(templ);
  }
  ~TPrivateFolder() {
    // The test matters: a QDir made from an empty path stands for the current directory, and
    // removing that recursively would delete unrelated files.
    if (!FPath.isEmpty()) QDir(FPath).removeRecursively();
  }
  // A copy would remove the same folder when it went, while the other object still used it.
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;
  const QString& Path() const { return FPath; }

 private:
  QString FPath;
};

}  // namespace

// Builds the page, then restores the saved languages and server, and connects the signals last.
void TCaptionSearchForm::buildTranslatePage(QWidget* page) {
  SFT_Edit_SubtitleFileSearch = new QLineEdit(page);
  SFT_Edit_SubtitleFileSearch->setObjectName(QStringLiteral("SFT_Edit_SubtitleFileSearch"));
  SFT_Edit_SubtitleFileSearch->setMaxLength(254);
  SFT_Button_SubtitleFile = new QPushButton(QStringLiteral("원본 자막"), page);
  SFT_Button_SubtitleFile->setObjectName(QStringLiteral("SFT_Button_SubtitleFile"));
  SFT_ComboBox_SLang = new QComboBox(page);
  SFT_ComboBox_SLang->setObjectName(QStringLiteral("SFT_ComboBox_SLang"));
  SFT_ComboBox_TLang = new QComboBox(page);
  SFT_ComboBox_TLang->setObjectName(QStringLiteral("SFT_ComboBox_TLang"));
  for (const TTranslationLanguage& l : TranslationLanguages) {
    SFT_ComboBox_SLang->addItem(QString::fromUtf8(l.text));
    SFT_ComboBox_TLang->addItem(QString::fromUtf8(l.text));
  }
  Memo_Msg = new QPlainTextEdit(page);
  Memo_Msg->setObjectName(QStringLiteral("Memo_Msg"));
  Memo_Msg->setReadOnly(true);
  SFT_Button_Upload = new QPushButton(QStringLiteral("번역 시작"), page);
  SFT_Button_Upload->setObjectName(QStringLiteral("SFT_Button_Upload"));
  // Actions whose enabled state is the page's state; never shown.
  SFT_Button_CheckProcessing = new QPushButton(QStringLiteral("프로세스 로그 확인"), page);
  SFT_Button_CheckProcessing->setObjectName(QStringLiteral("SFT_Button_CheckProcessing"));
  SFT_Button_CheckProcessing->hide();
  SFT_Button_CheckProcessing->setEnabled(false);
  SFT_Button_Download = new QPushButton(QStringLiteral("다운로드"), page);
  SFT_Button_Download->setObjectName(QStringLiteral("SFT_Button_Download"));
  SFT_Button_Download->hide();
  SFT_Button_Download->setEnabled(false);
  Timer_SFT_Check = new QTimer(this);
  Timer_SFT_Check->setInterval(3000);
  auto* layout = new QGridLayout(page);
  layout->addWidget(SFT_Edit_SubtitleFileSearch, 0, 0, 1, 2);
  layout->addWidget(SFT_Button_SubtitleFile, 0, 2);
  auto* sourceLabel = new QLabel(QStringLiteral("원본 언어 선택:"), page);
  sourceLabel->setObjectName(QStringLiteral("SFT_Label_SLang"));
  layout->addWidget(sourceLabel, 1, 0);
  layout->addWidget(SFT_ComboBox_SLang, 1, 1, 1, 2);
  auto* targetLabel = new QLabel(QStringLiteral("번역 언어 선택:"), page);
  targetLabel->setObjectName(QStringLiteral("SFT_Label_TLang"));
  layout->addWidget(targetLabel, 2, 0);
  layout->addWidget(SFT_ComboBox_TLang, 2, 1, 1, 2);
  layout->addWidget(Memo_Msg, 3, 0, 1, 3);
  layout->addWidget(SFT_Button_Upload, 4, 2);

  TOptionAreaKey key;
  key.Open();
  // Without a saved choice the source is index 1, English, and the target index 0, Korean.
  // Clamping to 0 to 8 keeps a stray stored number inside the table. This runs before the change
  // handlers are connected, so restoring writes nothing back.
  SFT_ComboBox_SLang->setCurrentIndex(std::clamp(key.Integer(QStringLiteral("SftSLang"), 1), 0, 8));
  SFT_ComboBox_TLang->setCurrentIndex(std::clamp(key.Integer(QStringLiteral("SftTLang"), 0), 0, 8));
  FZSubtitle.SetServer(key.String(QStringLiteral("SubtitleTranslateServer"), QString()));
  key.Close();
  FZSubtitle.SourceLang = languageCode(SFT_ComboBox_SLang);
  FZSubtitle.TargetLang = languageCode(SFT_ComboBox_TLang);
  FZSubtitle.VideoTag.clear();
  // Both boxes share one handler that saves the index under the box's own name and updates the
  // matching language code. The captures are spelled out as box = box because C++17 lambdas cannot
  // capture structured bindings directly.
  for (auto [box, name] : {std::pair{SFT_ComboBox_SLang, "SftSLang"}, std::pair{SFT_ComboBox_TLang, "SftTLang"}})
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, box = box, name = name](int index) {
      TOptionAreaKey k;
      if (k.Open(true)) k.WriteInteger(QString::fromLatin1(name), index);
      (box == SFT_ComboBox_SLang ? FZSubtitle.SourceLang : FZSubtitle.TargetLang) = languageCode(box);
    });
  connect(SFT_Button_SubtitleFile, &QPushButton::clicked, this, [this] { ChooseSourceFile(); });
  connect(SFT_Button_Upload, &QPushButton::clicked, this, [this] { StartTranslation(); });
  connect(Timer_SFT_Check, &QTimer::timeout, this, [this] { TranslationTick(); });
}

void TCaptionSearchForm::ChooseSourceFile() {
  TOpenDialog dialog;
  dialog.Filter = QStringLiteral("Subtitle(*.srt, *.smi)|*.srt;*.smi");
  if (dialog.Execute(this)) SFT_Edit_SubtitleFileSearch->setText(dialog.FileName);
}

void TCaptionSearchForm::AddMessage(const QString& line) {
  Memo_Msg->appendPlainText(line);
  // Moves the view to the newest line even if the user has scrolled up.
  Memo_Msg->verticalScrollBar()->setValue(Memo_Msg->verticalScrollBar()->maximum());
}

// Locks or frees the file edit, the file button and the start button. The language boxes are left
// out and stay usable while a translation runs.
void TCaptionSearchForm::SetTranslationIdle(bool idle) {
  SFT_Edit_SubtitleFileSearch->setEnabled(idle);
  SFT_Button_SubtitleFile->setEnabled(idle);
  SFT_Button_Upload->setEnabled(idle);
}

// Checks the source, uploads a private copy and starts the status polling. The inputs are locked
// only after the upload has succeeded, so the earlier returns leave the page ready for another
// try.
void TCaptionSearchForm::StartTranslation() {
  Timer_SFT_Check->stop();
  FTicks = 0;
  const QString source = SFT_Edit_SubtitleFileSearch->text();
  const QFileInfo info(source);
  if (source.isEmpty() || !info.isFile()) return;
  // Only the last suffix counts and case is ignored: film.ko.SRT gives ".srt".
  const QString ext = u'.' + info.suffix().toLower();
  if (ext != u".srt" && ext != u".smi") {
    WideShowMessage(u'"' + ext + QStringLiteral("\" Not supported"));
    return;
  }
  // The folder and the copy in it go when this method returns, on every path, so SourceFileName
  // names an existing file only until then.
  TPrivateFolder folder;
  const QString copy = folder.Path().isEmpty() ? QString()
                                               : folder.Path() + QStringLiteral("/tempSFT") +
                                                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + ext;
  // An empty copy path means the folder could not be made, and it stops the test before any
  // copying is tried.
  if (copy.isEmpty() || !QFile::copy(source, copy)) {
    AddMessage(QStringLiteral("Upload Process : Processing or Input Data Empty"));
    return;
  }
  FZSubtitle.SourceFileName = copy;
  FZSubtitle.SourceLang = languageCode(SFT_ComboBox_SLang);
  FZSubtitle.TargetLang = languageCode(SFT_ComboBox_TLang);
  if (!FZSubtitle.UploadSubtitle()) {
    AddMessage(FZSubtitle.LastErrorMessage);
    return;
  }
  // Kept from the moment of the upload, so that changing the target box later does not alter the
  // file name proposed for this translation.
  FTargetCode = SFT_ComboBox_TLang->currentText().left(2);
  SetTranslationIdle(false);
  SFT_Button_CheckProcessing->setEnabled(true);
  AddMessage(QStringLiteral("Upload Check ..."));
  // The timer has to start before the first check. If the translation is already complete,
  // DownloadTranslation stops the timer, and a start placed after it would set the polling going
  // again.
  Timer_SFT_Check->start();
  CheckTranslation();
  if (SFT_Button_Download->isEnabled()) DownloadTranslation();
}

// Runs every 3 seconds but asks the service only on the tenth call, 10 x 3 s = 30 s; the nine
// calls before that just add a waiting line.
void TCaptionSearchForm::TranslationTick() {
  if (++FTicks < 10) {
    AddMessage(QStringLiteral("Please wait ..."));
    return;
  }
  FTicks = 0;
  CheckTranslation();
  // The hidden button's enabled state is how CheckTranslation reports completion to its callers.
  if (SFT_Button_Download->isEnabled()) DownloadTranslation();
}

// Asks for the status once and turns the answer into page state. While processing, nothing but the
// log changes. Completion enables the hidden download button and leaves the inputs locked until
// DownloadTranslation frees them. Another status, or a failed query, logs the service's message
// and unlocks the inputs.
void TCaptionSearchForm::CheckTranslation() {
  TZSubStats stats = TZSubStats::zssUnknown;
  if (FZSubtitle.ConfirmProcess(stats)) {
    if (stats == TZSubStats::zssProcessing) {
      AddMessage(QStringLiteral("Please wait progress ..."));
    } else if (stats == TZSubStats::zssCompleted) {
      AddMessage(QStringLiteral("Complete"));
      SFT_Button_CheckProcessing->setEnabled(false);
      SFT_Button_Download->setEnabled(true);
    } else {
      AddMessage(FZSubtitle.LastErrorMessage);
      SFT_Button_CheckProcessing->setEnabled(false);
      SetTranslationIdle(true);
    }
    return;
  }
  AddMessage(FZSubtitle.LastErrorMessage);
  SFT_Button_CheckProcessing->setEnabled(false);
  SetTranslationIdle(true);
}

void TCaptionSearchForm::DownloadTranslation() {
  // The save dialog runs its own event loop, in which ticks would still arrive; with the download
  // button enabled, one of them could open a second dialog.
  Timer_SFT_Check->stop();
  TSaveDialog dialog;
  dialog.Filter = QStringLiteral("*.srt|*.srt");
  // The source name keeps its own extension: film.smi translated to "en" is proposed as
  // film.smi_en.srt.
  dialog.FileName = QFileInfo(SFT_Edit_SubtitleFileSearch->text()).fileName() + u'_' + FTargetCode + QStringLiteral(".srt");
  if (dialog.Execute(this)) {
    FZSubtitle.TargetFileName = dialog.FileName;
    if (FZSubtitle.DownloadSubtitle()) {
      AddMessage(QStringLiteral("Download Success!"));
      AddMessage(QStringLiteral("-------------------------------------"));
    } else {
      AddMessage(FZSubtitle.LastErrorMessage);
    }
  }
  // Reached after success, failure and cancelling alike. The download button goes back to
  // disabled, so another try needs a new upload.
  SetTranslationIdle(true);
  SFT_Button_Download->setEnabled(false);
  FZSubtitle.FIsProcessing = false;
}
