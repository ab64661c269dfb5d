/*
 * Runs a Direct3D 9 device on OpenGL, drawing into a framebuffer object that stands for the back
 * buffer. The context lives on a thread of its own, and the GL work is passed to it with
 * FThread->Call; the jobs capture locals by reference and their results are used straight
 * afterwards, so Call must not return before the job is done. StretchRect and DrawPrimitiveUP
 * upload the source with UploadSurface and draw it with Quad. Present reads the pixels back and
 * hands them to the window's target. The functions at the end decide whether this device is used
 * and create it.
 */
#include "platform/gfx/Direct3D9GL.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QThread>
#include <array>
#include <cstring>
#include <functional>
#include "platform/gfx/CallingThread.h"
#include "platform/gfx/Direct3D9DeviceBase.h"
#include "platform/gfx/PresentTarget.h"

using namespace d3d9impl;

namespace {

// For a target of 640 by 480, pixel (0, 0) goes to clip position (-1, 1) and (640, 480) to (1,
// -1). The picture's top row therefore lies in the framebuffer's highest row, which is why Clear
// and Present turn their rows around.
const char* kVertex = R"(#version 120
attribute vec2 position;
attribute vec2 coord;
uniform vec2 target;
varying vec2 uv;
void main() {
  // Device pixels, y down, to clip space.
  gl_Position = vec4(position.x / target.x * 2.0 - 1.0, 1.0 - position.y / target.y * 2.0, 0.0, 1.0);
  uv = coord;
})";

// KIND 0: RGBA (B, G, R, A bytes uploaded as BGRA); 1: planar Y, U, V; 2: Y and interleaved UV;
// 3: packed 4:2:2 (texels of two pixels; order Y0 U Y1 V, U Y0 V Y1 or Y0 V Y1 U). One program per
// kind: the software rasteriser shades every pixel, and a branch less per pixel is worth it.
const char* kFragment = R"(
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform int packing;
uniform float width;
uniform int alphaMode;   // 0 opaque video, 1 alpha as it is, 2 alpha times the factor
uniform float factor;
varying vec2 uv;
vec3 yuv(float y, float u, float v) {
  y = (y * 255.0 - 16.0) * 1.164;
  u = u * 255.0 - 128.0;
  v = v * 255.0 - 128.0;
  return clamp(vec3(y + 1.596 * v, y - 0.391 * u - 0.813 * v, y + 2.018 * u) / 255.0, 0.0, 1.0);
}
void main() {
  vec4 c;
#if KIND == 0
  c = texture2D(s0, uv);
#elif KIND == 1
  c = vec4(yuv(texture2D(s0, uv).r, texture2D(s1, uv).r, texture2D(s2, uv).r), 1.0);
#elif KIND == 2
  vec2 uvp = texture2D(s1, uv).ra;
  c = vec4(yuv(texture2D(s0, uv).r, uvp.x, uvp.y), 1.0);
#else
  vec4 t = texture2D(s0, uv);
  bool second = fract(uv.x * width * 0.5) >= 0.5;
  float y, u, v;
  if (packing == 1) { y = second ? t.a : t.g; u = t.r; v = t.b; }
  else if (packing == 2) { y = second ? t.b : t.r; u = t.a; v = t.g; }
  else { y = second ? t.b : t.r; u = t.g; v = t.a; }
  c = vec4(yuv(y, u, v), 1.0);
#endif
  if (alphaMode == 0) c.a = 1.0;
  if (alphaMode == 2) c.a = c.a * factor;
  gl_FragColor = c;
})";

// The number of KIND variants in kFragment. A kind is also the index of its program in FPrograms,
// so a new variant needs both its branch there and a larger count here.
constexpr int kKinds = 4;

