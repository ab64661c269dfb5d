/*
 * Supplies the Windows integer types, handles, small structures and result codes without the
 * Windows headers. The integer aliases have fixed widths, so DWORD and LONG stay 32 bits and WCHAR
 * 16 bits even where the platform's long and wchar_t are wider, while the _PTR types, WPARAM,
 * LPARAM and LRESULT grow with the pointer size. Errors come in two families: plain Win32 codes,
 * where 0 is success, and signed HRESULTs, where the top bit marks failure. HRESULT_FROM_WIN32
 * leads from the first to the second.
 */
#pragma once
// The Windows value types and result codes our code is written against.
#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using INT = std::int32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORD_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using INT_PTR = std::intptr_t;
using SIZE_T = std::size_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using BOOL = int;
using BOOLEAN = std::uint8_t;
using WCHAR = char16_t;
using HRESULT = std::int32_t;
using LCID = DWORD;
using REFERENCE_TIME = LONGLONG;  // 100 ns units

// BOOL is a plain int and any nonzero value counts as true, so test results against FALSE; a
// comparison with TRUE misses values such as 2.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
// As a wait time this means no limit. It has the same bits as WAIT_FAILED, so an argument and a
// result must not be confused.
constexpr DWORD INFINITE = 0xFFFFFFFFu;

// Opaque handles. HWND values are minted by the message layer and name a process and a window.
using HANDLE = void*;
using HMODULE = void*;
using HINSTANCE = void*;
// A pointer to a struct that is never defined here, so it cannot be dereferenced, and the compiler
// refuses to mix it with HKEY. HANDLE, HMODULE and HINSTANCE are all void* and get no such check.
typedef struct HWND__* HWND;
typedef struct HKEY__* HKEY;

// Both members share the same eight bytes, with the low half first as on a little-endian machine.
// The high half is signed and carries the sign: a QuadPart of -1 reads as LowPart 0xFFFFFFFF and
// HighPart -1.
union LARGE_INTEGER {
  struct { DWORD LowPart; LONG HighPart; } u;
  LONGLONG QuadPart;
};
// Both halves are unsigned here: a QuadPart of 0x100000000 reads as LowPart 0 and HighPart 1.
union ULARGE_INTEGER {
  struct { DWORD LowPart; DWORD HighPart; } u;
  ULONGLONG QuadPart;
};
// Two 32-bit halves need only 4-byte alignment, so build the 64-bit value from the halves and do
// not cast the pointer to a 64-bit one.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
struct POINT { LONG x; LONG y; };
struct SIZE { LONG cx; LONG cy; };
// By Windows convention right and bottom lie just outside the area, so the width is right - left
// with no + 1.
struct RECT { LONG left; LONG top; LONG right; LONG bottom; };

// The result is unsigned. A negative coordinate packed in a message needs a cast to SHORT: -5
// comes out as 65531 until then.
constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
// Takes bits 16 to 31 even of a 64-bit value; whatever lies above them is dropped.
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (WORD(hi) << 8)); }
// The high word is widened to DWORD before the shift, since as an int a set top bit would be
// shifted into the sign. MAKELONG(0, 0x8000) is therefore well defined, and negative.
constexpr LONG MAKELONG(WORD lo, WORD hi) { return static_cast<LONG>(DWORD(lo) | (DWORD(hi) << 16)); }
// The step through DWORD stops sign extension: MAKELPARAM(0, 0x8000) is 0x80000000 in a 64-bit
// LPARAM, not 0xFFFFFFFF80000000.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(DWORD(MAKELONG(lo, hi))); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(DWORD(MAKELONG(lo, hi))); }
// The first character lands in the lowest byte, so the code reads in order in little-endian
// memory: 'Y','U','Y','2' gives 0x32595559. The BYTE casts keep a character above 0x7F from
// spreading its sign over the other bytes.
constexpr DWORD MAKEFOURCC(char a, char b, char c, char d) {
  return DWORD(BYTE(a)) | (DWORD(BYTE(b)) << 8) | (DWORD(BYTE(c)) << 16) | (DWORD(BYTE(d)) << 24);
}

