#pragma once
// The three blob files beside the catalogue: raw bytes of thumbnails, face crops and face features, each
// record addressed only by the (offset, length) pair a catalogue row holds. Two process-wide file objects per
// file, a writer and a reader; each carries one file position, so each has a lock that keeps a seek and the
// read or write that follows it together.

#include "CString.h"
#include "FileSystem.h"

#include <array>
#include <mutex>

// The KIND of a free range in CALLBACK_INFO, and which file a record lies in.
enum class BlobKind { Thumbnail = 0, Face = 1, Feature = 2 };

// Where the catalogue names the records of one blob file. The names are the catalogue's own, never outside text.
struct BlobColumns {
    const char* table;
    const char* offsetColumn;
    const char* lengthColumn;
    const char* idColumn;
    BlobKind kind;
};

// The columns of the thumbnails, the face crops and the face features, in that order.
extern const std::array<BlobColumns, 3> kBlobColumns;

class CBlobFileObject {
public:
    enum class Role { Writer, Reader };

    // Exclusive use of the file object while it lives.
    class CAccess {
    public:
        explicit CAccess(CBlobFileObject& object) : m_lock(object.m_lock), m_file(object.m_file) {}
        CFile& File() { return m_file; }

    private:
        std::unique_lock<std::mutex> m_lock;
        CFile& m_file;
    };

    explicit CBlobFileObject(Role role) : m_role(role) {}
    CBlobFileObject(const CBlobFileObject&) = delete;
    CBlobFileObject& operator=(const CBlobFileObject&) = delete;

    // The writer creates the file when it is missing and never truncates it.
    bool Open(const CString& path);
    void Close();
    bool IsOpen();

private:
    const Role m_role;
    std::mutex m_lock;
    CFile m_file;
};

extern CBlobFileObject g_thumbBlobWriter;
extern CBlobFileObject g_thumbBlobReader;
extern CBlobFileObject g_faceBlobWriter;
extern CBlobFileObject g_faceBlobReader;
extern CBlobFileObject g_featureBlobWriter;
extern CBlobFileObject g_featureBlobReader;

CBlobFileObject& BlobWriter(BlobKind kind);
CBlobFileObject& BlobReader(BlobKind kind);
// "MltThumbs.db", "MltFacThumbs.db" or "MltCharThumbs.db" in the program folder.
CString BlobFilePath(BlobKind kind);

// The six file objects in opening order: thumbnail writer and reader, face writer and reader, feature writer
// and reader.
std::array<CBlobFileObject*, 6> BlobFileObjects();
