/*
 * Points MIRELTO_DATA_DIR at a folder, opens the global main catalogue there and fills it with
 * made-up picture records. The catalogue, its caches and the two queues belong to the whole
 * process, so only one CBenchCatalogue can be in use at a time. QueueFolder must come before
 * ImportQueued, which imports what lies in g_scannedPictureQueue; WritePictureFiles puts files of
 * the same names on disk.
 */
#include "BenchCatalogue.h"

#include "CatalogCaches.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "Unicode.h"
#include "WorkQueues.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The file that marks a kept catalogue as built.
constexpr char16_t kBuiltMark[] = u"complete";
// The last-write time of the pictures of QueueFolder, local time, as the catalogue records it and as a file.
constexpr char16_t kModifyText[] = u"2007-10-1 8:5:3";
// Months count from 0 and years from 1900, so 9 and 107 mean October 2007, the moment kModifyText
// spells out; change both together. With tm_isdst at -1, mktime works out daylight saving itself.
constexpr std::tm kModifyTime{
    .tm_sec = 3, .tm_min = 5, .tm_hour = 8, .tm_mday = 1, .tm_mon = 9, .tm_year = 107, .tm_isdst = -1};

CString PictureName(int picture)
{
    CString name;
    name.Format(u"IMG_%04d.JPG", picture);
    return name;
}

void ForgetEverything()
{
    EmptyCatalogCaches();
    g_scannedPictureQueue.RemoveAll();
    g_thumbnailJobQueue.RemoveAll();
}

} // namespace

CBenchCatalogue::CBenchCatalogue(const char* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()))
        m_folder = pattern;
    Open();
}

CBenchCatalogue::CBenchCatalogue(Kept kept) : m_folder(std::move(kept.folder)), m_kept(true)
{
    std::error_code ignored;
    std::filesystem::create_directories(m_folder, ignored);
    Open();
}

void CBenchCatalogue::Open()
{
    ::setenv("MIRELTO_DATA_DIR", m_folder.c_str(), 1);
    RecomputeProgramFolder();
    // Caches and queues outlive a catalogue object, so leftovers of an earlier one would mix with
    // this one.
    ForgetEverything();
    CreateMainCatalog();
    g_mainCatalog->CreateSchemaAndOpenBlobs();
}

CBenchCatalogue::~CBenchCatalogue()
{
    // Closed before the folder goes, since its files lie in there.
    DestroyMainCatalog();
    ForgetEverything();
    if (m_kept)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

CString CBenchCatalogue::Folder() const
{
    return Utf8ToCString(m_folder);
}

bool CBenchCatalogue::Built() const
{
    return IsRegularFile(PathJoin(Folder(), kBuiltMark));
}

void CBenchCatalogue::MarkBuilt() const
{
    CFile().Open(PathJoin(Folder(), kBuiltMark), CFile::modeCreate | CFile::modeWrite);
}

CString CBenchCatalogue::PictureFolder(int number) const
{
    CString path;
    path.Format(u"%s/pictures/f%02d/", Folder().GetString(), number);
    return path;
}

void QueueFolder(const CString& folderPath, int pictures, const std::function<CString(int picture)>& dateOf)
{
    for (int picture = 0; picture < pictures; ++picture)
        g_scannedPictureQueue.Append({folderPath + PictureName(picture), dateOf(picture), kModifyText});
}

void WritePictureFiles(const CString& folderPath, int pictures)
{
    CreateFolderTree(folderPath);
    // mktime may rewrite its argument, so it gets a copy.
    std::tm modifyTime = kModifyTime;
    const timespec modified{std::mktime(&modifyTime), 0};
    const timespec times[2] = {modified, modified};
    for (int picture = 0; picture < pictures; ++picture) {
        const std::string path = WideToUtf8(folderPath + PictureName(picture));
        // Creates the file or empties an existing one; the time is set afterwards because this
        // would change it.
        std::ofstream(path).close();
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

bool ImportQueued()
{
    g_mainCatalog->EnableQueuedImport();
    return g_mainCatalog->ImportScannedPictures() == 1;
}

double ResidentBytes()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    // The first two fields count pages, so 2,560 resident pages of 4,096 bytes give 10,485,760.
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}
