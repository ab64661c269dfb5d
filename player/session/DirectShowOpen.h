#pragma once
// The DirectShow engine path of an open: the renderers added for the other engines' pins, and
// small graph routines. The open's thread is the session's.
#include <QString>
#include "platform/dshow/Interfaces.h"
#include "player/session/OpenFileThread.h"

bool AddAudioRenderer(IGraphBuilder* Graph, IBaseFilter* Source, IPin* Pin, bool AddVideo, bool AddAudio);
// Renders a pin with a fresh builder of the full graph-building policy; true when it answered 0.
bool RenderPinWithPolicy(IGraphBuilder* graph, IPin* pin);
QString GetDShowErrorText(HRESULT hr);
bool IsFlashURL(const QString& Name);
bool GetLAVVideoStatus(IFilterGraph* graph, QString& DecoderName, QString& DeviceName);
