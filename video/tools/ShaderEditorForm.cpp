/*
 * Lets a shader be edited, checked while it is typed, saved and tried on the playing picture. A
 * change of text or profile restarts FCompileTimer; when it runs out, Compile copies the text,
 * hands it to a detached thread and polls for the answer on the window's own thread. FGeneration
 * numbers the compiles, so an answer reaches Memo2 only if no newer compile has started. Signals
 * are blocked wherever the code itself changes the profile or the profile line, because those
 * changes would otherwise set off each other's handlers.
 */
#include "video/tools/ShaderEditorForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QFileInfo>
#include <cstring>
#include <optional>
#include <mutex>
#include <thread>
#include "platform/com/Unknown.h"
#include "platform/gfx/D3DX9.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/Library.h"
#include "video/tools/ShaderFiles.h"
#include "video/tools/ShaderHost.h"
#include "video/tools/ShaderIntrinsics.h"

namespace {

const char* const kProfiles[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0",
                                  "ps_2_sw", "ps_2_x", "ps_3_0", "ps_3_sw"};

// One compile with the compiler library, loaded for it and freed after it; nothing when the
// compile failed without messages.
std::optional<QString> compileOnce(const QByteArray& source, const QByteArray& profile) {
  HMODULE module = LoadLibraryW(QStringLiteral("D3DX9sab.dll"));
  // When the first library is missing, the numbered ones are tried from 50 down to 1, so the
  // highest one installed is used.
  for (int n = 50; !module && n >= 1; --n) module = LoadLibraryW(QStringLiteral("D3DX9_%1.dll").arg(n));
  auto compile = module ? reinterpret_cast<D3DXCompileShaderFunc>(GetProcAddress(module, "D3DXCompileShader")) : nullptr;
  if (!compile) {
    // The library can load and still lack the entry, so it is freed on this path too.
    if (module) FreeLibrary(module);
    return QStringLiteral("Coult not found D3DX9sab.dll!!");
  }
  ID3DXBuffer *code = nullptr, *errors = nullptr;
  // No macros and no include handler are passed, and the shader's entry function has to be called
  // main.
  const HRESULT hr = compile(source.constData(), UINT(source.size()), nullptr, nullptr, "main", profile.constData(), 0,
                             &code, &errors, nullptr);
  std::optional<QString> answer;
  // Success gives this fixed text even when the compiler also left messages. On failure the
  // messages are read up to the first zero byte, or to the buffer's size if there is none.
  if (SUCCEEDED(hr)) answer = QStringLiteral("Compile OK!");
  else if (errors)
    answer = TEncoding::Default().GetString(QByteArrayView(static_cast<const char*>(errors->GetBufferPointer()),
                                                           qsizetype(strnlen(static_cast<const char*>(errors->GetBufferPointer()),
                                                                             errors->GetBufferSize()))));
  // The buffers' own code lives in the library, so they must be released before FreeLibrary.
  if (code) code->Release();
  if (errors) errors->Release();
  FreeLibrary(module);
  return answer;
}

// What a compile thread leaves for the window, which picks it up on its own thread.
struct TCompileAnswer {
  // Guards Ready and Text, which the compile thread writes and the window's timer reads.
  // Generation is set before the thread starts and does not change afterwards.
  std::mutex Lock;
  bool Ready = false;
  int Generation = 0;
  // Empty when the compile failed without messages; Memo2 then keeps what it shows.
  std::optional<QString> Text;
};

}  // namespace