// Splits work by target: what goes to the back buffer is drawn by OpenGL, and clears and stretches
// of other surfaces stay with the CPU code of the base class. The GL objects are created, used and
// destroyed on FThread.
class TGLDevice final : public TDeviceBase {
 public:
  // Must run on the GUI thread, where Qt wants an offscreen surface to be created. On failure the
  // device is left half built, and the destructor copes with that.
  bool Init(IDirect3D9* d3d, HWND window, UINT w, UINT h) {
    if (FAILED(InitBase(d3d, window, w, h))) return false;
    FSurface = std::make_unique<QOffscreenSurface>();
    FSurface->create();
    FContext = std::make_unique<QOpenGLContext>();
    if (!FContext->create()) return false;
    FThread = std::make_unique<TCallingThread>();
    // A QOpenGLContext can be made current only on the thread it belongs to, so it is handed over
    // before the first job runs.
    FContext->moveToThread(FThread.get());
    FThread->start();
    bool ok = false;
    FThread->Call([&] { ok = SetUpGL(w, h); });
    // Shaders share this device's context by running their work on FThread. The function captures
    // this, so the shader context must not outlive the device.
    if (ok) FShaders = TShaderContext::Borrowed([this](const std::function<void()>& f) { FThread->Call(f); });
    return ok;
  }
  ~TGLDevice() override {
    // Without a thread Init stopped early, and no GL object exists yet.
    if (!FThread) return;
    // Dropped while the thread still runs, since its function needs FThread. A pixel shader still
    // bound in the base class is released later, finds its weak pointer expired and does not call
    // the finished thread.
    FShaders.reset();
    FThread->Call([&] {
      // Programs and framebuffer need the context current to free their GL names, so they go
      // before doneCurrent. The context is then deleted on the thread it belongs to.
      for (auto& program : FPrograms) program.reset();
      FFbo.reset();
      if (FContext && FContext->isValid()) FContext->doneCurrent();
      FContext.reset();
    });
    FThread->Finish();
  }

  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, DWORD color, float, DWORD) override {
    // Depth and stencil are not kept, so a clear of those alone succeeds without doing anything.
    if (!(flags & D3DCLEAR_TARGET)) return S_OK;
    if (!OnBackBuffer()) return ClearMemory(color, count, rects);
    FThread->Call([&] {
      Bind();
      // The alpha of the given colour is ignored and 1 is written, in line with the opaque target
      // the blending below relies on.
      FGL->glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f, 1.0f);
      if (!rects) {
        FGL->glClear(GL_COLOR_BUFFER_BIT);
        return;
      }
      // The framebuffer's rows run bottom up.
      FGL->glEnable(GL_SCISSOR_TEST);
      for (DWORD i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        // A negative size would make glScissor fail and keep the previous box, and the clear would
        // then hit the wrong area.
        if (r.right <= r.left || r.bottom <= r.top) continue;
        // With a height of 480, a rectangle from row 10 to row 30 becomes y = 480 - 30 = 450 with
        // a height of 20.
        FGL->glScissor(r.left, FFbo->height() - r.bottom, r.right - r.left, r.bottom - r.top);
        FGL->glClear(GL_COLOR_BUFFER_BIT);
      }
      // Left on, the last rectangle would cut the quads drawn afterwards.
      FGL->glDisable(GL_SCISSOR_TEST);
    });
    return S_OK;
  }
  HRESULT StretchRect(IDirect3DSurface9* srcSurface, const RECT* srcRect, IDirect3DSurface9* dstSurface,
                      const RECT* dstRect, D3DTEXTUREFILTERTYPE filter) override;
  HRESULT DrawPrimitiveUP(DWORD type, UINT count, const void* data, UINT stride) override;
  HRESULT Present(const RECT* srcRect, const RECT* dstRect, HWND override, const void*) override;
  std::shared_ptr<TShaderContext> ShaderContext() override { return FShaders; }
  TShaderTarget ShaderTarget() override {
    if (!OnBackBuffer()) return TDeviceBase::ShaderTarget();
    // The null surface tells DrawWithShader that the target is a framebuffer and not memory.
    return {nullptr, FFbo->handle(), FFbo->width(), FFbo->height()};
  }

 private:
  // Runs on FThread and leaves the context current there, so later jobs need not make it current
  // again. A false answer makes Init fail.
  bool SetUpGL(UINT w, UINT h) {
    if (!FContext->makeCurrent(FSurface.get())) return false;
    FGL = FContext->extraFunctions();
    FFbo = std::make_unique<QOpenGLFramebufferObject>(int(w), int(h));
    for (int kind = 0; kind < kKinds; ++kind) {
      auto& program = FPrograms[std::size_t(kind)];
      program = std::make_unique<QOpenGLShaderProgram>();
      // The version directive has to come before the other code, so it and KIND are put in front
      // here, and kFragment carries no version line of its own.
      const QByteArray fragment = "#version 120\n#define KIND " + QByteArray::number(kind) + kFragment;
      if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex) ||
          !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) || !program->link())
        return false;
    }
    // Three textures are enough for the planes of one picture, and they are reused from draw to
    // draw. Clamping keeps linear filtering at an edge from mixing in the opposite one.
    FGL->glGenTextures(3, FPlanes.data());
    for (GLuint t : FPlanes) {
      FGL->glBindTexture(GL_TEXTURE_2D, t);
      FGL->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      FGL->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return FFbo->isValid();
  }
  // Called at the start of a job, because shader draws use the same context and may have left
  // another framebuffer or viewport set.
  void Bind() {
    FFbo->bind();
    FGL->glViewport(0, 0, FFbo->width(), FFbo->height());
  }
  void Upload(int plane, int w, int h, GLenum format, const std::uint8_t* bits, int pitch, int bpp, bool linear) {
    FGL->glActiveTexture(GL_TEXTURE0 + GLenum(plane));
    FGL->glBindTexture(GL_TEXTURE_2D, FPlanes[std::size_t(plane)]);
    // OpenGL counts the row length in pixels, not bytes: a pitch of 2560 at 4 bytes per pixel
    // gives 640. The pitch must therefore be a multiple of bpp. Alignment 1 keeps OpenGL from
    // adding padding of its own.
    FGL->glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / bpp);
    FGL->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLint internal = format == GL_BGRA || format == GL_RGBA ? GL_RGBA
                           : format == GL_LUMINANCE_ALPHA      ? GL_LUMINANCE_ALPHA
                                                               : GL_LUMINANCE;
    FGL->glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, bits);
    // Reset because this state belongs to the context, and another upload would read its rows with
    // the wrong step.
    FGL->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const GLint f = linear ? GL_LINEAR : GL_NEAREST;
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete, so a filter has to be set.
    FGL->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    FGL->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  }
  // The surface's planes into the textures; the shader kind and packing for them.
  void UploadSurface(TSurface* surface, bool linear, int& kind, int& packing) {
    // Read by the shader for kind 3 alone; the other kinds leave it at 0.
    packing = 0;
    // A picture a shader drew stays where it is.
    if (const unsigned resident = FShaders ? FShaders->ResidentTexture(surface) : 0) {
      kind = 0;
      FGL->glActiveTexture(GL_TEXTURE0);
      FGL->glBindTexture(GL_TEXTURE_2D, resident);
      const GLint f = linear ? GL_LINEAR : GL_NEAREST;
      FGL->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
      FGL->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
      return;
    }
    // A YUV picture waiting in the surface goes up as it is, for the shader to convert.
    const TSurface* s = surface->Pending() ? surface->Pending() : surface;
    const int w = int(s->Width()), h = int(s->Height()), pitch = int(s->Pitch());
    // The bits, size and format must all come from s, as a waiting picture has another layout than
    // the RGB surface that holds it.
    const std::uint8_t* bits = s->ReadBits();
    const D3DFORMAT f = s->Format();
    if (FormatBytes(f) == 4) {
      kind = 0;
      Upload(0, w, h, GL_BGRA, bits, pitch, 4, linear);
    } else if (IsPackedYUV(f)) {
      // One RGBA texel carries two pixels, hence half the width. Filtering is off because it would
      // blend lumas that are two pixels apart. The shader picks the luma by position: pixel 5 has
      // its centre at 5.5, half of that is 2.75, and the fraction 0.75 selects the second luma of
      // texel 2.
      kind = 3;
      packing = f == D3DFourCC('U', 'Y', 'V', 'Y') ? 1 : f == D3DFourCC('Y', 'V', 'Y', 'U') ? 2 : 0;
      Upload(0, w / 2, h, GL_RGBA, bits, pitch, 4, false);
    } else if (f == D3DFourCC('N', 'V', '1', '2')) {
      // The UV rows follow the luma rows at the same pitch: with a pitch of 640 and 480 rows they
      // start at byte 307200. A luminance and alpha texture returns U in r and V in a, which is
      // why the shader reads .ra.
      kind = 2;
      Upload(0, w, h, GL_LUMINANCE, bits, pitch, 1, linear);
      Upload(1, w / 2, h / 2, GL_LUMINANCE_ALPHA, bits + std::size_t(pitch) * h, pitch, 2, linear);
    } else if (IsPlanar(f)) {
      // Both chroma planes have half the pitch and half the rows. With a pitch of 640 and 480 rows
      // the first starts at 307200 and the second 320 * 240 bytes later, at 384000. YV12 stores V
      // first, so the two are swapped to keep U on unit 1 and V on unit 2.
      kind = 1;
      const std::uint8_t* first = bits + std::size_t(pitch) * h;
      const std::uint8_t* second = first + std::size_t(pitch / 2) * (h / 2);
      const bool yv12 = f == D3DFourCC('Y', 'V', '1', '2');
      Upload(0, w, h, GL_LUMINANCE, bits, pitch, 1, linear);
      Upload(1, w / 2, h / 2, GL_LUMINANCE, yv12 ? second : first, pitch / 2, 1, linear);
      Upload(2, w / 2, h / 2, GL_LUMINANCE, yv12 ? first : second, pitch / 2, 1, linear);
    } else {
      // Other formats are converted to RGB by the CPU. The image has to live until Upload returns,
      // by which time OpenGL has taken its copy.
      kind = 0;
      const QImage rgb = s->ToImage(QRect(0, 0, w, h));
      Upload(0, w, h, GL_BGRA, rgb.constBits(), int(rgb.bytesPerLine()), 4, linear);
    }
  }
  // One quad from texture coordinates to device pixels of the back buffer.
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, int kind, int packing,
            float width, int alphaMode, float factor) {
    // Expects UploadSurface to have filled the texture units for this kind, and the caller to have
    // set the blending.
    QOpenGLShaderProgram& program = *FPrograms[std::size_t(kind)];
    program.bind();
    program.setUniformValue("target", float(FFbo->width()), float(FFbo->height()));
    program.setUniformValue("s0", 0);
    program.setUniformValue("s1", 1);
    program.setUniformValue("s2", 2);
    program.setUniformValue("packing", packing);
    program.setUniformValue("width", width);
    program.setUniformValue("alphaMode", alphaMode);
    program.setUniformValue("factor", factor);
    // Both arrays list the corners from the top left clockwise and must stay in step. OpenGL reads
    // them from the stack during glDrawArrays, so the attributes are disabled before the function
    // returns and the memory goes away.
    const GLfloat position[] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const GLfloat coord[] = {u0, v0, u1, v0, u1, v1, u0, v1};
    const int p = program.attributeLocation("position"), c = program.attributeLocation("coord");
    program.enableAttributeArray(p);
    program.enableAttributeArray(c);
    program.setAttributeArray(p, position, 2);
    program.setAttributeArray(c, coord, 2);
    FGL->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    program.disableAttributeArray(p);
    program.disableAttributeArray(c);
    program.release();
  }

  std::unique_ptr<QOffscreenSurface> FSurface;
  std::unique_ptr<QOpenGLContext> FContext;
  std::unique_ptr<TCallingThread> FThread;
  // Belongs to FContext; null until SetUpGL has run, and not to be deleted here.
  QOpenGLExtraFunctions* FGL = nullptr;
  std::unique_ptr<QOpenGLFramebufferObject> FFbo;
  std::array<std::unique_ptr<QOpenGLShaderProgram>, kKinds> FPrograms;
  std::array<GLuint, 3> FPlanes{};
  std::shared_ptr<TShaderContext> FShaders;
};

