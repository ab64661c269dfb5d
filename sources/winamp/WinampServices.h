#pragma once
// What other plug-ins and the player's windows ask about files through the input plug-ins:
// title and length, extended tag fields, the plug-in's information dialog; and the two service
// objects and the random function of the plug-in interface.
#include <QString>
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

// An extended-information request as the caller hands it over (8-bit or wide texts).
template <class Char>
struct TWinampExtendedFileInfoRequest {
  const Char* filename;
  const Char* metadata;
  Char* ret;
  int retlen;
};
using TWinampExtendedFileInfoA = TWinampExtendedFileInfoRequest<char>;
using TWinampExtendedFileInfoW = TWinampExtendedFileInfoRequest<char16_t>;

// Title (into the caller's buffer of titleSize characters, cut to fit) and length of a file, or
// of what the active source plays when file is null.
void WinampGetFileInfo(const char* file, char* title, int titleSize, int* length);
void WinampGetFileInfoW(const char16_t* file, char16_t* title, int titleSize, int* length);
// mode 0 get, 1 set, 2 write; without a request the extension of the previous one is used.
int WinampExtendedFileInfo(const TWinampExtendedFileInfoA* request, int mode);
int WinampExtendedFileInfoW(const TWinampExtendedFileInfoW* request, int mode);
// False when no plug-in takes the file.
bool WinampInfoBox(const QString& fileName, HWND parent);
int WinampRandom();

// A service object of the plug-in interface: its first virtual slot answers messages with the
// result and an array of argument pointers; 1 when the message was handled.
class TAPIService {
 public:
  virtual int _dispatch(int msg, void* retval, void** params, int nparams) = 0;

 protected:
  ~TAPIService() = default;
};

class TWinampAPIService final : public TAPIService {
 public:
  int _dispatch(int msg, void* retval, void** params, int nparams) override;
};

class TWASABILanguageService final : public TAPIService {
 public:
  int _dispatch(int msg, void* retval, void** params, int nparams) override;
};

extern TWinampAPIService* const WinampAPIServiceObject;
extern TWASABILanguageService* const WASABILanguageServiceObject;
// The language service's id, for message 50 of the API service.
inline constexpr GUID WinampLanguageServiceGuid = "{30AED4E5-EF10-4277-8D49-27AB5570E891}"_guid;
// The extension the last extended-information request named.
extern QString LastExtendedInfoExt;
