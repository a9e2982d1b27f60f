// What the web service's face jobs ask of the catalogue and hand back to it. Each job runs on its own thread
// with its own catalogue object. A listing reads the catalogue as one commit left it; a write-back is one
// transaction and changes only faces still in the state the job found them in, so a decision the user made
// meanwhile is not overwritten. Vector ids and names come from the service and are only ever bound.

#include "CacheEditor.h"
#include "CatalogReadTransaction.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "IdListParam.h"
#include "PictureCatalog.h"

#include <algorithm>

namespace {

// Appends the "ID" column of every row.
void AppendIds(CPictureCatalog& catalog, const char16_t* statement, std::vector<int>& ids)
{
    for (CSQLite3Cursor rows = catalog.QueryText(statement); !rows.AtEnd(); rows.Step())
        ids.push_back(rows.FieldIntByName("ID"));
}

int ListIds(CPictureCatalog& catalog, std::initializer_list<const char16_t*> statements, std::vector<int>& ids)
{
    try {
        const CCatalogReadTransaction snapshot(catalog);
        for (const char16_t* statement : statements)
            AppendIds(catalog, statement, ids);
        return 0;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// Runs the write for each item in one transaction; 0, or -1 with nothing changed.
template <typename Items, typename Write>
int WriteBack(CPictureCatalog& catalog, const Items& items, Write write)
{
    try {
        CCatalogTransaction transaction(catalog);
        for (const auto& item : items)
            write(item);
        transaction.Commit();
        return 0;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// A box edge in ten-thousandths of the picture's side, truncated; exact in integers.
int TenThousandths(int coordinate, int side)
{
    return static_cast<int>(static_cast<long long>(coordinate) * 10000 / side);
}

struct CachedSize {
    int width = 0;
    int height = 0;
};

CachedSize CachedPictureSize(int pictureId)
{
    CCacheReadLock lock;
    const auto cached = g_pictureInfoCache.find(pictureId);
    if (cached == g_pictureInfoCache.end())
        return {};
    return {cached->second->width, cached->second->height};
}

CString CachedPersonName(int personId)
{
    CCacheReadLock lock;
    const auto cached = g_personInfoCache.find(personId);
    return cached == g_personInfoCache.end() ? CString() : cached->second->name;
}

} // namespace

int CPictureCatalog::GetFacesToUpload(std::vector<int>& faceIds)
{
    return ListIds(*this,
        {u"Select ID from TRAIN_INFO  where V_ID = 'NULL' AND V_ACT !=4 AND V_ACT =1",
            u"Select ID from TRAIN_INFO  where V_ID = 'NULL' AND V_ACT !=4 AND V_ACT !=1"},
        faceIds);
}

int CPictureCatalog::GetFacesPendingTraining(std::vector<int>& faceIds)
{
    return ListIds(*this, {u"Select ID from TRAIN_INFO where V_ID ='NULL' and V_ACT = 1"}, faceIds);
}

// Unknown on a closed connection: the training then waits, as it does for a face still to be uploaded.
bool CPictureCatalog::CountFacesPendingTraining()
{
    try {
        return TableRowCount(u"Select ID from TRAIN_INFO where V_ID ='NULL' and V_ACT = 1") == 0;
    } catch (const CSQLite3Exception&) {
        return false;
    }
}

int CPictureCatalog::GetFacesWithoutUploadedImage(std::vector<int>& faceIds)
{
    return ListIds(*this, {u"Select ID from TRAIN_INFO where V_FUP = 0 and V_ID != 'NULL' and  V_ACT !=4"}, faceIds);
}

// Actions other than the four are not listed; the lists are filled only once the whole query has been read.
int CPictureCatalog::GetPendingVectorActions(std::array<std::vector<CString>, 4>& vectorIdsByAction)
{
    try {
        std::array<std::vector<CString>, 4> read;
        for (CSQLite3Cursor rows = QueryText(u"Select V_ID,V_ACT from TRAIN_INFO where V_ACT in (1,2,3,4) and V_ID "
                                             u"!='NULL' order by V_ACT, ID");
             !rows.AtEnd(); rows.Step())
            read[static_cast<size_t>(rows.FieldInt(1) - 1)].push_back(rows.FieldString(0));
        for (size_t i = 0; i < read.size(); ++i)
            vectorIdsByAction[i].insert(vectorIdsByAction[i].end(), read[i].begin(), read[i].end());
        return 0;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// A face is sent only with a box and its picture's size and web id: the service places it by them. A picture
// that has no web id yet is given one from the range the service granted; when the range is used up, its faces
// wait for a later job.
int CPictureCatalog::GetFaceUploadData(const std::vector<int>& faceIds, std::vector<FaceUploadRecord>& records)
{
    struct ListedFace {
        FaceUploadRecord record;
        int pictureId = 0;
    };
    std::vector<ListedFace> listed;
    try {
        const CCatalogReadTransaction snapshot(*this);
        for (int faceId : faceIds) {
            CSQLite3Cursor face = QueryText(u"Select PIC_ID,PIC_CHARA_OFFSET, PIC_CHARA_LENGTH ,\t\t\tPIC_PER_POSX1,"
                                            u"PIC_PER_POSY1,PIC_PER_POSX2,PIC_PER_POSY2 from PIC_PER_RELATION where "
                                            u"ID =?",
                {faceId});
            if (face.AtEnd())
                continue;
            const int pictureId = face.FieldIntByName("PIC_ID");
            const int x1 = face.FieldIntByName("PIC_PER_POSX1");
            const int y1 = face.FieldIntByName("PIC_PER_POSY1");
            const int x2 = face.FieldIntByName("PIC_PER_POSX2");
            const int y2 = face.FieldIntByName("PIC_PER_POSY2");
            const CachedSize size = CachedPictureSize(pictureId);
            if (size.width == 0 || size.height == 0 || (x1 == 0 && x2 == 0) || (y1 == 0 && y2 == 0))
                continue;
            FaceUploadRecord record;
            record.faceId = faceId;
            record.pictureWebId = TableInt(u"Select PIC_GID from WEB_PICTURE_INFO where PIC_ID =?", {pictureId});
            record.x1 = TenThousandths(x1, size.width);
            record.y1 = TenThousandths(y1, size.height);
            record.pictureChangeTime
                = TableInt(u"Select PIC_MODYTIME  from WEB_PICTURE_INFO where PIC_ID =?", {pictureId});
            record.x2 = TenThousandths(x2, size.width);
            record.y2 = TenThousandths(y2, size.height);
            record.featureOffset = face.FieldIntByName("PIC_CHARA_OFFSET");
            record.featureLength = face.FieldIntByName("PIC_CHARA_LENGTH");
            listed.push_back({record, pictureId});
        }
    } catch (const CSQLite3Exception&) {
        return -1;
    }
    // Numbered once the snapshot has ended: a number is written into the picture's web row.
    for (ListedFace& face : listed) {
        if (face.record.pictureWebId == 0)
            face.record.pictureWebId = AssignWebPictureId(face.pictureId);
        if (face.record.pictureWebId > 0)
            records.push_back(face.record);
    }
    return 0;
}

int CPictureCatalog::GetFaceImageForUpload(const std::vector<int>& faceIds, std::vector<FaceImageRecord>& records)
{
    try {
        const CCatalogReadTransaction snapshot(*this);
        for (int faceId : faceIds) {
            CSQLite3Cursor face = QueryText(u"Select b.V_ID,a.PIC_FACE_OFFSET,a.PIC_FACE_LENGTH \t\t\t\t\tfrom "
                                            u"PIC_PER_RELATION a,TRAIN_INFO b where a.ID = b.ID and a.ID = ?",
                {faceId});
            if (!face.AtEnd())
                records.push_back({faceId, face.FieldString(0), face.FieldInt(2), face.FieldInt(1)});
        }
        return 0;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::GetPersonIdOfVector(
    const std::vector<CString>& vectorIds, std::vector<VectorTrainingRecord>& records)
{
    try {
        const CCatalogReadTransaction snapshot(*this);
        for (const CString& vectorId : vectorIds) {
            const int personId
                = TableInt(u"Select PER_ID from PIC_PER_RELATION where ID = (Select ID from TRAIN_INFO where V_ID = ?)",
                    {vectorId});
            records.push_back({vectorId, personId == 0 ? CString() : CachedPersonName(personId)});
        }
        return 0;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// A face deleted while its vector was on its way still takes the vector id: its deletion is then sent to the
// service, which would otherwise keep the vector of a face the user removed.
int CPictureCatalog::SetFaceVectorId(const std::map<int, CString>& vectorIds)
{
    return WriteBack(*this, vectorIds, [this](const auto& entry) {
        Execute(u"Update TRAIN_INFO set V_ID = ? where ID = ? and V_ID = 'NULL'", {entry.second, entry.first});
    });
}

int CPictureCatalog::MarkFaceImageUploaded(const std::vector<int>& faceIds)
{
    try {
        Execute(u"Update TRAIN_INFO set V_FUP = 1 where ID in (select value from json_each(?)) and V_ID != 'NULL' "
                u"and V_ACT != 4",
            {IdListParam(faceIds)});
        return 0;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// An accepted action leaves the status of its own number (train 1, reject 2, confirm 3).
int CPictureCatalog::ClearVectorAction(const std::vector<VectorActionResult>& results)
{
    return WriteBack(*this, results, [this](const VectorActionResult& result) {
        Execute(u"Update TRAIN_INFO set V_ACT = 0,V_STATUS= ?  where V_ID = ? and V_ACT = ?",
            {result.status, result.vectorId, result.status});
    });
}

int CPictureCatalog::SetPersonWebId(const std::vector<PersonWebIdRecord>& persons)
{
    return WriteBack(*this, persons, [this](const PersonWebIdRecord& person) {
        Execute(u"Update FOLDER_INFO set F_GID = ? where F_NAME = ? and F_KIND = 3",
            {person.personWebId, person.personName});
    });
}

int CPictureCatalog::GetPersonWebId(const CString& personName)
{
    try {
        return TableInt(u"Select F_GID from FOLDER_INFO where F_NAME = ? and F_KIND = 3", {personName});
    } catch (const CSQLite3Exception&) {
        return 0;
    }
}

int CPictureCatalog::DeleteVector(const std::vector<CString>& vectorIds)
{
    return WriteBack(*this, vectorIds, [this](const CString& vectorId) {
        Execute(u"Delete from TRAIN_INFO where V_ID = ? and V_ACT = 4", {vectorId});
    });
}

// Only an unnamed face that is still catalogued takes a recognition. The caches and the thumbnail panel hear of
// the named faces and the new persons once everything is committed.
int CPictureCatalog::ApplyRecognitionResult(const std::vector<RecognitionRecord>& recognitions)
{
    struct NamedFace {
        int faceId;
        int pictureId;
        int personId;
    };
    try {
        CCatalogTransaction transaction(*this);
        std::vector<PersonRecord> newPersons;
        std::vector<int> changedPersons;
        std::vector<NamedFace> namedFaces;
        for (const RecognitionRecord& recognition : recognitions) {
            const int faceId = TableInt(u"Select ID from TRAIN_INFO where V_ID=?", {recognition.vectorId});
            if (faceId <= 0)
                continue;
            CSQLite3Cursor face = QueryText(u"Select PER_ID,PIC_ID from PIC_PER_RELATION where ID=?", {faceId});
            if (face.AtEnd() || face.FieldInt(0) != 0)
                continue;
            const int pictureId = face.FieldInt(1);
            face.Finalize();

            int personId
                = TableInt(u"Select F_ID from FOLDER_INFO where F_NAME=? and F_KIND =3", {recognition.personName});
            if (personId <= 0) {
                Execute(u"Insert into FOLDER_INFO (F_KIND,F_NAME,F_GID) values (3,?,?)",
                    {recognition.personName, recognition.personWebId});
                personId = static_cast<int>(LastInsertRowId());
                newPersons.push_back({personId, recognition.personName, {}, 0});
            } else {
                Execute(u"update  FOLDER_INFO set F_GID = ? where F_ID = ? and F_KIND = 3",
                    {recognition.personWebId, personId});
            }
            Execute(u"Update PIC_PER_RELATION set PER_ID = ? where ID = ?", {personId, faceId});
            Execute(u"Update TRAIN_INFO set V_STATUS= ?  where ID = ?", {kFaceStatusRecognised, faceId});
            namedFaces.push_back({faceId, pictureId, personId});

            if (!AddPictureToPersonList(personId, pictureId))
                continue;
            if (std::find(changedPersons.begin(), changedPersons.end(), personId) == changedPersons.end())
                changedPersons.push_back(personId);
        }
        AfterCommit([this, newPersons, changedPersons, namedFaces] {
            {
                CCacheEditor editor;
                for (const PersonRecord& person : newPersons)
                    editor.AddPerson(person);
                for (const NamedFace& face : namedFaces) {
                    editor.AddPair(g_personIdToPictureIds, g_pictureIdToPersonIds, face.personId, face.pictureId);
                    editor.SetFacePerson(face.faceId, face.pictureId, face.personId);
                }
            }
            if (ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel())
                for (const PersonRecord& person : newPersons)
                    panel->NotifyPersonAdded(person);
            for (int personId : changedPersons)
                RecountPersonPictures(personId);
        });
        transaction.Commit();
        return 0;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}
