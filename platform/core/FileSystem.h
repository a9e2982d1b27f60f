#pragma once
// Files, folders and paths. Paths are native ("/"); the program's own code joins them with PathJoin where the
// desktop framework would have used a backslash.

#include "CString.h"
#include "Time.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

std::filesystem::path ToFsPath(const CString& path);
CString FromFsPath(const std::filesystem::path& path);

// folder + "/" + name, without doubling a separator; an empty folder gives name.
CString PathJoin(const CString& folder, const CString& name);
// The last component ("b.jpg" of "/a/b.jpg"); the whole text when it holds no separator.
CString PathFileName(const CString& path);
// Everything before the last separator, without it ("/a" of "/a/b.jpg"; "/" of "/a").
CString PathFolder(const CString& path);
// The text after the last "." of the last component, without the dot; empty when there is none.
CString PathExtension(const CString& path);
// The one pair that every folder path is cut and joined with. The root stays "/" both ways (it is its own cut
// form and already the prefix of its children's paths), and an empty path stays empty: it names no folder, and a
// separator would make it the root. A caller that must treat the root apart says so with IsFileSystemRoot.
// The path without trailing separators, save the root's only one ("/a//" gives "/a", "//" gives "/").
CString PathWithoutTrailingSeparator(CString path);
// The path with exactly one trailing separator: the form a folder's path takes as the prefix of its children's.
CString PathWithTrailingSeparator(const CString& path);
// Whether the path names the root folder, however many separators spell it.
bool IsFileSystemRoot(const CString& path);

bool PathExists(const CString& path);

// PathExists for names in one folder, its path walked once: thousands of pictures of a folder then cost one
// name lookup each instead of a walk of every component of their paths. Follows links as PathExists does.
class CFolderEntries {
public:
    // The folder's path as it begins the entries' paths: with its separator at the end.
    explicit CFolderEntries(const CString& folder);
    CFolderEntries(const CFolderEntries&) = delete;
    CFolderEntries& operator=(const CFolderEntries&) = delete;
    ~CFolderEntries();

    const CString& Folder() const { return m_folder; }
    // PathExists(Folder() + name).
    bool Exists(const CString& name) const;

private:
    CString m_folder;
    // The folder opened as a path only; -1 when it could not be, and then every check walks the whole path.
    int m_handle = -1;
};

// What the file system says of a path. Gone only when it answers "no such file" or "not a folder" and the
// nearest ancestor that exists is a folder it lets us list (or a file standing where a folder was); any other
// answer (no access, an I/O error, a stale or broken network mount) is Unknown, since the path may well still be
// there.
enum class PathPresence { Present, Gone, Unknown };
PathPresence ProbePath(const CString& path);
// Whether the path lies on a file system reached over the network (NFS, SMB, and the like), where file locks and
// shared memory between processes cannot be relied on.
bool IsOnNetworkFileSystem(const CString& path);

bool IsFolder(const CString& path);
bool IsRegularFile(const CString& path);
// Hidden entries are the dot-files.
bool IsHiddenName(const CString& name);
// -1 when the file cannot be read.
std::int64_t GetFileSize(const CString& path);
// The same for a regular file only: -1 also for a folder or another kind of entry. One look at the file system.
std::int64_t GetRegularFileSize(const CString& path);

struct FileTimes {
    // The creation (birth) time where the file system keeps one, else the last modification time.
    std::time_t creation = 0;
    std::time_t lastWrite = 0;
    std::time_t lastAccess = 0;
};
bool GetFileTimes(const CString& path, FileTimes& times);

// Which file a path names: the same while that file is renamed or written in place, another once the name stands
// for a different file (one renamed over it, as every rewrite through a temporary file does, included).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Empty when the path names nothing.
std::optional<FileIdentity> GetFileIdentity(const CString& path);
// What the path names once every symbolic link on it is followed: a file rewritten there keeps the links that lead
// to it. The path itself, without trailing separators, when that cannot be told (nothing there, a dangling link).
CString PathBehindLinks(const CString& path);

