#include "PictureExport.h"

#include "CatalogWindows.h"
#include "Codecs.h"
#include "FileBytes.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "FolderMonitorSwitch.h"
#include "FolderMove.h"
#include "GifPalette.h"
#include "ImageTypes.h"
#include "JpegCodec.h"
#include "PictureAtSize.h"
#include "PictureCatalog.h"
#include "PictureFileTransfer.h"
#include "PictureRewrite.h"
#include "TrashedOriginal.h"
#include "Unicode.h"
#include "xImage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace {

struct ExportType {
    int typeCode;
    const char16_t* extension;
};
constexpr std::array<ExportType, 4> kExportTypes{{
    {static_cast<int>(kImageTypeJpg), u".jpg"},
    {static_cast<int>(kImageTypeBmp), u".bmp"},
    {static_cast<int>(kImageTypeGif), u".gif"},
    {static_cast<int>(kImageTypePng), u".png"},
}};

const ExportType& ExportTypeOfRow(int row)
{
    return kExportTypes[row >= 1 && row <= 3 ? row : 0];
}

// The file's name up to its last dot, and the dot with what follows; the dot of a leading dot-file name counts as
// part of the name.
std::pair<CString, CString> SplitExportName(const CString& name)
{
    const int dot = name.ReverseFind(u'.');
    if (dot <= 0)
        return {name, CString()};
    return {name.Left(dot), name.Mid(dot)};
}

DWORD ExportTypeOfPath(const CString& path)
{
    CString extension = PathExtension(path);
    extension.MakeLower();
    return ImageTypeFromExtension(std::u16string_view(extension.GetString(), extension.GetLength()));
}

// The error number of a failed write, for the report; a failure that left none is an I/O error.
int ExportWriteError()
{
    return errno != 0 ? errno : EIO;
}

// Writes the picture into a new hidden file in the folder; 0 or the error number.
int WriteExportTemporary(
    const CxImage& picture, int typeCode, const CString& source, const CString& temporary, int quality)
{
    errno = 0;
    if (typeCode == static_cast<int>(kImageTypeJpg)) {
        return picture.SaveJpegWithMetadataOf(WideToUtf8(temporary).c_str(), WideToUtf8(source).c_str(), quality)
            ? 0
            : ExportWriteError();
    }
    if (typeCode == static_cast<int>(kImageTypePng)) {
        return picture.SavePngWithExifOf(WideToUtf8(temporary).c_str(), WideToUtf8(source).c_str())
            ? 0
            : ExportWriteError();
    }
    BYTE* bytes = nullptr;
    long size = 0;
    if (!picture.Encode(bytes, size, static_cast<DWORD>(typeCode)))
        return EILSEQ;
    CReplacingFile file(temporary);
    const bool written = file.IsOpen() && file.Write(bytes, static_cast<size_t>(size)) && file.Commit();
    const int error = written ? 0 : ExportWriteError();
    CxImage::FreeMemory(bytes);
    return error;
}

// The source of a move goes once its copy is whole in place, its name on the disk: the two may lie on disks that
// a power cut leaves each at another moment. A source that cannot go (a read-only disk) takes its copy back with
// it, so that a move that failed leaves the files as they were; 0, or the error number.
int RemoveMovedSource(const CString& source, const CString& copy)
{
    errno = 0;
    if (SyncFolder(PathFolder(copy)) && DeleteFile(source))
        return 0;
    const int error = ExportWriteError();
    if (PathExists(source))
        DeleteFile(copy);
    return error;
}

} // namespace

int BatchConvertTypeCode(int row)
{
    return ExportTypeOfRow(row).typeCode;
}

void BatchConvertExtension(int row, CString* out)
{
    if (out)
        *out = ExportTypeOfRow(row).extension;
}

ExportSettings SaveAsSettings(const CString& target)
{
    ExportSettings settings;
    const auto type = static_cast<int>(ExportTypeOfPath(target));
    const auto row = std::find_if(kExportTypes.begin(), kExportTypes.end(),
        [type](const ExportType& written) { return written.typeCode == type; });
    if (row != kExportTypes.end()) {
        settings.convertFormat = 1;
        settings.formatRow = static_cast<int>(row - kExportTypes.begin());
    }
    return settings;
}

CPictureExport::CPictureExport(CPictureCatalog& catalog, ExportSettings settings, int jpegQuality)
    : m_catalog(catalog),
      m_settings(std::move(settings)),
      m_jpegQuality(jpegQuality > 0 ? std::min(jpegQuality, 100) : kJpegQuality)
{}