HRESULT TGLDevice::StretchRect(IDirect3DSurface9* srcSurface, const RECT* srcRect, IDirect3DSurface9* dstSurface,
                               const RECT* dstRect, D3DTEXTUREFILTERTYPE filter) {
  if (!srcSurface || !dstSurface) return D3DERR_INVALIDCALL;
  TSurface* s = SurfaceOf(srcSurface);
  // The test is for the back buffer itself and not for the current render target.
  if (dstSurface != FBackBuffer.Get()) {
    // Between memory surfaces the CPU copies, or keeps a YUV picture for the draw that shows it.
    TSurface* d = SurfaceOf(dstSurface);
    return StretchMemory(s, RectOr(srcRect, s), d, RectOr(dstRect, d), filter == D3DTEXF_LINEAR);
  }
  const RECT sr = srcRect ? *srcRect : RECT{0, 0, LONG(s->Width()), LONG(s->Height())};
  const RECT dr = dstRect ? *dstRect : RECT{0, 0, LONG(SurfaceOf(FBackBuffer.Get())->Width()),
                                           LONG(SurfaceOf(FBackBuffer.Get())->Height())};
  FThread->Call([&] {
    Bind();
    int kind = 0, packing = 0;
    UploadSurface(s, filter == D3DTEXF_LINEAR, kind, packing);
    FGL->glDisable(GL_BLEND);
    const float w = float(s->Width()), h = float(s->Height());
    // The exclusive edges are used as they are, since a quad runs from edge to edge: source
    // columns 160 to 480 of 640 become u from 0.25 to 0.75. Alpha mode 0 writes opaque pixels.
    Quad(float(dr.left), float(dr.top), float(dr.right), float(dr.bottom), sr.left / w, sr.top / h, sr.right / w,
         sr.bottom / h, kind, packing, w, 0, 1);
  });
  return S_OK;
}

