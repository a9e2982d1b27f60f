// The face list of the face views, and the face counts with which the windows decide which face commands to
// offer.

#include "CatalogCaches.h"
#include "CatalogReadTransaction.h"
#include "FaceList.h"
#include "FaceSearchState.h"
#include "IdListParam.h"
#include "PictureCatalog.h"

#include <mutex>

namespace {

const char16_t kUnnamedFaces[]
    = u"Select a.ID,a.PIC_ID,a.PER_ID,a.PIC_FACE_OFFSET,a.PIC_FACE_LENGTH \t\t\t\t\tfrom PIC_PER_RELATION "
      u"a,TRAIN_INFO b where a.ID = b.ID and a.PER_ID =0 and b.V_ACT !=4";
const char16_t kUnnamedFacesOfPictures[]
    = u"Select a.ID,a.PIC_ID,a.PER_ID,a.PIC_FACE_OFFSET,a.PIC_FACE_LENGTH \t\t\t\t\tfrom PIC_PER_RELATION "
      u"a,TRAIN_INFO b where a.ID = b.ID and a.pic_id in \t\t\t\t\t(select pic_id from picture_info where pic_id "
      u"in (select value from json_each(?))) \t\t\t\t\tand a.PER_ID =0 and b.V_ACT !=4";
const char16_t kNamedFaces[]
    = u"Select a.ID,a.PIC_ID,a.PER_ID,a.PIC_FACE_OFFSET,a.PIC_FACE_LENGTH \t\t\t\t\tfrom PIC_PER_RELATION "
      u"a,TRAIN_INFO b  where a.ID = b.ID and a.PER_ID !=0 and b.V_ACT !=4 order by a.PER_ID";
const char16_t kNamedFacesOfPictures[]
    = u"Select a.ID,a.PIC_ID,a.PER_ID,a.PIC_FACE_OFFSET,a.PIC_FACE_LENGTH \t\t\t\t\tfrom PIC_PER_RELATION "
      u"a,TRAIN_INFO b  where a.ID = b.ID and \t\t\t\t\ta.pic_id in (select pic_id from picture_info where "
      u"pic_id in (select value from json_each(?))) \t\t\t\t\tand a.PER_ID !=0 and b.V_ACT !=4 order by a.PER_ID";
const char16_t kRecognisedFaces[]
    = u"Select a.ID,a.PIC_ID,a.PER_ID,a.PIC_FACE_OFFSET,a.PIC_FACE_LENGTH \t\t\t\tfrom PIC_PER_RELATION a,TRAIN_INFO "
      u"b  where a.ID = b.ID and a.PER_ID !=0 and b.V_STATUS =5 order by a.PER_ID";

// The count of a "select count(...)" statement: 0 when it fails in SQLite, -1 when the connection is closed.
int RowCountOrFailure(CPictureCatalog& catalog, const char16_t* statement)
{
    try {
        return catalog.TableInt(statement);
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

void Append(const FaceListRecord& record)
{
    g_faceListCache.emplace(record.faceId, g_faceList.insert(g_faceList.end(), record));
}

} // namespace

// The list's lock is held from before the catalogue is read until the list is filled: a face that another
// thread deletes meanwhile either is not read or is taken out once the list is filled, never left in it.
void CPictureCatalog::LoadFaceList(int lastSearchOnly)
{
    std::unique_lock lock(g_faceListLock);
    g_faceListCache.clear();
    g_faceList.clear();
    try {
        const CCatalogReadTransaction snapshot(*this);
        if (g_faceNamingMode != kFaceNamingMode) {
            // Confirming lists every recognised face, whatever the request.
            AppendToFaceList(kRecognisedFaces, {}, false);
        } else if (lastSearchOnly != 0) {
            const SQLite3Params pictures{IdListParam(g_faceSearchPictureIds)};
            AppendToFaceList(kUnnamedFacesOfPictures, pictures, true);
            AppendToFaceList(kNamedFacesOfPictures, pictures, false);
        } else {
            AppendToFaceList(kUnnamedFaces, {}, true);
            AppendToFaceList(kNamedFaces, {}, false);
        }
    } catch (const CSQLite3Exception&) {
        // The view shows what was listed.
    }
}

// Interleaved, neighbouring faces of one picture (often the same person shot twice) do not stand side by side.
void CPictureCatalog::AppendToFaceList(const CString& statement, const SQLite3Params& params, bool interleaved)
{
    std::vector<FaceListRecord> records;
    for (CSQLite3Cursor rows = QueryText(statement, params); !rows.AtEnd(); rows.Step())
        records.push_back({rows.FieldInt(0), rows.FieldInt(1), rows.FieldInt(2), rows.FieldInt(3), rows.FieldInt(4)});
    const size_t step = interleaved ? 2 : 1;
    for (size_t first = 0; first < step; ++first)
        for (size_t i = first; i < records.size(); i += step)
            Append(records[i]);
}

void CPictureCatalog::ClearFaceList()
{
    EmptyFaceList();
}

void CPictureCatalog::GetPersonRecord(const CString& name, PersonRecord& person)
{
    if (name.IsEmpty())
        return;
    CCacheReadLock lock;
    const auto id = g_personIdByName.find(name);
    if (id == g_personIdByName.end())
        return;
    if (const auto cached = g_personInfoCache.find(id->second); cached != g_personInfoCache.end())
        person = *cached->second;
}

int CPictureCatalog::CountFaces()
{
    return RowCountOrFailure(*this, u"select count(ID) from PIC_PER_RELATION");
}

int CPictureCatalog::CountRecognizedFaces()
{
    return RowCountOrFailure(*this, u"select count(ID) from train_info where V_STATUS = 5  and V_ACT!=4 ");
}

int CPictureCatalog::CountFacesToTrain()
{
    return RowCountOrFailure(
        *this, u"select count(ID) from train_info where (V_STATUS = 1 or V_ACT = 1) and V_ACT!=4 ");
}

int CPictureCatalog::CountUnnamedFaces()
{
    return RowCountOrFailure(*this, u"select count(id) from pic_per_relation \t\t\t\t\t\twhere per_id =0");
}
