#pragma once
// The DScaler plug-in host: one process-wide list of the filter and deinterlacer plug-ins of a
// folder, their settings from the folder's DScaler.ini, and the run over a packed 4:2:2 picture.
// Plug-ins are loaded only from a folder and files the user owns that nobody else may write.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>
#include "video/tools/DScalerApi.h"

class QScrollArea;

struct TDScalerFilter {
  TDEINTERLACE_METHOD* DEINTERLACE_METHOD = nullptr;
  TFILTER_METHOD1* FILTER_METHOD1 = nullptr;
  TFILTER_METHOD3* FILTER_METHOD3 = nullptr;
  TDeinterlaceInfo di{};
  QString DllName;
  QString szName;
  bool Use = false;
  void* Module = nullptr;  // HMODULE
  std::vector<std::unique_ptr<TPicture>> history;
  std::vector<std::vector<std::uint8_t>> historyBuffers;
};

// (Re)builds the list from the folder; cpuFlags in the plug-ins' feature layout.
void LoadDScalerPlugins(const QString& folder, std::int32_t cpuFlags);
void FreeDScalerPlugins();
// Every plug-in in use, in list order, over a Width x Height picture with rows of Pitch pixels;
// the result is in Output. Both buffers hold Pitch x (Height + 20) x 2 bytes.
void ProcessDScalerPlugins(std::uint8_t* input, std::uint8_t* output, int width, int pitch, int height);
// Fills the box with the settings controls of plug-in index.
void CreateDScalerSettingControls(int index, QScrollArea* box);

// The list, for the options page and the option loader (an entry lives until the next load).
int DScalerPluginCount();
TDScalerFilter* DScalerPluginAt(int index);
QStringList DScalerPluginNames();
void SetDScalerPluginUse(int index, bool use);
bool DScalerFilterInUse();
// Whether plug-ins may be loaded from this path (a folder or a file).
bool IsTrustedPluginPath(const QString& path);