// HRESULT codes, by value.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
// Only the sign decides. S_FALSE and the VFW_S_ codes are positive and count as success, so a test
// against S_OK alone would treat them as errors.
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// Failure codes do not fit a positive 32-bit int, so they are written unsigned and cast:
// 0x80004005 becomes -2147467259.
constexpr HRESULT MakeHResult(std::uint32_t v) { return static_cast<HRESULT>(v); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
constexpr HRESULT E_ABORT = MakeHResult(0x80004004);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
// This code and the next three equal HRESULT_FROM_WIN32 of 5, 6, 14 and 87.
// ERROR_NOT_ENOUGH_MEMORY is 8, so its converted form is 0x80070008 and does not compare equal to
// E_OUTOFMEMORY.
constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005);
constexpr HRESULT E_HANDLE = MakeHResult(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0);
constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHResult(0x80030001);
constexpr HRESULT STG_E_ACCESSDENIED = MakeHResult(0x80030005);
constexpr HRESULT STG_E_MEDIUMFULL = MakeHResult(0x80030070);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005);

// Win32 error codes, and their HRESULT form.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_MORE_DATA = 234;
// The same number as WAIT_TIMEOUT, 0x102; ERROR_TIMEOUT is a separate code.
constexpr DWORD ERROR_WAIT_TIMEOUT = 258;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_KEY_DELETED = 1018;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_TIMEOUT = 1460;

// Zero is handled apart because 0x80070000 would count as a failure. Other codes keep their low 16
// bits: 2 becomes 0x80070002. Pass Win32 codes only; an HRESULT such as 0x80004005 would turn into
// 0x80074005.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD e) {
  return e == 0 ? S_OK : MakeHResult((e & 0xFFFF) | 0x80070000u);
}

