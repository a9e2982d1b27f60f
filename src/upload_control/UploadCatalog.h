#pragma once
// The control's connection to the main program's catalogue "MltTb.db", when the control lies in the program's
// folder: what it knows of a picture to send with the upload, which listed pictures are catalogued and
// uploaded, and the upload mark PICTURE_INFO.Bak1. Each thread opens its own; without the program's catalogue
// every operation does nothing. Every value reaches SQLite as a bound parameter, and the connection shares
// the program's access layer and its busy handling, so both can write one catalogue at once.

#include "SQLite3Connection.h"
#include "UploadRecords.h"

#include <string>
#include <vector>

// The catalogue file beside the control's library; fixed once when the library is loaded.
extern std::string g_catalogPath;
void InitCatalogPath(const CString& modulePath);

// Upload marks as stored in Bak1.
constexpr int kUploadMarkNone = 0;
constexpr int kUploadMarkByControl = 1;
constexpr int kUploadMarkByProgram = 2;
constexpr int kUploadMarkByBoth = 3;

class CUploadCatalog : public CSQLite3Connection {
public:
    // Opens g_catalogPath for the calling thread when that file exists (a missing catalogue is never created).
    CUploadCatalog();
    ~CUploadCatalog() override;

    // VER of DB_VERSION; -1 without PICTURE_INFO (or without the catalogue).
    int GetSchemaVersion();
    int SchemaVersion() const { return m_schemaVersion; }

    // Bak1 of the picture as a number ("NULL" and NULL read as 0); 0 without a row.
    int GetUploadMark(int pictureId);
    // Marks the picture uploaded by the control (3 when the program had marked it, else 1): 1, or -1 on an
    // error, which changes nothing.
    int SetUploadMark(int pictureId);
    // Fills the picture part of the request from the item and the catalogue: 0, or -1 on an error (what was
    // filled stays).
    int ReadPictureInfo(const UploadItem& item, UploadRequest& request);
    // Sets the picture id and upload mark of every catalogued picture of the list: 0, or -1 without a catalogue
    // of version 2 or more (or on an error).
    int LookupPictures(std::vector<ThumbItem>& items);

private:
    int m_schemaVersion = -1;
};

// LookupPictures on a connection of the calling thread's own, for one call. The page of the visit is checked
// first: -1 when it is not under the service's host.
int LookupPicturesInCatalog(std::vector<ThumbItem>& items);

// The text's tags (split at blanks, commas and semicolons) as " tag1 tag2 ... ", each once.
CString NormalizeTagList(const CString& text);
// The typed tags, then those of the catalogue's tag text that are new, separated by single blanks.
CString CollectPictureTags(const CString& typedTags, const CString& catalogueTags);
