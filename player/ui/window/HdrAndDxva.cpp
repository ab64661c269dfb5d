// Two switches of the advanced video menu: the HDR (SMPTE ST 2084) to SDR correction by a pixel
// shader for BT.2020 media, and hardware decoding of the built-in video decoder.
#include <QCoreApplication>
#include <QFileInfo>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/vcl/ResourceStream.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "pipeline/diagnostics/FileInfo.h"

namespace {

// PQ to linear light, peak 10000 to 125 nits, the Hable curve, BT.2020 to BT.709 primaries and
// the display gamma.
const char kHdr2SdrShader[] = R"(// HDR (SMPTE ST 2084, BT.2020) to SDR (BT.709)
sampler s0 : register(s0);

static const float m1 = 2610.0 / 4096.0 / 4.0;
static const float m2 = 2523.0 / 4096.0 * 128.0;
static const float c1 = 3424.0 / 4096.0;
static const float c2 = 2413.0 / 4096.0 * 32.0;
static const float c3 = 2392.0 / 4096.0 * 32.0;

float3 hable(float3 x) {
  const float A = 0.15, B = 0.50, C = 0.10, D = 0.20, E = 0.02, F = 0.30;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

static const float3x3 bt2020to709 = {
   1.6605, -0.5876, -0.0728,
  -0.1246,  1.1329, -0.0083,
  -0.0182, -0.1006,  1.1187
};

float4 main(float2 tex : TEXCOORD0) : COLOR {
  float4 pixel = tex2D(s0, tex);
  float3 e = pow(max(pixel.rgb, 0.0), 1.0 / m2);
  float3 l = pow(max(e - c1, 0.0) / (c2 - c3 * e), 1.0 / m1);
  l = l * (10000.0 / 125.0);
  l = hable(l) / hable(float3(4.8, 4.8, 4.8));
  l = mul(bt2020to709, l);
  return float4(pow(saturate(l), 1.0 / 2.2), pixel.a);
}
)";

const bool kShaderRegistered = [] {
  RegisterResource(RT_RCDATA, QStringLiteral("HDR2SDR"), QByteArray(kHdr2SdrShader));
  return true;
}();

}  // namespace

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
    ApplyShader(0, QString(), QString());
    return;
  }
  QByteArray data;
  if (!kShaderRegistered || !FindResourceData(RT_RCDATA, QStringLiteral("HDR2SDR"), data) || data.isEmpty()) return;
  const QString text = QString::fromUtf8(data);
  // The first line may name the profile ("...=ps_3_0").
  QString profile = QStringLiteral("ps_2_0");
  const QString first = text.section(u'\n', 0, 0).trimmed();
  if (const int at = first.indexOf(QStringLiteral("=ps")); at >= 0) profile = first.mid(at + 1);
  ApplyShader(0, text, profile);
}

void TMainForm::ChkHdr2SdrDetect(int ASetStatus) {
  try {
    TOptionAreaKey key;
    if (!key.Open(true)) return;
    const bool existing = QFileInfo::exists(FCurrentMediaFile);
    if (ASetStatus == 0) {
      if (key.Integer(QStringLiteral("HDRST2084"), -1) == -1) key.WriteBool(QStringLiteral("HDRST2084"), true);
      if (key.Bool(QStringLiteral("HDRST2084"), false) && IsBT2020Media(FCurrentMediaFile)) LoadHdr2SdrShader(false);
    } else if (ASetStatus == 1) {
      key.WriteBool(QStringLiteral("HDRST2084"), true);
      LocalTextEffect(Hdr2084Msg[1], false, false);
      if (existing && IsBT2020Media(FCurrentMediaFile)) LoadHdr2SdrShader(false);
    } else {
      key.WriteBool(QStringLiteral("HDRST2084"), false);
      LocalTextEffect(Hdr2084Msg[0], false, false);
      if (existing && IsBT2020Media(FCurrentMediaFile)) LoadHdr2SdrShader(true);
    }
  } catch (...) {
  }
}

// The item shows the stored switch; a click turns it the other way.
void TMainForm::mi_hdr2sdrClick(TMenuItem* Sender) {
  bool on = false;
  {
    TOptionAreaKey key;
    if (key.Open()) on = key.Bool(QStringLiteral("HDRST2084"), false);
  }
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
    if (key.Integer(QStringLiteral("UseVideoNotUseDXVA"), -1) == -1) key.WriteBool(QStringLiteral("UseVideoNotUseDXVA"), true);
    const bool hardware = key.Bool(QStringLiteral("UseVideoNotUseDXVA"), true);
    key.WriteBool(QStringLiteral("UseVideoNotUseDXVA"), !hardware);
    key.WriteInteger(QStringLiteral("VideoRenderDevice"), hardware ? 5 : 16);
    key.Close();
    if (!hardware) {
      TStoreKeyBlock decoder(SettingsRegistryKey + QStringLiteral("LAV\\Video\\HWAccel"), true);
      std::int32_t mode = 0;
      if (decoder.Open() && (!SettingsStore->TryReadInteger(QStringLiteral("HWAccel"), mode) || mode < 1))
        SettingsStore->WriteInteger(QStringLiteral("HWAccel"), 4);
    }
    LocalTextEffect(DXVAUseMsg[hardware ? 0 : 1], false, false);
    QCoreApplication::processEvents();
    ReLoadMovie(false);
  } catch (...) {
  }
}