CString CPictureExport::TargetName(const CString& source) const
{
    const CString name = PathFileName(source);
    if (!m_settings.convertFormat)
        return name;
    CString extension;
    BatchConvertExtension(m_settings.formatRow, &extension);
    return SplitExportName(name).first + extension;
}

CString CPictureExport::TargetFolder(const CString& source) const
{
    return m_settings.operation == kExportConvertInPlace ? PathFolder(source) : m_settings.path;
}

bool CPictureExport::GivesUpSource() const
{
    return m_settings.operation == kExportConvertInPlace || m_settings.operation == kExportMove;
}

bool CPictureExport::WritesUnchanged(const CString& source) const
{
    const bool sameType = !m_settings.convertFormat
        || ExportTypeOfPath(source) == static_cast<DWORD>(BatchConvertTypeCode(m_settings.formatRow));
    return sameType && m_settings.sizeMode == 1 && m_settings.percent == 100;
}

int CPictureExport::ExportPicture(const CString& source, CString& written)
{
    std::vector<BYTE> fileBytes;
    return ExportPictureWith(m_catalog, source, written, fileBytes);
}

int CPictureExport::ExportPictureAs(const CString& source, const CString& target)
{
    if (!IsRegularFile(source))
        return ENOENT;
    if (WritesUnchanged(source))
        return CopyFileAs(source, target);
    std::vector<BYTE> fileBytes;
    CString temporary;
    if (const int error = Reencode(source, target, temporary, fileBytes))
        return error;
    return PlaceFileReplacing(temporary, target);
}

int CPictureExport::ExportPictureWith(
    CPictureCatalog& catalog, const CString& source, CString& written, std::vector<BYTE>& fileBytes)
{
    if (!IsRegularFile(source))
        return ENOENT;
    // A move into the picture's own folder leaves it as it is, under its name and with its rows.
    if (m_settings.operation == kExportMove && LiesInFolder(source, m_settings.path)) {
        written = source;
        return 0;
    }
    if (WritesUnchanged(source)) {
        // Converting a picture in place into what it is already leaves it alone.
        if (m_settings.operation == kExportConvertInPlace) {
            written = source;
            return 0;
        }
        return TransferUnchanged(source, written);
    }
    CString temporary;
    if (const int error = Reencode(source, PathJoin(TargetFolder(source), TargetName(source)), temporary, fileBytes))
        return error;
    if (m_settings.operation == kExportConvertInPlace)
        return ReplaceByConversion(catalog, source, temporary, written);
    if (const int error = PlaceFileUnderFreeName(temporary, TargetName(source), m_settings.path, written))
        return error;
    return m_settings.operation == kExportMove ? RemoveMovedSource(source, written) : 0;
}

int CPictureExport::ReplaceByConversion(
    CPictureCatalog& catalog, const CString& source, const CString& temporary, CString& written) const
{
    const CString folder = PathFolder(source);
    const CString name = TargetName(source);
    // The conversion takes the original's place: whoever could read or write the original can the conversion.
    if (const int error = TakeModeAndOwnerOf(temporary, source)) {
        DeleteFile(temporary);
        return error;
    }
    // The original goes to the trash, where the user can take it back, only as its conversion takes its place.
    CTrashedOriginal original(source);
    int error = original.Error();
    if (error == 0 && PathJoin(folder, name) == source) {
        error = original.ReplaceBy(temporary);
        written = source;
    } else if (error == 0) {
        // A conversion under another name leaves the original its own until the catalogue names the conversion:
        // a crash between the two then leaves the picture's row naming a file that is there, never nothing.
        error = PlaceFileUnderFreeName(temporary, name, folder, written);
    }
    if (error != 0) {
        DeleteFile(temporary);
        return error;
    }
    if (m_inPlaceSuspension != nullptr)
        m_inPlaceSuspension->Add(written);
    // The picture keeps its id, albums, tags and faces under its new file; a catalogue that cannot say so gets the
    // original back, as it was.
    if (catalog.RecordConvertedPicture(source, written) < 0) {
        if (written != source)
            DeleteFile(written);
        original.PutBack();
        return EIO;
    }
    if (written == source)
        return 0;
    // An original that cannot leave its name takes its row back, and the conversion goes.
    if ((error = original.RemoveName()) != 0 && catalog.RecordConvertedPicture(written, source) >= 0)
        DeleteFile(written);
    return error;
}

