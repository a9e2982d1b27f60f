#pragma once
// Whether a folder already has a picture row of a file name, asked by one import inside its transaction. The
// import writes its rows when it has met all its pictures, so the names it gave answer for them. A folder that
// held no picture when the import first asked about it holds only those rows, so its names answer alone, without
// a walk of the catalogue's index, which grows deeper with the catalogue. Folders that held pictures are asked
// of the catalogue too, name by name.

#include "CString.h"

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"

#include <string>

class CPictureRowWriter;

class CCataloguedNames {
public:
    explicit CCataloguedNames(CPictureRowWriter& rows) : m_rows(rows) {}

    // True when the folder has no row of the name yet. The caller then adds that row before its transaction
    // ends; should it fail, the transaction must not commit. Catalogue errors reach the caller.
    bool Claim(int folderId, const CString& fileName);

private:
    // Keyed by folder id rather than path: two spellings of one folder's path share its rows. The names are
    // held as the catalogue compares them, in UTF-8.
    struct FolderNames {
        bool heldPictures = false;
        absl::flat_hash_set<std::string> claimed;
    };

    CPictureRowWriter& m_rows;
    absl::flat_hash_map<int, FolderNames> m_folders;
};
