// "pnen3260.dll": the RealMedia engine stand-in's exports. The engine makes players and keeps the
// audio device the host put in its place for every player it makes.
#include "outside/realengine/RealEngine.h"

#include <vector>
#include "outside/realengine/RealEnginePlayer.h"
#include "platform/win32/Library.h"

namespace {

class TRmEngine final : public TComObject<TBCUnknown, IRMAClientEngine, IRMAAudioDeviceManager> {
 public:
  ~TRmEngine() override { Shutdown(); }
  // Every player ends; the host's reference on the engine stays the host's.
  void Shutdown() {
    for (const auto& p : FPlayers) p->Close();
    FPlayers.clear();
    FDevice.Reset();
  }
  HRESULT CreatePlayer(IRMAPlayer*& player) override {
    ComPtr<TRmPlayer> p(new TRmPlayer);
    p->SetAudioDevice(FDevice.Get());
    FPlayers.push_back(p);
    player = p.Get();
    player->AddRef();
    return S_OK;
  }
  HRESULT ClosePlayer(IRMAPlayer* player) override {
    for (auto it = FPlayers.begin(); it != FPlayers.end(); ++it)
      if (static_cast<IRMAPlayer*>(it->Get()) == player) {
        (*it)->Close();
        FPlayers.erase(it);
        return S_OK;
      }
    return E_INVALIDARG;
  }
  HRESULT Replace(IRMAAudioDevice* device) override {
    if (!device) return E_POINTER;
    FDevice = device;
    for (const auto& p : FPlayers) p->SetAudioDevice(device);
    return S_OK;
  }

 private:
  ComPtr<IRMAAudioDevice> FDevice;
  std::vector<ComPtr<TRmPlayer>> FPlayers;
};

HRESULT createEngine(IRMAClientEngine** engine) {
  if (!engine) return E_POINTER;
  return CreateComObject<TRmEngine>(IRMAClientEngine::iid, reinterpret_cast<void**>(engine));
}

HRESULT closeEngine(IRMAClientEngine* engine) {
  if (!engine) return E_POINTER;
  static_cast<TRmEngine*>(engine)->Shutdown();
  return S_OK;
}

}  // namespace

void RegisterRealEngineModule() {
  RegisterVirtualModule(QStringLiteral("pnen3260.dll"),
                        {{"CreateEngine", ExportAddress(&createEngine)}, {"CloseEngine", ExportAddress(&closeEngine)}});
}
