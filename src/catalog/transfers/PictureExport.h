#pragma once
// CPictureExport: writes pictures into a folder through the image library, the way the export frame asks (another
// file type, a percentage or a set width and height), as a copy, a move or a conversion in place. Every output is
// written under a hidden temporary name and renamed into place whole; a picture never replaces another picture. A
// conversion in place sends its source to the desktop's trash as the conversion, written whole, takes its place, and
// the catalogued picture keeps its id, albums, tags and faces under the new file. A JPEG written from a JPEG keeps the
// source's metadata (Exif among it), a PNG written from a JPEG its Exif. A picture that would come out as it is (same
// type, 100 per cent) is copied or moved as a file by the program's file transfer instead, so it loses nothing and a
// move keeps its catalogue rows.
//
// Each picture that fails (missing, unreadable, a full disk, no permission) is noted and the others go on; the
// progress popup's cancel (ICatalogProgressPopup) stops the run before the next picture. A JPEG cut short, whose
// missing part would come out grey, is written only where its source stays (kPictureCutShort otherwise).

#include "CString.h"

#include <vector>

class CPictureCatalog;

enum ExportOperation : int { kExportCopy = 1, kExportMove = 2, kExportConvertInPlace = 3 };

// The export frame's request, as the main window keeps it.
struct ExportSettings {
    // The target folder (copy, move) or the folder of the current picture (conversion in place).
    CString path;
    // Target size in pixels when sizeMode is 0.
    int width = 0;
    int height = 0;
    // Scale percentage when sizeMode is 1.
    int percent = 100;
    // 1: write the type of formatRow; 0: keep each picture's own type.
    int convertFormat = 0;
    // Row of the options page's type list (0 JPEG, 1 BMP, 2 GIF, 3 PNG).
    int formatRow = 0;
    // 1: scale by percent; 0: set width and height.
    int sizeMode = 1;
    int operation = kExportCopy;
};

// The image library's save type and the file extension (with its dot) of a row of the type list; a row outside
// 1..3 counts as row 0, JPEG.
int BatchConvertTypeCode(int row);
void BatchConvertExtension(int row, CString* out);

// The settings that save one picture under a name of the user's choosing (CPictureExport::ExportPictureAs): in the
// type the name's extension names where the type list writes it, else in the picture's own, at its own size.
ExportSettings SaveAsSettings(const CString& target);

struct ExportFailure {
    CString source;
    // The error number (ENOENT for a missing source, EILSEQ for a picture that cannot be read or written,
    // kPictureCutShort for a JPEG cut short that a conversion would give up).
    int error = 0;
};

struct ExportResult {
    int written = 0;
    bool cancelled = false;
    std::vector<ExportFailure> failures;
};

class CFolderMonitorSuspension;

class CPictureExport {
public:
    // jpegQuality: the quality of JPEG output, the image library's own by default.
    CPictureExport(CPictureCatalog& catalog, ExportSettings settings, int jpegQuality = 0);

    // Exports the pictures, on several threads when no catalogue work is needed (the catalogue connection is the
    // caller's thread's). Failures are listed in the sources' order.
    ExportResult ExportPictures(const std::vector<CString>& sources);
    // One picture; 0 and the written file's path, or the error number.
    int ExportPicture(const CString& source, CString& written);
    // One picture under a name of the user's choosing instead of its own in the target folder: a file that held
    // the name goes to the desktop's trash once the new one is whole (CopyFileAs tells the rest). 0, or the
    // error number.
    int ExportPictureAs(const CString& source, const CString& target);

    // The file name the picture gets in the target folder before any collision is resolved.
    CString TargetName(const CString& source) const;
    // Whether the picture would come out as it is: its own type, at its own size.
    bool WritesUnchanged(const CString& source) const;

private:
    // ExportPicture on the catalogue connection of the calling thread, reading the source into fileBytes, which a
    // worker keeps from one picture to the next.
    int ExportPictureWith(
        CPictureCatalog& catalog, const CString& source, CString& written, std::vector<BYTE>& fileBytes);
    // Writes the picture as asked into a hidden temporary file beside the target; 0 and that file's path, or the
    // error number.
    int Reencode(const CString& source, const CString& target, CString& temporary, std::vector<BYTE>& fileBytes) const;
    // Puts the converted temporary file in the source's place, the source going to the trash as it is replaced
    // (CTrashedOriginal); the catalogue follows. 0 and the converted file's path, or the error number with the
    // source where it was and the catalogue as it was.
    int ReplaceByConversion(
        CPictureCatalog& catalog, const CString& source, const CString& temporary, CString& written) const;
    int TransferUnchanged(const CString& source, CString& written);
    CString TargetFolder(const CString& source) const;
    // Whether the source goes once it is written: a move, a conversion in place.
    bool GivesUpSource() const;

    CPictureCatalog& m_catalog;
    const ExportSettings m_settings;
    const int m_jpegQuality;
    // While a conversion in place runs: the folder monitor's hold on the files it touches, which each conversion
    // extends by the names it writes.
    CFolderMonitorSuspension* m_inPlaceSuspension = nullptr;
};