HRESULT TGLDevice::DrawPrimitiveUP(DWORD type, UINT count, const void* data, UINT stride) {
  HRESULT hr;
  // A bound pixel shader takes over the draw completely, including its error; the recorded
  // blending below applies to draws without one.
  if (DrawWithShader(type, count, data, stride, hr)) return hr;
  TQuad q;
  if (!ReadQuad(type, count, data, stride, q)) return D3DERR_INVALIDCALL;
  // A quad without a texture, or for a target other than the back buffer, is accepted and draws
  // nothing.
  if (!FTextures[0] || !OnBackBuffer()) return S_OK;
  TSurface* tex = TextureOf(FTextures[0].Get())->Level0();
  const bool blend = FRender[D3DRS_ALPHABLENDENABLE] != 0;
  // The source blend state alone picks between the two modes; the destination factor follows from
  // it.
  const bool alternate = blend && FRender[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA;
  const bool linear = Linear();
  // Uses the top byte of the texture factor: 0x80 there gives 128 / 255, about 0.5.
  const float factor = float(FRender[D3DRS_TEXTUREFACTOR] >> 24) / 255.0f;
  FThread->Call([&] {
    Bind();
    int kind = 0, packing = 0;
    UploadSurface(tex, linear, kind, packing);
    if (!blend) {
      FGL->glDisable(GL_BLEND);
    } else {
      FGL->glEnable(GL_BLEND);
      // Pictures: the colour premultiplied, the alpha byte holding transparency. The target's
      // own alpha stays opaque: the read-back takes it as premultiplied, and a picture's opaque
      // pixels (alpha byte 0) would otherwise come back black.
      if (!alternate) FGL->glBlendFuncSeparate(GL_ONE, GL_SRC_ALPHA, GL_ZERO, GL_ONE);
      else FGL->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    }
    Quad(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, kind, packing, float(tex->Width()), blend ? (alternate ? 2 : 1) : 0,
         factor);
    FGL->glDisable(GL_BLEND);
  });
  return S_OK;
}

// Shows the picture pixel for pixel, without scaling; the destination rectangle is not used. A
// window without a target is no error, but then the picture last kept stays as it is.
HRESULT TGLDevice::Present(const RECT* srcRect, const RECT*, HWND override, const void*) {
  if (FLost) return D3DERR_DEVICELOST;
  const std::shared_ptr<TPresentTarget> target = PresentTargetOf(override ? override : FWindow);
  if (!target) return S_OK;
  const QSize client = target->ClientSize();
  const QRect r = srcRect ? QRect(QPoint(srcRect->left, srcRect->top), QPoint(srcRect->right - 1, srcRect->bottom - 1))
                          : QRect(QPoint(0, 0), client);
  // Only the part shown comes back, turned to top row first; past the buffer it is black.
  QImage shown;
  // The part to read lies in the requested rectangle, in the framebuffer, and within one client
  // size of the rectangle's corner.
  const QRect read = r.intersected(QRect(0, 0, FFbo->width(), FFbo->height())).intersected(QRect(r.topLeft(), client));
  if (!read.isEmpty()) {
    QImage part(read.size(), QImage::Format_RGB32);
    FThread->Call([&] {
      Bind();
      FGL->glPixelStorei(GL_PACK_ALIGNMENT, 4);
      // Counted in pixels again, so that OpenGL steps through the rows as QImage lays them out.
      FGL->glPixelStorei(GL_PACK_ROW_LENGTH, GLint(part.bytesPerLine() / 4));
      // QRect's bottom is inclusive, hence the extra one: rows 10 to 29 of 480 are read from 480 -
      // 1 - 29 = 450 upwards.
      FGL->glReadPixels(read.left(), FFbo->height() - 1 - read.bottom(), read.width(), read.height(), GL_BGRA,
                        GL_UNSIGNED_BYTE, part.bits());
      FGL->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    });
    part.mirror(false, true);
    // The buffer's alpha is kept opaque; a shader may have written another, which RGB32 must not hold.
    const int width = part.width(), height = part.height();
    const qsizetype pitch = part.bytesPerLine();
    uchar* const bits = part.bits();
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(bits + y * pitch);
      for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
    }
    // When the part fills the client area, it is passed on without another copy.
    if (read == QRect(r.topLeft(), client)) {
      shown = std::move(part);
    } else {
      shown = QImage(client, QImage::Format_RGB32);
      shown.fill(Qt::black);
      // Offsets are taken from r's corner. For an 800 by 600 window over a 640 by 480 buffer, the
      // right 160 columns and the bottom 120 rows stay black.
      for (int y = 0; y < part.height(); ++y)
        std::memcpy(shown.scanLine(read.top() - r.top() + y) + std::size_t(read.left() - r.left()) * 4,
                    part.constScanLine(y), std::size_t(part.width()) * 4);
    }
  }
  // Reached when nothing of the requested rectangle lies in the buffer.
  if (shown.isNull()) {
    shown = QImage(client, QImage::Format_RGB32);
    shown.fill(Qt::black);
  }
  // QImage shares its pixels, so the kept picture and the window's use the same memory until one
  // is changed.
  KeepShown(shown);
  target->Show(shown);
  return S_OK;
}

}  // namespace

