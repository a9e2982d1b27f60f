/*
 * Closes the gaps in a blob file by moving its records towards offset 0 and shifting the offsets
 * in their rows. Compact reads the records in offset order, NextRun gathers neighbours into a run,
 * and MoveRun copies the run, flushes the file and then commits the rows. A run that would
 * overwrite its own old place makes two such moves, the first to scratch space. The file is cut to
 * length after the last move.
 */
#include "BlobCompaction.h"

#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "PictureCatalog.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

// Offsets are stored as 32-bit ints: scratch space must stay within their range.
constexpr std::int64_t kLargestOffset = std::numeric_limits<std::int32_t>::max();

} // namespace

CBlobCompactor::CBlobCompactor(CPictureCatalog& catalog, CFile& file, const BlobColumns& columns)
    : m_catalog(catalog),
      m_file(file),
      m_columns(columns)
{}

std::vector<CBlobCompactor::Record> CBlobCompactor::ReadRecords()
{
    const std::string query = std::string("select ") + m_columns.idColumn + "," + m_columns.offsetColumn + ","
        + m_columns.lengthColumn + " from  " + m_columns.table + "  order by " + m_columns.offsetColumn;
    std::vector<Record> records;
    for (CSQLite3Cursor row = m_catalog.Query(query); !row.AtEnd(); row.Step()) {
        const std::int64_t offset = row.FieldInt64(1);
        const std::int64_t length = row.FieldInt64(2);
        // Rows without a length or with a negative offset name no bytes, so nothing is kept for
        // them.
        if (length > 0 && offset >= 0)
            records.push_back({offset, length});
    }
    return records;
}

bool CBlobCompactor::Compact()
{
    const std::vector<Record> records = ReadRecords();
    std::int64_t liveEnd = 0;
    for (const Record& record : records)
        liveEnd = std::max(liveEnd, record.offset + record.length);
    // Rows may name space past the file's end, so the scratch place clears both the last record
    // and the file. Each run can reuse it, since its bytes are no longer named once the run is
    // placed.
    const std::int64_t scratch = std::max(liveEnd, m_file.GetLength());
    // CopyBytes needs this buffer filled out: with an empty one its pieces would be 0 bytes long
    // and its loop would not end.
    m_buffer.resize(static_cast<size_t>(kRunBytes));

    std::int64_t placedEnd = 0;
    size_t index = 0;
    while (index < records.size()) {
        const Record& record = records[index];
        if (record.offset <= placedEnd) {
            // In place already, or within a record that is (two rows naming one record).
            placedEnd = std::max(placedEnd, record.offset + record.length);
            ++index;
            if (ICatalogProgressPopup* popup = GetCatalogProgressPopup())
                popup->Step();
            continue;
        }
        const std::vector<Stretch> run = NextRun(records, index);
        std::int64_t length = 0;
        for (const Stretch& stretch : run)
            length += stretch.Length();
        // With records at 0-100, 150-200 and 300-400, placedEnd is 100 and the run holds 150
        // bytes. The gap before it is 50, so the run goes to 400-550 first and then to 100-250.
        if (length > run.front().start - placedEnd) {
            // The new place overlaps the old: park the run past every live record, so that its old place is
            // free before anything is written there.
            if (scratch > kLargestOffset - length || !MoveRun(run, scratch))
                return false;
            if (!MoveRun({{scratch, scratch + length}}, placedEnd))
                return false;
        } else if (!MoveRun(run, placedEnd)) {
            return false;
        }
        placedEnd += length;
    }
    // The gaps these rows describe are closed by now, so none may be handed out again.
    m_catalog.Execute(u"Delete from CALLBACK_INFO where kind = ?", {static_cast<int>(m_columns.kind)});
    return m_file.SetLength(placedEnd) && m_file.Flush();
}

std::vector<CBlobCompactor::Stretch> CBlobCompactor::NextRun(const std::vector<Record>& records, size_t& index)
{
    std::vector<Stretch> run;
    std::int64_t length = 0;
    for (; index < records.size(); ++index) {
        const Record& record = records[index];
        const std::int64_t end = record.offset + record.length;
        if (!run.empty() && record.offset <= run.back().end) {
            // Only bytes past the stretch's end count: after 150-200, a record at 200-260 adds 60
            // and a second row for 150-200 adds 0.
            const std::int64_t growth = std::max<std::int64_t>(0, end - run.back().end);
            if (length + growth > kRunBytes)
                break;
            run.back().end += growth;
            length += growth;
        } else {
            // The first record is taken whatever its size, so the index moves on and Compact's
            // loop ends.
            if (!run.empty() && length + record.length > kRunBytes)
                break;
            run.push_back({record.offset, end});
            length += record.length;
        }
        if (ICatalogProgressPopup* popup = GetCatalogProgressPopup())
            popup->Step();
    }
    return run;
}

bool CBlobCompactor::MoveRun(const std::vector<Stretch>& run, std::int64_t target)
{
    std::int64_t to = target;
    for (const Stretch& stretch : run) {
        if (!CopyBytes(stretch.start, to, stretch.Length()))
            return false;
        to += stretch.Length();
    }
    // The bytes must be on the disk before a row names their place.
    if (!m_file.Flush())
        return false;
    const std::string offset = m_columns.offsetColumn;
    const CString shift((std::string("Update ") + m_columns.table + " set " + offset + " = " + offset + " + ? where "
        + offset + " >= ? and " + offset + " < ?")
                            .c_str());
    CCatalogTransaction transaction(m_catalog);
    to = target;
    for (const Stretch& stretch : run) {
        // A row already shifted cannot be caught by a later stretch, because the target lies
        // before the run or past every live record. Rows that share a record shift together.
        m_catalog.Execute(shift, {to - stretch.start, stretch.start, stretch.end});
        to += stretch.Length();
    }
    // A free range that the moved records now cover is no longer free.
    m_catalog.Execute(u"Delete from CALLBACK_INFO where kind = ? and OFFSET < ? and OFFSET + LENGTH > ?",
        {static_cast<int>(m_columns.kind), to, target});
    transaction.Commit();
    return true;
}

bool CBlobCompactor::CopyBytes(std::int64_t from, std::int64_t to, std::int64_t length)
{
    while (length > 0) {
        // A record larger than the buffer is copied piece by piece. Source and target must not
        // overlap, which Compact's choice of target ensures.
        const std::int64_t piece = std::min<std::int64_t>(length, static_cast<std::int64_t>(m_buffer.size()));
        if (m_file.Seek(from, CFile::begin) != from || m_file.Read(m_buffer.data(), piece) != piece)
            return false;
        if (m_file.Seek(to, CFile::begin) != to || !m_file.Write(m_buffer.data(), piece))
            return false;
        from += piece;
        to += piece;
        length -= piece;
    }
    return true;
}
