// The renderless presenter's pixel-shader slots and its stereo output: the picture's shaders
// belong to the presenter that plays (the idle picture's while it shows).
#include "foundation/options/OptionVariables.h"
#include "player/session/PlaybackSession.h"
#include "video/presenters/Allocator9.h"

TBaseAllocator* TPlaybackSession::GetVMRAllocator() const {
  return FIdleAllocator ? FIdleAllocator.get() : FMediaAllocator.get();
}

QString TPlaybackSession::ApplyShader(int index, const QString& source, const QString& profile) {
  auto* presenter = dynamic_cast<TAllocator9*>(GetVMRAllocator());
  if (!presenter) return QStringLiteral("Not in the VMR9 Renderless/3D Texture mode!!");
  const QByteArray text = source.toLocal8Bit(), model = profile.toLocal8Bit();
  QString err;
  presenter->SetPixelShader(index, text.isEmpty() ? nullptr : text.constData(), model.isEmpty() ? nullptr : model.constData(),
                            err);
  presenter->UpdateScreen();
  return err.isEmpty() ? QStringLiteral("OK!") : err;
}

void TPlaybackSession::ApplyS3DShader() {
  auto* presenter = dynamic_cast<TAllocator9*>(GetVMRAllocator());
  if (!presenter) return;
  presenter->SetS3DShader(Stereo3DViewMode, S3DFilterSwap, S3DFilterType);
  presenter->UpdateScreen();
}
