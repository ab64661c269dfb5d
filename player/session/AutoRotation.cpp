// Phone videos carry their rotation in the container: at each start the picture is turned
// upright through the video transform's flip and rotation options, and a renderer that cannot
// show the turned picture is replaced for that medium only.
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "player/session/PlaybackSession.h"
#include "foundation/utils/CaughtErrors.h"

// Turns a video upright by the angle in its media report, using the flip and rotation options, and
// undoes the replaced settings at a later start. AutoRotationAtStart leads: it rolls back the
// previous medium's replacements, clears old turns with AutoRotation_ReSet and applies the new
// angle with AutoRotation. This state is 2 once a report has been handled, which tells the next
// start to roll back, and 0 otherwise. The replaced renderer and transform type wait in the store
// under the two Saved names until AutoRotation_RollBack restores and deletes them.
int AutoRotationState = 0;

namespace {

// The replaced values wait in the store, not only in memory: a player that was killed while a
// rotated medium played takes them back at its next start.
const QString SavedRenderDevice = QStringLiteral("AutoRotationSavedVideoRenderDevice");
const QString SavedTransType = QStringLiteral("AutoRotationSavedVideoTransType");

// A store that cannot be opened or read gives Default, so the caller cannot tell a failure from a
// stored value equal to it.
std::int32_t ReadAreaOptionInteger(const QString& Name, std::int32_t Default) {
  try {
    TOptionAreaKey key;
    return key.Open() ? key.Integer(Name, Default) : Default;
  } catch (...) {
    return Default;
  }
}

}  // namespace

bool TPlaybackSession::AutoRotation_RegCheck(const QString& ident, bool Default) {
  try {
    TOptionAreaKey key;
    return key.Open() ? key.Bool(ident, Default) : Default;
  } catch (...) {
    return Default;
  }
}

// The first line with the label decides. A missing label and a value without digits both give 0,
// the same as an upright picture.
int RotationAngleOfReport(const QStringList& lines) {
  for (const QString& line : lines) {
    if (!line.contains(QStringLiteral("Rotation :"))) continue;
    QString s = line;
    s.chop(1);  // the degree sign
    s = s.trimmed();
    // The digits right after "Rotation : " (a fraction such as "90.000" counts as 90).
    const QString value = s.mid(11, 3);
    // From "Rotation : 90.000" the three characters taken are "90.", and counting digits leaves
    // 90; "Rotation : 180" gives 180 whole.
    int digits = 0;
    while (digits < value.size() && value[digits].isDigit()) ++digits;
    bool ok = false;
    const int angle = value.left(digits).toInt(&ok);
    return ok ? angle : 0;
  }
  return 0;
}

void TPlaybackSession::AutoRotation_ReSet() {
  int width = 0, height = 0;
  // Measured before an option changes, so the view is told the window's size from before the turn.
  if (FView) FView->WindowSize(width, height);
  bool realign = false;
  Guarded(Q_FUNC_INFO, [&] {
    // Each option has its own guard, so a failure with one does not keep the others from being
    // reset. Where the store does not open, the value in memory stays too, and the two do not
    // drift apart.
    Guarded(Q_FUNC_INFO, [&] {
      TOptionAreaKey key;
      if (!key.Open() || !ChangeTBFilter) return;
      ChangeTBFilter = false;
      key.WriteBool(QStringLiteral("ChangeTBFilter"), false);
    });
    Guarded(Q_FUNC_INFO, [&] {
      TOptionAreaKey key;
      if (!key.Open() || !ChangeLRFilter) return;
      ChangeLRFilter = false;
      key.WriteBool(QStringLiteral("ChangeLRFilter"), false);
    });
    Guarded(Q_FUNC_INFO, [&] {
      TOptionAreaKey key;
      if (!key.Open() || RotateImage == 0) return;
      RotateImage = 0;
      key.WriteInteger(QStringLiteral("RotateImage"), 0);
      key.Close();
      if (TVideoTransform* trans = GetVideoTrans(); trans && trans->FUseRotateImage) realign = true;
    });
    if (FView) FView->PictureTurnChanged(width, height, realign);
  });
}

