#pragma once
// Moves the records of one blob file down into one stretch from offset 0 and keeps the catalogue rows that
// name them in step. A kill at any moment leaves every live record readable at the offset its row names:
// records are copied only into space that no live record uses, each copy reaches the disk before the rows
// that name the new place are committed, and records whose new place overlaps their old one go through
// scratch space past the end of the file first.

#include "BlobFiles.h"

#include <cstdint>
#include <vector>

class CPictureCatalog;

class CBlobCompactor {
public:
    // Records are moved in stretches of at most this many bytes; a larger record is copied in pieces.
    static constexpr std::int64_t kRunBytes = 2 * 1024 * 1024;

    CBlobCompactor(CPictureCatalog& catalog, CFile& file, const BlobColumns& columns);
    // Compacts the file, forgets the kind's free ranges and cuts the file to its new end. False when the file
    // could not be read or written (every record stays where its row names it); throws the access layer's
    // exception.
    bool Compact();

private:
    // A stretch of records that lie end to end, at its old place.
    struct Stretch {
        std::int64_t start;
        std::int64_t end;
        std::int64_t Length() const { return end - start; }
    };
    struct Record {
        std::int64_t offset;
        std::int64_t length;
    };

    std::vector<Record> ReadRecords();
    // The stretches of the records from the index on, up to kRunBytes together (one record at least); the
    // index moves past them.
    std::vector<Stretch> NextRun(const std::vector<Record>& records, size_t& index);
    // Copies the stretches end to end to the target, syncs the file, then commits their rows' new offsets.
    bool MoveRun(const std::vector<Stretch>& run, std::int64_t target);
    bool CopyBytes(std::int64_t from, std::int64_t to, std::int64_t length);

    CPictureCatalog& m_catalog;
    CFile& m_file;
    const BlobColumns m_columns;
    std::vector<std::uint8_t> m_buffer;
};
