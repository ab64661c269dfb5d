/*
 * Holds an ID3v2 tag in memory as one header and a list of raw frames, both owned by an engine
 * object that also owns the open file. Each frame points back to its list and the list to its
 * engine, so none of them may be used once the engine is gone. The text accessors read and write
 * frames by their four-letter id, and other frames can be reached through the list. The file
 * stream alone decides whether the engine is active, and the file name is locked while it is open.
 */
#pragma once
// The full ID3v2 frame engine: every frame kept raw with its flags, read, changed and written
// back (commit), discarded (rollback) or removed (erase); an ID3v1 tag imported when there is no
// ID3v2 tag and written after a commit on request.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include "platform/vcl/HandleStream.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/win32/WinTypes.h"
#include "playlist/tags/Id3EngineHeader.h"

class TID3Engine;
class TID3Frames;

using TID3FrameName = QByteArray;  // 4 characters (3 and a zero in version 2.2)
using TLanguageID = QByteArray;    // 3 characters
using TISODate = QByteArray;       // YYYYMMDD

// The implicit copy also takes over FParent, so a frame copied with = still points to the list of
// its source.
class TID3Frames_Item {
 public:
  explicit TID3Frames_Item(TID3Frames* Collection) : FParent(Collection) {}
  void Assign(const TID3Frames_Item& source);
  QString GetDisplayName() const;

  // Latin-1 turns each byte into one character, so odd bytes in a damaged id cannot make the
  // conversion fail.
  QString Name() const { return QString::fromLatin1(UpToZeroName()); }
  void SetName(const QString& value);
  const QByteArray& RawName() const { return FName; }
  QByteArray UpToZeroName() const;  // the id without the zero of a 2.2 name
  const QByteArray& Data() const { return FData; }
  void SetData(const QByteArray& bytes) { FData = bytes; }
  std::int64_t DataSize() const { return FData.size(); }
  QString AsText(UINT codePage) const;
  void SetAsText(UINT codePage, const QString& text);

  bool Compress() const { return FCompress; }
  // ID3v2.4 wants the unpacked length stored with a compressed frame, hence the indicator goes on
  // too. Passing false leaves the indicator as it was: true followed by false ends with FCompress
  // off and FDLI on.
  void SetCompress(bool value) {
    FCompress = value;
    if (value) FDLI = true;
  }
  bool Encrypted() const { return FEncrypted; }
  std::uint8_t EncryptionID() const { return FEncryptionID; }
  // Every value marks the frame as encrypted, 0 included, so ask Encrypted() and not the id
  // whether a method applies.
  void SetEncryptionID(std::uint8_t value) {
    FEncryptionID = value;
    FEncrypted = true;
  }
  bool Grouping() const { return FGrouping; }
  std::uint8_t GroupID() const { return FGroupID; }
  // Works like the encryption id: a group of 0 still counts as grouped.
  void SetGroupID(std::uint8_t value) {
    FGroupID = value;
    FGrouping = true;
  }
  bool DataLengthIndicator() const { return FDLI; }

  bool FileAlterDiscardable = false, ReadOnly = false, TagAlterDiscardable = false, UnSynchronisation = false;

 private:
  // FEncrypted and FGrouping have no setter that turns them off, so clearing them takes code
  // inside this class or one of these friends.
  friend class TID3Frames;
  friend class TID3Engine;
  bool FCompress = false, FDLI = false, FEncrypted = false, FGrouping = false;
  std::uint8_t FEncryptionID = 0, FGroupID = 0;
  QByteArray FName;
  // Not owned; the list owns the frame, not the other way round.
  TID3Frames* FParent;
  QByteArray FData;
};

class TID3Frames {
 public:
  explicit TID3Frames(TID3Engine* AOwner) : FOwner(AOwner) {}
  TID3Frames_Item& Add();
  int Count() const { return int(FItems.size()); }
  // There is no range check: index must lie between 0 and Count() - 1.
  TID3Frames_Item& Items(int index) { return *FItems[index]; }
  TID3Frames_Item* Frame(const QByteArray& FrameName);
  void Clear() { FItems.clear(); }
  void Assign(const TID3Frames& source);
  TID3Engine* MainOwner() const { return FOwner; }
  // Reads the frames that follow the header; returns the padding (bytes left after the last).
  std::int64_t LoadFromStream(TStream& Stream, std::int64_t remaining);
  void SaveToStream(TStream& Stream);

 private:
  TID3Engine* FOwner;
  // Each frame has its own heap block, so growth of the vector moves only the pointers and
  // references from Add or Items stay valid. Clear destroys the frames and ends all such
  // references.
  std::vector<std::unique_ptr<TID3Frames_Item>> FItems;
};

using TID3EngineFrameNotify = std::function<void(TID3Frames_Item& item, QByteArray& data)>;
using TNotifyEvent = std::function<void()>;

class TID3Engine {
 public:
  explicit TID3Engine(UINT codePage);
  virtual ~TID3Engine();
  // A copy would hold frames whose parent pointers lead back into the source engine, and two
  // engines cannot own one file stream.
  TID3Engine(const TID3Engine&) = delete;
  TID3Engine& operator=(const TID3Engine&) = delete;

  virtual void Commit();
  virtual void Erase();
  virtual void Rollback();