// Results of the multimedia pipeline (DirectShow's codes), by value.
constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
// The state change is still under way, yet SUCCEEDED holds, so a caller that needs the state
// reached must check for this value.
constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;
constexpr HRESULT VFW_S_PARTIAL_RENDER = 0x00040242;
constexpr HRESULT VFW_S_AUDIO_NOT_RENDERED = 0x00040258;
constexpr HRESULT VFW_S_VIDEO_NOT_RENDERED = 0x00040257;
constexpr HRESULT VFW_E_INVALIDMEDIATYPE = MakeHResult(0x80040200);
constexpr HRESULT VFW_E_INVALIDSUBTYPE = MakeHResult(0x80040201);
constexpr HRESULT VFW_E_NEED_OWNER = MakeHResult(0x80040202);
constexpr HRESULT VFW_E_ENUM_OUT_OF_SYNC = MakeHResult(0x80040203);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeHResult(0x80040204);
constexpr HRESULT VFW_E_FILTER_ACTIVE = MakeHResult(0x80040205);
constexpr HRESULT VFW_E_NO_TYPES = MakeHResult(0x80040206);
constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MakeHResult(0x80040207);
// The list is not strictly in numeric order, so search all of it before adding a value.
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MakeHResult(0x8004022A);
constexpr HRESULT VFW_E_INVALID_DIRECTION = MakeHResult(0x80040208);
constexpr HRESULT VFW_E_NOT_CONNECTED = MakeHResult(0x80040209);
constexpr HRESULT VFW_E_NO_ALLOCATOR = MakeHResult(0x8004020A);
constexpr HRESULT VFW_E_RUNTIME_ERROR = MakeHResult(0x8004020B);
constexpr HRESULT VFW_E_BUFFER_NOTSET = MakeHResult(0x8004020C);
constexpr HRESULT VFW_E_BUFFER_OVERFLOW = MakeHResult(0x8004020D);
constexpr HRESULT VFW_E_BADALIGN = MakeHResult(0x8004020E);
constexpr HRESULT VFW_E_ALREADY_COMMITTED = MakeHResult(0x8004020F);
constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = MakeHResult(0x80040210);
constexpr HRESULT VFW_E_NOT_COMMITTED = MakeHResult(0x80040211);
constexpr HRESULT VFW_E_SIZENOTSET = MakeHResult(0x80040212);
constexpr HRESULT VFW_E_NO_CLOCK = MakeHResult(0x80040213);
constexpr HRESULT VFW_E_NO_SINK = MakeHResult(0x80040214);
constexpr HRESULT VFW_E_NO_INTERFACE = MakeHResult(0x80040215);
constexpr HRESULT VFW_E_NOT_FOUND = MakeHResult(0x80040216);
constexpr HRESULT VFW_E_CANNOT_CONNECT = MakeHResult(0x80040217);
constexpr HRESULT VFW_E_CANNOT_RENDER = MakeHResult(0x80040218);
constexpr HRESULT VFW_E_CHANGING_FORMAT = MakeHResult(0x80040219);
constexpr HRESULT VFW_E_NO_COLOR_KEY_SET = MakeHResult(0x8004021A);
constexpr HRESULT VFW_E_NOT_OVERLAY_CONNECTION = MakeHResult(0x8004021B);
constexpr HRESULT VFW_E_NOT_SAMPLE_CONNECTION = MakeHResult(0x8004021C);
constexpr HRESULT VFW_E_PALETTE_SET = MakeHResult(0x8004021D);
constexpr HRESULT VFW_E_COLOR_KEY_SET = MakeHResult(0x8004021E);
constexpr HRESULT VFW_E_NO_COLOR_KEY_FOUND = MakeHResult(0x8004021F);
constexpr HRESULT VFW_E_NO_PALETTE_AVAILABLE = MakeHResult(0x80040220);
constexpr HRESULT VFW_E_NO_DISPLAY_PALETTE = MakeHResult(0x80040221);
constexpr HRESULT VFW_E_TOO_MANY_COLORS = MakeHResult(0x80040222);
constexpr HRESULT VFW_E_STATE_CHANGED = MakeHResult(0x80040223);
constexpr HRESULT VFW_E_NOT_STOPPED = MakeHResult(0x80040224);
constexpr HRESULT VFW_E_NOT_PAUSED = MakeHResult(0x80040225);
constexpr HRESULT VFW_E_NOT_RUNNING = MakeHResult(0x80040226);
constexpr HRESULT VFW_E_WRONG_STATE = MakeHResult(0x80040227);
constexpr HRESULT VFW_E_START_TIME_AFTER_END = MakeHResult(0x80040228);
constexpr HRESULT VFW_E_INVALID_RECT = MakeHResult(0x80040229);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = MakeHResult(0x8004022F);
constexpr HRESULT VFW_E_NOT_ALLOWED_TO_SAVE = MakeHResult(0x80040232);
constexpr HRESULT VFW_E_CIRCULAR_GRAPH = MakeHResult(0x80040231);
constexpr HRESULT VFW_E_SAMPLE_REJECTED = MakeHResult(0x8004022B);
constexpr HRESULT VFW_E_SAMPLE_REJECTED_EOS = MakeHResult(0x8004022C);
constexpr HRESULT VFW_E_DUPLICATE_NAME = MakeHResult(0x8004022D);
constexpr HRESULT VFW_E_TIMEOUT = MakeHResult(0x8004022E);
constexpr HRESULT VFW_E_ENUM_OUT_OF_RANGE = MakeHResult(0x80040230);
constexpr HRESULT VFW_E_NO_ADVISE_SET = MakeHResult(0x80040239);
constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = MakeHResult(0x80040240);
constexpr HRESULT VFW_E_CANNOT_LOAD_SOURCE_FILTER = MakeHResult(0x80040241);
constexpr HRESULT VFW_E_FILE_TOO_SHORT = MakeHResult(0x80040243);
constexpr HRESULT VFW_E_INVALID_CLSID = MakeHResult(0x80040247);
// Distinct from VFW_E_INVALIDMEDIATYPE, 0x80040200, despite the near-identical name.
constexpr HRESULT VFW_E_INVALID_MEDIA_TYPE = MakeHResult(0x80040248);
constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = MakeHResult(0x80040249);
constexpr HRESULT VFW_E_MEDIA_TIME_NOT_SET = MakeHResult(0x80040251);
constexpr HRESULT VFW_E_NO_TIME_FORMAT_SET = MakeHResult(0x80040252);
constexpr HRESULT VFW_E_NO_DECOMPRESSOR = MakeHResult(0x80040255);
constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = MakeHResult(0x80040256);
constexpr HRESULT VFW_E_NOT_IN_GRAPH = MakeHResult(0x8004025F);
constexpr HRESULT VFW_E_NO_TIME_FORMAT = MakeHResult(0x80040261);
constexpr HRESULT VFW_E_READ_ONLY = MakeHResult(0x80040262);
constexpr HRESULT VFW_E_BUFFER_UNDERFLOW = MakeHResult(0x80040264);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = MakeHResult(0x80040265);
constexpr HRESULT VFW_E_NO_TRANSPORT = MakeHResult(0x80040266);
// A success code, although it stands among the errors.
constexpr HRESULT VFW_S_NO_STOP_TIME = 0x00040270;
constexpr HRESULT VFW_E_BAD_KEY = MakeHResult(0x800403F2);