TShaderEditorForm::TShaderEditorForm(TShaderHost& host, QWidget* owner) : QWidget(owner, Qt::Window), FHost(host) {
  setObjectName(QStringLiteral("ShaderEditorForm"));
  setWindowTitle(QString::fromUtf16(u"픽셀 세이더 편집기"));
  // Closing the window destroys it, so it must be created with new, and a pointer to it is dead
  // after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Sends Memo1's key presses through eventFilter before the edit box handles them itself.
  Memo1->installEventFilter(this);
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  for (const char* p : kProfiles) ComboBox2->addItem(QString::fromLatin1(p));
  // Chosen before the signal is connected below, so the starting profile causes no rewrite and no
  // compile.
  ComboBox2->setCurrentText(QStringLiteral("ps_2_0"));
  TntComboBox1 = new QComboBox(this);
  TntComboBox1->setObjectName(QStringLiteral("TntComboBox1"));
  TntComboBox1->setEditable(true);
  Memo2 = new QPlainTextEdit(this);
  Memo2->setObjectName(QStringLiteral("Memo2"));
  Memo2->setReadOnly(true);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  auto button = [this](const char* name, const char16_t* caption) {
    auto* b = new QPushButton(QString::fromUtf16(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  TntButton1 = button("TntButton1", u"삭제");
  TntButton2 = button("TntButton2", u"저장");
  TntButton3 = button("TntButton3", u"사용중지");
  TntButton4 = button("TntButton4", u"테스트");
  TntButton5 = button("TntButton5", u"닫기");

  auto* grid = new QGridLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(TntComboBox1, 1);
  top->addWidget(ComboBox2);
  grid->addLayout(top, 0, 0);
  grid->addWidget(Memo1, 1, 0);
  grid->addWidget(Memo2, 2, 0);
  grid->addWidget(ListBox1, 0, 1, 3, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {TntButton4, TntButton3, TntButton2, TntButton1}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(TntButton5);
  grid->addLayout(buttons, 3, 0, 1, 2);
  grid->setRowStretch(1, 3);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(0, 3);
  resize(760, 560);

  FCompileTimer = new QTimer(this);
  FCompileTimer->setSingleShot(true);
  FCompileTimer->setInterval(kCompileDelayMs);
  connect(FCompileTimer, &QTimer::timeout, this, &TShaderEditorForm::Compile);
  // start() on a running timer begins the wait again: changes at 0, 200 and 400 ms lead to one
  // compile, at about 700 ms.
  connect(Memo1, &QPlainTextEdit::textChanged, FCompileTimer, qOverload<>(&QTimer::start));
  // RewriteProfileLine blocks Memo1's signals, so its change does not start the timer; that is
  // done here by hand.
  connect(ComboBox2, &QComboBox::currentTextChanged, this, [this] {
    RewriteProfileLine();
    FCompileTimer->start();
  });
  // activated reports the user's choice and not setCurrentIndex, which is why FillFiles calls
  // LoadFile itself.
  connect(TntComboBox1, &QComboBox::activated, this, [this](int i) { LoadFile(TntComboBox1->itemText(i)); });
  connect(TntButton1, &QPushButton::clicked, this, &TShaderEditorForm::Delete);
  connect(TntButton2, &QPushButton::clicked, this, &TShaderEditorForm::Save);
  connect(TntButton3, &QPushButton::clicked, this, &TShaderEditorForm::Stop);
  connect(TntButton4, &QPushButton::clicked, this, &TShaderEditorForm::Test);
  connect(TntButton5, &QPushButton::clicked, this, &QWidget::close);
  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const auto& table = ShaderIntrinsics();
    // The item carries its index in the intrinsics table, put there by showEvent.
    const int i = item->data(Qt::UserRole).toInt();
    if (i >= 0 && std::size_t(i) < table.size()) Memo2->setPlainText(ShaderIntrinsicHelpText(table[std::size_t(i)]));
  });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    Memo1->insertPlainText(item->text() + u'(');
    Memo1->setFocus();
  });
  FHost.LoadLanguage(this);
}

// Makes the number of any compile still running out of date. The threads are detached and hold
// their own copies and a shared answer, so they touch nothing of the window when they end after
// it.
TShaderEditorForm::~TShaderEditorForm() { FGeneration->fetch_add(1); }

void TShaderEditorForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FillFiles();
  // The window can be shown again; the files are then read anew, but the help list is built just
  // once.
  if (ListBox1->count() == 0) {
    const auto& table = ShaderIntrinsics();
    for (std::size_t i = 0; i < table.size(); ++i) {
      auto* item = new QListWidgetItem(QString::fromLatin1(table[i].Name), ListBox1);
      item->setData(Qt::UserRole, int(i));
    }
  }
}

QString TShaderEditorForm::FileName() const { return TntComboBox1->currentText().trimmed(); }

void TShaderEditorForm::FillFiles() {
  TntComboBox1->clear();
  TntComboBox1->addItems(ShaderFileNames());
  if (TntComboBox1->count() > 0) {
    TntComboBox1->setCurrentIndex(0);
    LoadFile(TntComboBox1->itemText(0));
  }
}

void TShaderEditorForm::LoadFile(const QString& name) {
  // The name can come from the editable box; when the file is missing or the name is not a shader
  // file's, the editor keeps its present text.
  if (!QFileInfo::exists(ShaderFolder() + name) || !IsShaderFileName(name)) return;
  const QString text = ReadShaderFile(name);
  // Sends textChanged, so a freshly loaded file is compiled too, without a key being pressed.
  Memo1->setPlainText(text);
  if (const QString profile = ShaderProfileOf(text); !profile.isEmpty()) {
    // Without the blocker, taking over the file's profile would run RewriteProfileLine on the text
    // just loaded. The box is not editable, so a profile outside kProfiles leaves the choice as it
    // was.
    const QSignalBlocker quiet(ComboBox2);
    ComboBox2->setCurrentText(profile);
  }
}