  QString FileName() const { return FFilename; }
  // While a file is open the call changes nothing and reports nothing, so the name always belongs
  // to the open stream.
  void SetFileName(const QString& value) {
    if (!Active()) FFilename = value;
  }
  bool Active() const { return FFileStream != nullptr; }
  void SetActive(bool value);  // opening raises the open error to the caller
  std::int32_t Padding() const { return FPadding; }
  // ID3v2.4 allows no padding in a tag with a footer, so 2048 is kept without a footer and becomes
  // 0 with one; -5 becomes 0 either way. The footer flag is looked at only during this call, so
  // settle the header first.
  void SetPadding(std::int32_t value) { FPadding = (FHeader.FooterPresent || value < 0) ? 0 : value; }
  std::uint32_t TagPosition() const { return FTagPosition; }
  std::uint32_t TotalTagSize() const { return FTotalTagSize; }
  TID3Frames& Frames() { return FFrames; }
  // Goes through Assign because a list of unique_ptr cannot be copied with =.
  void SetFrames(const TID3Frames& value) { FFrames.Assign(value); }
  TID3Header& Header() { return FHeader; }
  void SetHeader(const TID3Header& value) { FHeader = value; }
  UINT CodePage() const { return FCodePage; }

  QString Album() const { return text("TALB"); }
  void SetAlbum(const QString& v) { setText("TALB", v); }
  QString Artist() const { return text("TPE1"); }
  void SetArtist(const QString& v) { setText("TPE1", v); }
  QString EncodedBy() const { return text("TENC"); }
  void SetEncodedBy(const QString& v) { setText("TENC", v); }
  QString Genre() const { return text("TIT1"); }
  void SetGenre(const QString& v) { setText("TIT1", v); }
  QString SubTitle() const { return text("TIT3"); }
  void SetSubTitle(const QString& v) { setText("TIT3", v); }
  QString Title() const { return text("TIT2"); }
  void SetTitle(const QString& v) { setText("TIT2", v); }
  QString Track() const { return text("TRCK"); }
  void SetTrack(const QString& v) { setText("TRCK", v); }
  QString Year() const { return text("TYER"); }
  void SetYear(const QString& v) { setText("TYER", v); }

  int AddComment(const TLanguageID& Language, const QString& Description, const QString& Comment);
  bool GetComment(TLanguageID& Language, QString& Description, QString& Comment, int index);
  int AddPicture(const QString& MIME, const QString& Description, std::uint8_t PType, TStream& ImageData);
  bool GetPicture(QString& MIME, QString& Description, std::uint8_t& PType, TMemoryStream& ImageData, int Index);
  int AddURL(const QString& Description, const QString& URL);
  bool GetURL(QString& Description, QString& URL, int Index);
  void SetOwnership(const QString& PricePaid, const TISODate& Date, const QString& Seller);
  void GetOwnership(QString& PricePaid, TISODate& Date, QString& Seller);
  void SetCommercialInfo(const QString& Price, const TISODate& ValidUntil, const QString& ContactURL,
                         std::uint8_t ReceivedAs, const QString& SellerName, const QString& Description,
                         const QString& MIME, TStream& SellerLogoData);
  void GetCommercialInfo(QString& Price, TISODate& ValidUntil, QString& ContactURL, std::uint8_t& ReceivedAs,
                         QString& SellerName, QString& Description, QString& MIME, TMemoryStream& SellerLogoData);
  void RegisterGroupingID(const QString& Owner, std::uint8_t MethodID, TStream& BinData);
  bool GetGroupingID(std::uint8_t AGroupID, QString& Owner, TMemoryStream& BinData);
  void RegisterEncryptionMethod(const QString& Owner, std::uint8_t MethodID, TStream& BinData);
  bool GetEncryptionMethod(std::uint8_t AMethodID, QString& Owner, TMemoryStream& BinData);
  int CountFrames(const QByteArray& FrameName);

  bool WriteID3V1 = false;
  bool FullID3TagSeek = false;
  // The handler gets the bytes by reference and can replace them in place, length included.
  // Calling an empty std::function throws std::bad_function_call, so test it first.
  TID3EngineFrameNotify OnFrameDecrypt, OnFrameEncrypt;
  TNotifyEvent OnEraseTag, OnFileClose, OnFileOpen, OnReadTag, OnWriteTag;

 private:
  friend class TID3Frames;
  QString text(const QByteArray& id) const;
  void setText(const QByteArray& id, const QString& value);
  void readTag();
  void importID3v1();
  void findTag();
  void clearState();
  void writeID3v1();
  void reopen();
  bool rewriteFile(const QByteArray& prefix, std::int64_t skipFrom, std::int64_t skipTo);
  TID3Frames_Item& newFrame(const QByteArray& id, const QByteArray& body);
  QByteArray ansi(const QString& text) const;
  QString fromAnsi(const QByteArray& bytes) const;

  UINT FCodePage;
  // Unsigned 32-bit values, so a position or size must stay below 4 GiB.
  std::uint32_t FTagPosition = 0, FTotalTagSize = 0;
  std::int32_t FPadding = 0;
  QString FFilename;
  // Null means inactive; resetting the pointer destroys the stream and makes Active() false at
  // once.
  std::unique_ptr<TFileStream> FFileStream;
  TID3Frames FFrames;
  TID3Header FHeader;
};

// "TIT2=Title", ...: the descriptions of the 75 frames the standard lists.
const QList<QPair<QByteArray, QString>>& ID3FrameDescriptions();
// "(0) Blues" to "(79) Hip - Hop" style names of the 80 standard genres.
QString ID3EngineGenre(int index);
