// Two switches of the advanced video menu: the HDR (SMPTE ST 2084) to SDR correction by a pixel
// shader for BT.2020 media, and hardware decoding of the built-in video decoder.
#include <QCoreApplication>
#include <QFileInfo>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/vcl/ResourceStream.h"
#include "video/presenters/Hdr2SdrShader.h"
#include "video/tools/ShaderFiles.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "foundation/utils/CaughtErrors.h"
#include "platform/win32/LocalFiles.h"

namespace {

// Registers the shader resource during static initialisation. The flag reads false until then, and
// LoadHdr2SdrShader() tests it before looking the resource up.
const bool kShaderRegistered = [] {
  RegisterHdr2SdrResource();
  return true;
}();

}  // namespace

// The first line naming the colour primaries decides: with BT.709 there the answer is false, even
// if a later line says BT.2020. A report without such a line gives false as well.
bool IsBT2020Media(const QString& fileName) {
  QStringList report;
  MediaInfoToStrings(report, fileName);
  for (const QString& line : report)
    if (line.trimmed().contains(QStringLiteral("Color primaries"), Qt::CaseInsensitive))
      return line.contains(QStringLiteral("BT.2020"), Qt::CaseInsensitive);
  return false;
}

void TMainForm::LoadHdr2SdrShader(bool remove) {
  if (remove) {
    // Empty text and profile clear shader slot 0, the slot the correction is loaded into below.
    ApplyShader(0, QString(), QString());
    return;
  }
  QByteArray data;
  if (!kShaderRegistered || !FindResourceData(RT_RCDATA, QStringLiteral("HDR2SDR"), data) || data.isEmpty()) return;
  const QString text = QString::fromUtf8(data);
  const QString profile = ShaderProfileOf(text);
  // A shader text that names no profile is compiled as ps_2_0.
  ApplyShader(0, text, profile.isEmpty() ? QStringLiteral("ps_2_0") : profile);
}

// Status 0 checks the current medium against the stored switch, 1 turns the switch on and any
// other value turns it off. Only 1 and the off case show a message.
void TMainForm::ChkHdr2SdrDetect(int ASetStatus) {
  try {
    TOptionAreaKey key;
    if (!key.Open(true)) return;
    const bool existing = PathExists(FSession.FCurrentMediaFile);
    if (ASetStatus == 0) {
      // The default of -1 tells a switch never stored from one stored as off; only the former is
      // set to on.
      if (key.Integer(QStringLiteral("HDRST2084"), -1) == -1) key.WriteBool(QStringLiteral("HDRST2084"), true);
      if (key.Bool(QStringLiteral("HDRST2084"), false) && IsBT2020Media(FSession.FCurrentMediaFile)) LoadHdr2SdrShader(false);
    } else if (ASetStatus == 1) {
      key.WriteBool(QStringLiteral("HDRST2084"), true);
      LocalTextEffect(Hdr2084Msg[1], false, false);
      // The switch is stored in any case, but the shader changes at once only when the current
      // medium exists as a file and is BT.2020.
      if (existing && IsBT2020Media(FSession.FCurrentMediaFile)) LoadHdr2SdrShader(false);
    } else {
      key.WriteBool(QStringLiteral("HDRST2084"), false);
      LocalTextEffect(Hdr2084Msg[0], false, false);
      if (existing && IsBT2020Media(FSession.FCurrentMediaFile)) LoadHdr2SdrShader(true);
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

// The item shows the stored switch; a click turns it the other way.
void TMainForm::mi_hdr2sdrClick(TMenuItem* Sender) {
  bool on = false;
  {
    TOptionAreaKey key;
    if (key.Open()) on = key.Bool(QStringLiteral("HDRST2084"), false);
  }
  // The key above is already released here, as ChkHdr2SdrDetect() opens its own. A stored on asks
  // for 2 (off), a stored off for 1 (on).
  ChkHdr2SdrDetect(on ? 2 : 1);
  if (Sender) {
    Sender->Checked = !on;
    MenuClickLog(Sender->Name);
  }
}

void TMainForm::SetDXVACodec() {
  try {
    TOptionAreaKey key;
    if (!key.Open(true)) return;
    // A missing switch is first stored as on, so the very first call turns hardware decoding off.
    if (key.Integer(QStringLiteral("UseVideoNotUseDXVA"), -1) == -1) key.WriteBool(QStringLiteral("UseVideoNotUseDXVA"), true);
    const bool hardware = key.Bool(QStringLiteral("UseVideoNotUseDXVA"), true);
    // From here on "hardware" is the state being left. A stored true writes false, device 5 and
    // shows message 0; a stored false writes true, device 16 and shows message 1.
    key.WriteBool(QStringLiteral("UseVideoNotUseDXVA"), !hardware);
    key.WriteInteger(QStringLiteral("VideoRenderDevice"), hardware ? 5 : 16);
    // Closed by hand, because the decoder's key is opened next while this object is still in
    // scope.
    key.Close();
    if (!hardware) {
      TStoreKeyBlock decoder(SettingsRegistryKey + QStringLiteral("LAV\\Video\\HWAccel"), true);
      std::int32_t mode = 0;
      // Only a missing mode or one below 1 is replaced by 4; a mode of 1 or more chosen earlier is
      // kept.
      if (decoder.Open() && (!SettingsStore->TryReadInteger(QStringLiteral("HWAccel"), mode) || mode < 1))
        SettingsStore->WriteInteger(QStringLiteral("HWAccel"), 4);
    }
    LocalTextEffect(DXVAUseMsg[hardware ? 0 : 1], false, false);
    // Lets pending events run, so the message can be painted before the reload occupies this
    // thread.
    QCoreApplication::processEvents();
    // The reload comes last, when all the settings it may read have been written.
    ReLoadMovie(false);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}