// The checks run in order of precedence: "software" wins outright, and "gl" skips the platform and
// hardware checks but not the thread check, since Init creates Qt objects that need the GUI
// thread.
bool Direct3D9UsesOpenGL() {
  const QByteArray choice = qgetenv("ZUV_D3D9_BACKEND");
  if (choice == "software") return false;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return false;
  if (choice == "gl") return true;
  if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
      QGuiApplication::platformName() == QLatin1String("minimal"))
    return false;
  // A rasteriser on the CPU draws no faster than the memory device, and reads every picture
  // back on top: the memory device's one-pass scaling is the cheaper way there. Without a GPU's
  // device node (or with software rendering asked for) OpenGL would be such a rasteriser; asking
  // the driver itself would load it, tens of megabytes for nothing.
  static const bool hardware = [] {
    // Worked out once per process, so later changes to this variable have no effect, while the
    // backend choice above is read again at each call.
    if (qEnvironmentVariableIntValue("LIBGL_ALWAYS_SOFTWARE")) return false;
    if (QFileInfo::exists(QStringLiteral("/dev/nvidia0"))) return true;
    // Device nodes count as system files, and without that filter the list would leave them out.
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
  }();
  return hardware;
}

IDirect3DDevice9* CreateGLDirect3DDevice9(IDirect3D9* d3d, HWND window, UINT width, UINT height) {
  auto device = MakeComObject<IDirect3DDevice9, TGLDevice>();
  // When Init fails, the smart pointer releases the half-built device and the caller gets null.
  // Otherwise Detach hands the reference to the caller.
  if (!device || !static_cast<TGLDevice*>(device.Get())->Init(d3d, window, width, height)) return nullptr;
  return device.Detach();
}