void TShaderEditorForm::RewriteProfileLine() {
  const QString text = Memo1->toPlainText();
  if (text.isEmpty()) return;
  // Keeps this change from starting the compile timer; the profile handler starts it itself, and
  // Save needs no new check.
  const QSignalBlocker quiet(Memo1);
  Memo1->setPlainText(WithShaderProfileLine(text, FileName(), ComboBox2->currentText()));
}

void TShaderEditorForm::Save() {
  if (Memo1->toPlainText().isEmpty()) return;
  const QString name = FileName();
  if (!IsShaderFileName(name)) {
    Memo2->setPlainText(QStringLiteral("A shader is saved under a plain file name ending in .txt."));
    return;
  }
  // Comes after the name check, so a refused name leaves the text unchanged. The line written here
  // is where LoadFile finds the profile when the file is opened again.
  RewriteProfileLine();
  if (!WriteShaderFile(name, Memo1->toPlainText())) Memo2->setPlainText(QStringLiteral("The file cannot be written."));
  else if (TntComboBox1->findText(name) < 0) TntComboBox1->addItem(name);
}

void TShaderEditorForm::Delete() {
  const QString name = FileName();
  // The entry leaves the list only after the file is really gone; the text in Memo1 stays.
  if (IsShaderFileName(name) && DeleteShaderFile(name)) {
    if (const int i = TntComboBox1->findText(name); i >= 0) TntComboBox1->removeItem(i);
  }
}

void TShaderEditorForm::Test() {
  FHost.CurrentPixelShader() = FileName();
  // Takes the text from the editor and not from the file, so unsaved changes can be tried.
  Memo2->setPlainText(FHost.ApplyShader(0, Memo1->toPlainText(), ComboBox2->currentText()));
}

void TShaderEditorForm::Stop() {
  FHost.CurrentPixelShader().clear();
  Memo2->setPlainText(FHost.ApplyShader(0, QString(), QString()));
}

void TShaderEditorForm::Compile() {
  // fetch_add returns the old value, so the 1 added here gives this compile's own number; the
  // first compile is 1.
  const int generation = FGeneration->fetch_add(1) + 1;
  auto answer = std::make_shared<TCompileAnswer>();
  answer->Generation = generation;
  // The compiler takes 8-bit text. Source and profile are copied here because the thread must not
  // read widgets.
  const QByteArray source = TEncoding::Default().GetBytes(Memo1->toPlainText());
  const QByteArray profile = ComboBox2->currentText().toLatin1();
  std::thread([answer, source, profile] {
    // Compiled before the lock is taken, so the poll on the window's thread never waits for the
    // compiler.
    std::optional<QString> text = compileOnce(source, profile);
    std::lock_guard<std::mutex> l(answer->Lock);
    answer->Text = std::move(text);
    answer->Ready = true;
  }).detach();
  // The answer is collected on this window's thread; one that a newer compile overtook is dropped.
  auto* poll = new QTimer(this);
  poll->setInterval(20);
  // The captured generation is the shared counter itself, not the local number of the same name,
  // so the poll sees compiles started later.
  connect(poll, &QTimer::timeout, this, [this, poll, answer, generation = FGeneration] {
    std::lock_guard<std::mutex> l(answer->Lock);
    if (!answer->Ready) return;
    // deleteLater and not delete, because this runs inside the timer's own signal.
    poll->deleteLater();
    // If compile 4 has started when the answer of 3 arrives, 3 differs from 4 and is dropped
    // without being counted in FAnswered.
    if (answer->Generation != generation->load()) return;
    ++FAnswered;
    if (answer->Text) Memo2->setPlainText(*answer->Text);
  });
  poll->start();
}

bool TShaderEditorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The mask leaves out the keypad flag, so Insert and Delete on the numeric keypad work like
    // the others.
    const Qt::KeyboardModifiers m = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int k = key->key();
    // These keys are handled here so that they act in one fixed way; Ctrl+Delete, for one, removes
    // just the selection, where the edit box itself would also delete the word after the cursor.
    if (m == Qt::AltModifier && k == Qt::Key_Backspace) Memo1->undo();
    else if (m == Qt::ShiftModifier && k == Qt::Key_Delete) Memo1->cut();
    else if (m == Qt::ControlModifier && k == Qt::Key_Insert) Memo1->copy();
    else if (m == Qt::ShiftModifier && k == Qt::Key_Insert) Memo1->paste();
    else if (m == Qt::ControlModifier && k == Qt::Key_Delete) Memo1->textCursor().removeSelectedText();
    else if (m == Qt::ControlModifier && k == Qt::Key_A) Memo1->selectAll();
    else return QWidget::eventFilter(watched, event);
    // Stops the event; otherwise the edit box would act on the same key again, for example pasting
    // twice.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