int CPictureExport::TransferUnchanged(const CString& source, CString& written)
{
    if (m_settings.operation == kExportMove) {
        // A catalogued picture moves with its rows (albums, tags and faces stay); where its name is taken, or the
        // catalogue does not know it, the file alone moves under a free name.
        const CString target = PathJoin(m_settings.path, PathFileName(source));
        const int pictureId = m_catalog.GetPictureIdByPath(source);
        if (pictureId > 0 && !PathExists(target)) {
            CFileSystemMover mover;
            if (CFolderMove(m_catalog, mover).Run({DropItem{pictureId, 0, DropItem::kPicture, {}}}, m_settings.path)
                == CFolderMove::kMoved) {
                written = target;
                return 0;
            }
        }
        return MoveUnderFreeName(source, PathFileName(source), m_settings.path, written);
    }
    return CopyFileIntoFolder(source, m_settings.path, written);
}

int CPictureExport::Reencode(
    const CString& source, const CString& target, CString& temporary, std::vector<BYTE>& fileBytes) const
{
    const int typeCode = m_settings.convertFormat ? BatchConvertTypeCode(m_settings.formatRow)
                                                  : static_cast<int>(ExportTypeOfPath(source));
    if (typeCode == static_cast<int>(kImageTypeNone))
        return EILSEQ;
    size_t fileSize = 0;
    if (!ReadFileBytes(WideToUtf8(source).c_str(), fileBytes, kMaxPictureFileBytes, fileSize))
        return errno != 0 ? errno : EIO;
    // A JPEG cut short decodes with its missing part grey: that may go into a copy, never take the original's place.
    if (GivesUpSource() && IsJpegCutShort(fileBytes))
        return kPictureCutShort;

    const auto wantedSizeOf = [this](int width, int height) {
        if (m_settings.sizeMode == 0)
            return SIZE{m_settings.width, m_settings.height};
        const auto scaled = [this](int side) {
            return static_cast<LONG>(static_cast<unsigned>(side) * static_cast<unsigned>(m_settings.percent) / 100);
        };
        return SIZE{scaled(width), scaled(height)};
    };
    CxImage picture;
    if (const int error = DecodePictureAtSize(fileBytes, ExportTypeOfPath(source), wantedSizeOf, picture))
        return error;
    const bool converted = typeCode == static_cast<int>(kImageTypeGif)
        ? ReduceToGifPalette(picture)
        : picture.GetBpp() == 24 || picture.IncreaseBpp(24);
    if (!converted)
        return EILSEQ;

    temporary = HiddenTemporaryPath(PathFolder(target), PathFileName(target));
    if (m_inPlaceSuspension != nullptr) {
        m_inPlaceSuspension->Add(temporary);
        m_inPlaceSuspension->Add(target);
    }
    if (const int error = WriteExportTemporary(picture, typeCode, source, temporary, m_jpegQuality)) {
        DeleteFile(temporary);
        return error;
    }
    return 0;
}

ExportResult CPictureExport::ExportPictures(const std::vector<CString>& sources)
{
    ICatalogProgressPopup* const popup = GetCatalogProgressPopup();
    std::vector<int> errors(sources.size(), 0);
    std::atomic<size_t> next{0};
    std::atomic<bool> cancelled{false};
    std::atomic<int> written{0};
    const auto work = [&](CPictureCatalog& catalog) {
        // Kept from one picture to the next: a file of like size is read into it without zeroing it first.
        std::vector<BYTE> fileBytes;
        for (size_t index = next++; index < sources.size(); index = next++) {
            if (popup != nullptr && popup->IsCancelled()) {
                cancelled = true;
                return;
            }
            CString placed;
            errors[index] = ExportPictureWith(catalog, sources[index], placed, fileBytes);
            if (errors[index] == 0)
                ++written;
            if (popup != nullptr)
                popup->Step();
        }
    };
    // A move of pictures as they are is one journalled run over this thread's connection: it stays here. A
    // conversion in place records each picture on the connection of the thread that converted it.
    const bool needsCatalogue = m_settings.operation == kExportMove
        && std::any_of(sources.begin(), sources.end(), [this](const CString& path) { return WritesUnchanged(path); });
    const unsigned helpers = needsCatalogue ? 0
                                            : std::min<unsigned>(std::max(1U, std::thread::hardware_concurrency()) - 1,
                                                static_cast<unsigned>(sources.size() > 0 ? sources.size() - 1 : 0));
    // The catalogue follows the conversions in place itself: the monitor leaves their files alone.
    std::optional<CFolderMonitorSuspension> suspension;
    if (m_settings.operation == kExportConvertInPlace) {
        suspension.emplace(sources);
        m_inPlaceSuspension = &*suspension;
    }
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i) {
        threads.emplace_back([&work] {
            CPictureCatalog catalog;
            work(catalog);
        });
    }
    work(m_catalog);
    threads.clear();
    m_inPlaceSuspension = nullptr;

    ExportResult result;
    result.written = written;
    result.cancelled = cancelled;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (errors[i] != 0)
            result.failures.push_back({sources[i], errors[i]});
    }
    return result;
}