bool CreateFolder(const CString& path);
// Creates the folder and its missing parents.
bool CreateFolderTree(const CString& path);
bool DeleteFile(const CString& path);
bool RemoveFolder(const CString& path);
// Removes a file, or a folder with everything in it; a link goes itself, what it points to stays. 0, or the error
// number.
int RemoveTree(const CString& path);
// Moves a file or a folder with all it holds; never replaces what lies at the target. To another file system it
// copies under a hidden temporary name beside the target (HiddenTemporaryPath), puts the copy on the disk, checks
// it against the original, renames it into place and only then removes the original: a kill or a power cut
// leaves the original whole, and never a half copy under the target's name. False with errno on failure, when
// the original is where it was and nothing of the copy is left.
bool MoveFile(const CString& from, const CString& to);
// Renames a file or folder within its file system without ever replacing what lies at the target, not even what
// another program makes there meanwhile. 0, or the error number: EEXIST for a taken name, EXDEV across file systems.
int RenameWithoutReplacing(const CString& from, const CString& to);
bool CopyFile(const CString& from, const CString& to, bool failIfExists);
// How far a copy has gone once it returns: into the system's memory, which a power cut loses, or onto the disk too,
// for a copy that is to outlast its original (pictures taken off a card that is wiped once they are in).
enum class CopyDurability { InMemory, OnDisk };
// Copies a regular file into a new file that must not exist yet, with the source's permissions and times; the
// kernel copies the bytes (sharing them where the file system can). 0, or the error number; a failed copy leaves
// no target. A copy on the disk has its name there only once its folder is synced (SyncFolder).
int CopyFileToNew(const CString& from, const CString& to, CopyDurability durability = CopyDurability::InMemory);
// Puts a copy of a regular file in the target's place: written under a hidden temporary name beside the target
// (HiddenTemporaryPath), with the source's mode, owner and times, put on the disk and renamed over the target, so
// that a kill or a power cut leaves the old target or the whole copy. The rename reaches the disk with SyncFolder.
// 0, or the error number; a failed copy leaves the target as it was and nothing of itself.
int CopyFileOver(const CString& from, const CString& to);
// Puts the folder's entries on the disk: the names made, renamed or removed in it.
bool SyncFolder(const CString& folder);
// The same for each folder, once; false with errno of the first that failed, the rest left unsynced.
bool SyncFolders(const std::set<CString>& folders);
// Copies a folder with everything in it into a new folder that must not exist yet, as CopyFileToNew copies each
// file; links are copied as links. 0, or the error number; a failed copy leaves no target.
int CopyFolderToNew(const CString& from, const CString& to, CopyDurability durability = CopyDurability::InMemory);

// The hidden name under which a file or folder is written in the folder before it is renamed to its name there:
// ".<name>.<process id>-<serial>.copying", the name cut where the whole would not fit. Free when chosen. The
// scanner and the folder monitor pass over dot-files.
CString HiddenTemporaryPath(const CString& folder, const CString& name);
// Whether the name is one that HiddenTemporaryPath gives in this process.
bool IsOwnHiddenTemporaryName(const CString& name);
// Removes from the folder what a killed process left under HiddenTemporaryPath's names: files and folders of
// this user with exactly that shape whose process no longer runs.
void RemoveLeftoverTemporaries(const CString& folder);
// The longest beginning of a file name that fits the bytes without cutting a UTF-8 character in two.
std::string NameCutToBytes(std::string_view name, std::size_t bytes);
// Gives the file, written anew to stand in the original's place, the original's mode and, as far as this process
// may, its owner, group and extended attributes, as a rewrite keeps them; syncs that to the disk. A link at the
// path is not followed. 0, or the error number.
int TakeModeAndOwnerOf(const CString& path, const CString& original);
// Whether both are regular files holding the same bytes; false when either cannot be read.
bool HaveSameContent(const CString& first, const CString& second);
bool IsFolderWritable(const CString& path);
// The bytes an unprivileged program may still write on the path's file system; -1 when it cannot be asked.
std::int64_t GetAvailableBytes(const CString& path);

