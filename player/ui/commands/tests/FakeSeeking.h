/*
 * Stands in for a medium's IMediaSeeking so that a test can set the place and length and read back
 * what the player did. A seek writes position and counts in seeks, a rate change lands in rate,
 * and the getters answer from the same public fields, so the place moves only by a seek or by the
 * test's own hand.
 */
#pragma once
// A medium's seeking interface kept by the test: a position, a duration and a rate.
#include "platform/dshow/ControlInterfaces.h"

struct TFakeSeeking final : IMediaSeeking {
  LONGLONG position = 0, duration = 0;
  double rate = 1.0;
  int seeks = 0;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IMediaSeeking::iid) {
      *ppv = static_cast<IMediaSeeking*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts: Release never deletes, so the object may be a plain member of a fixture while
  // smart pointers to it come and go.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetCapabilities(DWORD* c) override { return *c = 0, S_OK; }
  HRESULT CheckCapabilities(DWORD*) override { return S_OK; }
  HRESULT IsFormatSupported(const GUID*) override { return S_OK; }
  HRESULT QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
  HRESULT GetTimeFormat(GUID*) override { return E_NOTIMPL; }
  HRESULT IsUsingTimeFormat(const GUID*) override { return S_OK; }
  HRESULT SetTimeFormat(const GUID*) override { return S_OK; }
  HRESULT GetDuration(LONGLONG* d) override { return *d = duration, S_OK; }
  HRESULT GetStopPosition(LONGLONG* s) override { return *s = duration, S_OK; }
  HRESULT GetCurrentPosition(LONGLONG* c) override { return *c = position, S_OK; }
  HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
  HRESULT SetPositions(LONGLONG* current, DWORD flags, LONGLONG*, DWORD) override {
    // A seek that is not absolute, or has no current position, leaves the place alone but still
    // counts and succeeds.
    if (current && (flags & AM_SEEKING_PositioningBitsMask) == AM_SEEKING_AbsolutePositioning) position = *current;
    ++seeks;
    return S_OK;
  }
  HRESULT GetPositions(LONGLONG* c, LONGLONG* s) override {
    if (c) *c = position;
    if (s) *s = duration;
    return S_OK;
  }
  HRESULT GetAvailable(LONGLONG* e, LONGLONG* l) override { return *e = 0, *l = duration, S_OK; }
  HRESULT SetRate(double r) override { return rate = r, S_OK; }
  HRESULT GetRate(double* r) override { return *r = rate, S_OK; }
  HRESULT GetPreroll(LONGLONG* p) override { return *p = 0, S_OK; }
};
