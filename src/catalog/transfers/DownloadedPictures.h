#pragma once
// What the web client hands the catalogue when it stores a picture downloaded from a web album, and the rules
// for where such a picture may land on disk. The web client fills these records from its own; the catalogue
// side is CPictureCatalog::ImportDownloadedPicture and its neighbours.

#include "CString.h"
#include "WinTypes.h"

#include <atomic>
#include <cstddef>
#include <vector>

// One picture of the web service, as far as the catalogue reads it.
struct WebPictureRecord {
    int webId = 0;
    // Without the dot.
    CString extension;
    // Also the preferred file name.
    CString title;
    // Seconds since 1970; 0 when none.
    int pictureDate = 0;
    CString place;
    CString tagText;
    CString description;
    int webChangeTime = 0;
    int tagChangeTime = 0;
    // The name used when the title is no valid file name.
    CString fileName;
    CString fullPath;
    int width = 0;
    int height = 0;
};

// A face the service already knows in a downloaded picture; its rectangle in ten-thousandths of the picture's
// width and height.
struct DownloadImportFace {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    // 0 for none.
    int personWebId = 0;
    CString vectorId;
};

// Named apart from the web client's own download records (a second type of one name would break the program
// that links both).
struct DownloadImport {
    // Not 0: the bytes are decoded and saved anew rather than written as they came.
    BYTE decode = 0;
    std::vector<BYTE> bytes;
    WebPictureRecord record;
    std::vector<DownloadImportFace> faces;
};

// Why a downloaded picture was not stored, and the file it was to become. Nothing of it is left: neither a file
// nor a row.
struct DownloadStoreFailure {
    enum class Step { File, Catalogue };
    Step step = Step::File;
    CString path;
    // Of the file step: the system's error number (ENOSPC, EROFS, EACCES …); EILSEQ when the bytes are no
    // picture of their type; EEXIST when every numbered name is taken.
    int error = 0;
};

class CxImage;
// Stamped onto every downloaded picture that is saved anew from its decoded pixels; loaded at start-up,
// before any download runs, and only read afterwards. Nothing is stamped while it holds no picture.
extern CxImage g_downloadWatermarkImage;

// StoreDownloadedFaces: the stored file has gone.
constexpr int kDownloadedFileMissing = 1100;

// The program's settings that downloads and web ids read, handed over by the program at start-up, before any
// download runs, and only read afterwards.
struct DownloadSettings {
    // Where a download goes when it names no folder of its own.
    CString defaultFolder;
    // The settings file whose section "GID_SCOPE" keeps the last web id given out ("FROM").
    CString webIdFile;
};
extern DownloadSettings g_downloadSettings;

// The end of the range of web ids the service granted (exclusive); the web client sets it at login, and it is
// 0 until then, so that no id is given out.
extern std::atomic<int> g_webIdRangeEnd;

// The longest name of one folder entry that the file systems here take, in bytes of its UTF-8.
constexpr std::size_t kMaxFileNameBytes = 255;

// A name from the service that stays one entry of its folder: every separator, control character and character a
// file name may not hold replaced by "_", blanks at either end taken off, cut to one folder entry (kMaxFileNameBytes of
// UTF-8) at a character's end, and "." or ".." (or nothing left) replaced by the fallback.
CString SafeDownloadName(const CString& name, const CString& fallback);

// The longest head of the text whose UTF-8 takes at most maxBytes; a character is never cut in two.
CString CutToUtf8Bytes(const CString& text, std::size_t maxBytes);