// The running executable's folder.
CString GetExecutableFolder();
// $XDG_DATA_HOME/mirelto (or ~/.local/share/mirelto), where data files go when the program's folder is read-only.
CString GetUserDataFolder();
// $XDG_CACHE_HOME/mirelto (or ~/.cache/mirelto): files that can be fetched again, such as downloaded pictures.
CString GetUserCacheFolder();
// The user's home folder.
CString GetHomeFolder();

// Reads a whole regular file; false when it cannot be read or is none (OpenRegularFile).
bool ReadWholeFile(const CString& path, std::string& bytes);
// Reads a whole regular file of at most maxBytes: for the program's own small files, which another program or a
// fault may have replaced. False, with errno, for a larger file (EFBIG) and for anything but a regular file (a
// pipe, a device), which it neither waits on nor reads.
bool ReadSmallFile(const CString& path, std::size_t maxBytes, std::string& bytes);
// Writes a whole file through a temporary file and a rename, so that readers never see half a file.
bool WriteWholeFileAtomically(const CString& path, const std::string& bytes);

// A file written under a hidden temporary name in the target's folder (HiddenTemporaryPath, made anew and never
// through a link) and renamed over the target once it is whole and on the disk: readers, and the disk after a
// crash or a power cut, see the old file or the new one, never half of one. Until then only its owner may read
// it. The temporary file is removed when the object goes without Commit; one that a killed writer left goes when
// the next writer starts in the folder. A target without any write permission is refused (not open, EACCES), and
// so is one this process may not write (its error), though its folder would let it be replaced. A failure leaves
// errno saying why.
class CReplacingFile {
public:
    explicit CReplacingFile(const CString& target);
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;
    ~CReplacingFile();

    bool IsOpen() const { return m_fd >= 0; }
    // False when the bytes could not all be written (a full disk); the target is untouched then.
    bool Write(const void* bytes, std::size_t size);
    // Puts the file in place with the mode of the file it replaces, and its owner, group and extended attributes as
    // far as this process may give them (a new file keeps what the umask left); false, with the target untouched,
    // when that fails.
    bool Commit();

private:
    bool TakeOverTargetsMetadata() const;
    void Discard();

    static constexpr std::size_t kWritebackStep = std::size_t{1} << 20;

    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    int m_error = 0; // why the file is not open: every later call says it again
    std::size_t m_written = 0;
    std::size_t m_queuedForDisk = 0;
};

// Enumeration of a folder in the framework's manner: FindFile, then FindNextFile until it returns false
// (the entry it moved to is still valid then). Entries come sorted by name; "." and ".." are included.
class CFileFind {
public:
    // pattern: a folder, or a folder followed by "/" and a wildcard name ("*", "*.*", "*.jpg", matched
    // without case). A folder alone lists its entries.
    bool FindFile(const CString& pattern = u"*");
    bool FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    bool IsDirectory() const;
    // A file of bytes: neither a folder nor a named pipe, socket or device.
    bool IsRegularFile() const;
    bool IsDots() const;
    bool IsHidden() const;
    std::int64_t GetLength() const;
    bool GetCreationTime(CTime& time) const;
    bool GetLastWriteTime(CTime& time) const;

private:
    struct Entry {
        CString name;
        bool folder = false;
        bool regular = false;
        std::int64_t size = 0;
        FileTimes times;
    };
    const Entry* Current() const;

    CString m_folder;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
};

// An open regular file, closed when the object goes. A named pipe, a device or a socket does not open
// (OpenRegularFile).
class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;
    ~CFile();

    bool Open(const CString& path, unsigned flags);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // Bytes read; fewer at the end of the file, -1 on error.
    std::int64_t Read(void* buffer, std::int64_t count);
    bool Write(const void* buffer, std::int64_t count);
    // The new position, -1 on error.
    std::int64_t Seek(std::int64_t offset, SeekPosition from);
    std::int64_t SeekToEnd() { return Seek(0, end); }
    std::int64_t GetPosition() const;
    std::int64_t GetLength() const;
    bool SetLength(std::int64_t length);
    bool Flush();

private:
    int m_fd = -1;
};