// Further Win32 error and wait codes of the platform layer, by value.
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_TOO_MANY_POSTS = 298;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
// A wait on several handles returns this plus the index of the signalled one, so handle 3 gives 3.
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED_0 = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
// With at most 64 handles, signalled results span 0x00 to 0x3F and abandoned ones 0x80 to 0xBF, so
// the two ranges cannot meet or reach WAIT_TIMEOUT.
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
// Not null, so a null check does not catch it. It is an inline const because reinterpret_cast is
// not allowed in a constexpr initialiser.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// Window and message errors.
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_MESSAGE_SYNC_ONLY = 1159;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

// COM run-time results (streams, monikers, variants), by value.
constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000A);
// Several storage codes carry a Win32 number in the low word: STG_E_WRITEFAULT ends in 0x1D, which
// is ERROR_WRITE_FAULT, 29. Their upper half is 0x8003, so they never equal the HRESULT_FROM_WIN32
// form, here 0x8007001D.
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = MakeHResult(0x80030008);
constexpr HRESULT STG_E_INVALIDPOINTER = MakeHResult(0x80030009);
constexpr HRESULT STG_E_WRITEFAULT = MakeHResult(0x8003001D);
constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001E);
constexpr HRESULT STG_E_INVALIDPARAMETER = MakeHResult(0x80030057);
constexpr HRESULT STG_E_INVALIDFLAG = MakeHResult(0x800300FF);
constexpr HRESULT MK_E_UNAVAILABLE = MakeHResult(0x800401E3);
constexpr HRESULT MK_E_SYNTAX = MakeHResult(0x800401E4);
constexpr HRESULT MK_E_NOOBJECT = MakeHResult(0x800401E5);
constexpr HRESULT MK_E_NOSTORAGE = MakeHResult(0x800401ED);
// A success code: the registration took place although the same moniker was there already.
constexpr HRESULT MK_S_MONIKERALREADYREGISTERED = 0x000401E7;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;

// Standard access rights, shared by every kind of object handle.
constexpr DWORD DELETE = 0x00010000;
// The single rights are separate bits from 16 to 20 and combine with OR; the low 16 bits are left
// to rights specific to the kind of object.
constexpr DWORD READ_CONTROL = 0x00020000;
constexpr DWORD WRITE_DAC = 0x00040000;
constexpr DWORD WRITE_OWNER = 0x00080000;
constexpr DWORD SYNCHRONIZE = 0x00100000;
// DELETE, READ_CONTROL, WRITE_DAC and WRITE_OWNER together; SYNCHRONIZE is not in it, whereas
// STANDARD_RIGHTS_ALL includes it.
constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;
// The read, write and execute sets are the same bit, so they cannot tell the kinds of access
// apart.
constexpr DWORD STANDARD_RIGHTS_READ = READ_CONTROL;
constexpr DWORD STANDARD_RIGHTS_WRITE = READ_CONTROL;
constexpr DWORD STANDARD_RIGHTS_EXECUTE = READ_CONTROL;
constexpr DWORD STANDARD_RIGHTS_ALL = 0x001F0000;
// A request for whatever rights can be granted, not a right itself; it lies outside
// STANDARD_RIGHTS_ALL.
constexpr DWORD MAXIMUM_ALLOWED = 0x02000000;

// Filter graph: a filter added under a name already taken got a numbered one.
constexpr HRESULT VFW_S_DUPLICATE_NAME = 0x0004022D;
// A live source cannot deliver data while paused.
constexpr HRESULT VFW_S_CANT_CUE = 0x00040268;
// A read that follows a break in the data (the first success code of the OLE range).
constexpr HRESULT OLE_S_FIRST = 0x00040000;

// Automation results.
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006);
constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000B);

// Drawing: a device context handle and a colour value (0x00BBGGRR).
typedef struct HDC__* HDC;
using COLORREF = DWORD;
// A colour value as the 0x00RRGGBB word of a 32-bit bitmap pixel, and back: red and blue swap.
inline constexpr std::uint32_t SwapRedBlue(std::uint32_t colour) {
  // Green stays in place: 0x000080FF becomes 0x00FF8000, and a second call restores it. The top
  // byte is cleared, so an alpha value there is lost.
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
using FLOAT = float;