void TPlaybackSession::AutoRotation(const QStringList& AMediaStr) {
  int width = 0, height = 0;
  if (FView) FView->WindowSize(width, height);
  Guarded(Q_FUNC_INFO, [&] {
    // This leaves only the guarded block: the state is not set to 2, but the view is still
    // notified below.
    if (AMediaStr.size() <= 10) return;
    const int angle = RotationAngleOfReport(AMediaStr);
    if (angle != 0) {
      const int device = ReadAreaOptionInteger(QStringLiteral("VideoRenderDevice"), GetDefaultVideoRenderDevice());
      const int transType = ReadAreaOptionInteger(QStringLiteral("VideoTransType"), 0);
      TOptionAreaKey key;
      if (key.Open(true)) {
        if (device == 16 || device == 15) {
          // The old value is saved before it is replaced, so a stop between the two writes does
          // not lose it.
          key.WriteInteger(SavedRenderDevice, device);
          key.WriteInteger(QStringLiteral("VideoRenderDevice"), 5);
        }
        if (transType != 0) {
          key.WriteInteger(SavedTransType, transType);
          key.WriteInteger(QStringLiteral("VideoTransType"), 0);
        }
      }
    }
    // Set for an angle of 0 as well; the rollback then finds nothing saved and changes nothing.
    AutoRotationState = 2;
    TOptionAreaKey key;
    const bool open = key.Open(true);
    // A half turn is made of both flips together, while quarter turns go through RotateImage.
    if (angle == 180) {
      if (!ChangeTBFilter) {
        ChangeTBFilter = true;
        if (open) key.WriteBool(QStringLiteral("ChangeTBFilter"), true);
      }
      if (!ChangeLRFilter) {
        ChangeLRFilter = true;
        if (open) key.WriteBool(QStringLiteral("ChangeLRFilter"), true);
      }
    } else {
      // 90 gives 3 and 270 gives 2; another angle, such as 45, gives 0 and leaves the picture
      // unturned.
      RotateImage = angle == 90 ? 3 : angle == 270 ? 2 : 0;
      if (angle != 0 && open) key.WriteInteger(QStringLiteral("RotateImage"), RotateImage);
    }
  });
  Guarded(Q_FUNC_INFO, [&] {
    if (FView) FView->PictureTurnChanged(width, height, false);
  });
}

void TPlaybackSession::AutoRotation_RollBack() {
  Guarded(Q_FUNC_INFO, [&] {
    TOptionAreaKey key;
    if (!key.Open()) return;
    const int transType = key.Integer(SavedTransType, -1);
    const int device = key.Integer(SavedRenderDevice, -1);
    if (transType >= 0) key.WriteInteger(QStringLiteral("VideoTransType"), transType);
    if (device >= 0) key.WriteInteger(QStringLiteral("VideoRenderDevice"), device);
    key.Close();
    if (transType < 0 && device < 0) return;
    TStoreKeyBlock area(OptionAreaPath(), false);
    if (!area.Open()) return;
    // Deleted only after the originals are written back, so an interrupted rollback can be
    // repeated. Left in place, they would overwrite a setting chosen later.
    SettingsStore->DeleteValue(SavedTransType);
    SettingsStore->DeleteValue(SavedRenderDevice);
  });
}

void TPlaybackSession::AutoRotationAtStart(const std::function<const QStringList&()>& report) {
  if (AutoRotationState == 2) {
    // Comes before the option is checked, so replaced settings are restored even if automatic
    // rotation has since been switched off.
    AutoRotationState = 0;
    AutoRotation_RollBack();
  }
  Guarded(Q_FUNC_INFO, [&] {
    if (!AutoRotation_RegCheck(QStringLiteral("AutoVideoRotation"), true)) return;
    const QStringList& lines = report();
    // The reset has to come first: AutoRotation does not clear the flips for a quarter turn, nor
    // RotateImage for a half turn.
    AutoRotation_ReSet();
    AutoRotation(lines);
    if (FView) FView->PanelResize();
  });
}
