// The face search of one picture and the storage of its faces, the face the user marks by hand, and the faces of
// one picture read back.

#include "CacheEditor.h"
#include "CatalogStopFlags.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "FaceSearchState.h"
#include "IdListParam.h"
#include "PictureCatalog.h"
#include "PictureFile.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// The span points into the slot and copies nothing, so it holds only while the slot keeps its
// contents. The length is clamped to 0 through the size of the slot's data: a length of -1 gives
// an empty span, and one beyond the array stops at its end.
template <typename Slot>
std::span<const BYTE> SlotBytes(const Slot& slot)
{
    return {slot.data, static_cast<size_t>(std::clamp(slot.length, 0, static_cast<int>(sizeof slot.data)))};
}

// A slot whose length was zero or negative arrives here as an empty span, so such a face counts as
// incomplete.
bool IsComplete(const FaceToStore& face)
{
    return !face.crop.empty() && !face.feature.empty();
}

// Faces are cached only with their picture: a picture loaded later brings its faces along, and nothing of a
// picture that is removed can stay behind.
void CacheFacesOfCachedPicture(int pictureId, const std::vector<FaceRecord>& faces, bool markSearched)
{
    // The editor is made before the lookup, so that the test and the additions fall within the
    // lifetime of one editor.
    CCacheEditor editor;
    if (!g_pictureInfoCache.contains(pictureId))
        return;
    for (const FaceRecord& face : faces)
        editor.AddFace(face);
    if (markSearched)
        editor.MarkFacesSearched(pictureId);
}

FaceRecord FaceRecordOf(int faceId, int pictureId, const RECT& box)
{
    return {faceId, pictureId, 0, box.left, box.top, box.right, box.bottom};
}

// The eight numbers per face of CPictureCatalog::LoadFacesOfPicture.
constexpr size_t kRangeFields = 8;

} // namespace

BOOL CPictureCatalog::PrepareFaceDetection(BOOL enable)
{
    return m_pictureFile->EnableFaceBuffers(enable);
}

// Without the face model the reader searches nothing and keeps the result of the picture before: that result
// must not be stored again, nor the picture taken as searched.
bool CPictureCatalog::DetectFaces(int pictureId, const CString& path)
{
    // Cleared before the search, so that a failed one leaves no earlier picture for
    // StorePictureFaces to store.
    m_detectedPictureId.reset();
    if (!m_pictureFile->SearchFaces(pictureId, path, g_scanBackground.load())
        || m_pictureFile->GetPictureId() != pictureId)
        return false;
    m_detectedPictureId = pictureId;
    return true;
}

// Stores the result of the last successful DetectFaces, and only once: the exchange empties
// m_detectedPictureId, so a second call returns -1 until another detection succeeds, even when the
// first attempt to store failed.
int CPictureCatalog::StorePictureFaces()
{
    if (!std::exchange(m_detectedPictureId, std::nullopt))
        return -1;
    const CPictureFile& file = *m_pictureFile;
    std::vector<FaceToStore> faces;
    // A negative count would turn into a huge size_t in the cast. The loop below simply does not
    // run for it.
    faces.reserve(static_cast<size_t>(std::max(file.GetFaceCount(), 0)));
    // The crop and feature spans refer to the reader's own slots, so the reader must not search
    // another picture before StoreFaces returns.
    for (int i = 0; i < file.GetFaceCount(); ++i)
        faces.push_back(
            {file.GetFaceBoxes()[i], SlotBytes(file.GetCropSlots()[i]), SlotBytes(file.GetFeatureSlots()[i])});
    return StoreFaces(file.GetPictureId(), faces);
}

// The picture is marked searched in the commit that stores its faces: a picture whose faces could not all be
// stored keeps nothing of them and is searched again by a later request.
int CPictureCatalog::StoreFaces(int pictureId, std::span<const FaceToStore> faces)
{
    // Ids, records and crops below are matched by their index in this filtered list, not in the
    // caller's. Of three faces whose second has no feature, two are stored, the result is still 1
    // and the picture counts as searched. With no complete face at all the picture is marked as
    // well.
    std::vector<FaceToStore> complete;
    std::copy_if(faces.begin(), faces.end(), std::back_inserter(complete), IsComplete);
    try {
        CCatalogTransaction transaction(*this);
        const std::optional<std::vector<int>> faceIds = InsertFaces(pictureId, complete);
        if (!faceIds)
            return -1;
        std::vector<FaceRecord> stored;
        // The callback gets its own copies of the crops, because the spans in complete refer to
        // memory of the caller.
        std::vector<std::vector<BYTE>> crops;
        for (size_t i = 0; i < complete.size(); ++i) {
            stored.push_back(FaceRecordOf((*faceIds)[i], pictureId, complete[i].box));
            crops.emplace_back(complete[i].crop.begin(), complete[i].crop.end());
        }
        // QueueUnsearchedPictures selects pictures with PIC_SEAR_FAC = 0, so this keeps the
        // picture out of later queues.
        Execute(u"Update PICTURE_INFO set PIC_SEAR_FAC = 1 where PIC_ID = ?", {pictureId});
        // Registered before Commit, so that the cache and the windows hear of the faces only once
        // their rows are committed. The callback uses this, so the catalogue must still exist when
        // it runs.
        AfterCommit([this, pictureId, stored = std::move(stored), crops = std::move(crops)] {
            CacheFacesOfCachedPicture(pictureId, stored, true);
            ICatalogFaceSearchProgress* progress = GetCatalogFaceSearchProgress();
            // The count goes on from the faces stored before and rises even when no progress
            // display exists. With 5 counted so far and two crops here, the display is given 6 and
            // then 7.
            for (const std::vector<BYTE>& crop : crops) {
                ++m_storedFaceCount;
                if (progress) {
                    progress->ShowFaceImage(crop.data(), static_cast<int>(crop.size()));
                    progress->SetFaceCount(m_storedFaceCount);
                }
            }
            // A picture that gained no face changes no box on the screen and needs no repaint.
            if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow(); mainWindow && !crops.empty())
                if (mainWindow->IsShowingFaceBoxes())
                    mainWindow->Invalidate();
        });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// Returns the new face's id, or -1 when the face is incomplete or could not be stored. The picture
// is not marked searched, neither in the table nor in the cache, so the face search still takes it
// later.
int CPictureCatalog::AddFace(int pictureId, const FaceToStore& face)
{
    if (!IsComplete(face))
        return -1;
    try {
        CCatalogTransaction transaction(*this);
        const std::optional<std::vector<int>> faceIds = InsertFaces(pictureId, {&face, 1});
        if (!faceIds)
            return -1;
        const int faceId = faceIds->front();
        // The record is captured by value and holds the box itself, so the callback does not
        // depend on the caller's face.
        AfterCommit([record = FaceRecordOf(faceId, pictureId, face.box)] {
            CacheFacesOfCachedPicture(record.pictureId, {record}, false);
        });
        transaction.Commit();
        return faceId;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// The TRAIN_INFO row comes first: its id is the face's id in both tables.
std::optional<std::vector<int>> CPictureCatalog::InsertFaces(int pictureId, std::span<const FaceToStore> faces)
{
    // Both lists keep the order of faces, so index i names the same face in them and in the
    // offsets that come back.
    std::vector<std::span<const BYTE>> crops;
    std::vector<std::span<const BYTE>> features;
    for (const FaceToStore& face : faces) {
        crops.push_back(face.crop);
        features.push_back(face.feature);
    }
    // All crops and features are placed before the first row is inserted: the rows need their
    // offsets, and a failure here returns before any row is written.
    const std::optional<std::vector<int>> cropOffsets = PlaceFaceBlobs(BlobKind::Face, crops);
    if (!cropOffsets)
        return std::nullopt;
    const std::optional<std::vector<int>> featureOffsets = PlaceFaceBlobs(BlobKind::Feature, features);
    if (!featureOffsets)
        return std::nullopt;
    std::vector<int> faceIds;
    for (size_t i = 0; i < faces.size(); ++i) {
        const FaceToStore& face = faces[i];
        Execute(u"insert into TRAIN_INFO(V_ID) values('NULL')");
        // Read before the next insert on this connection can replace it.
        const int faceId = static_cast<int>(LastInsertRowId());
        Execute(u"insert into PIC_PER_RELATION (ID,PIC_ID,PIC_PER_POSX1,PIC_PER_POSY1,PIC_PER_POSX2,PIC_PER_POSY2,"
                u"\t\t\t\t\t\t\t PIC_FACE_OFFSET,PIC_FACE_LENGTH,PIC_CHARA_OFFSET,PIC_CHARA_LENGTH) \t\t\t\t\t\t "
                u"values(?,?,?,?,?,?,?,?,?,?)",
            {faceId, pictureId, face.box.left, face.box.top, face.box.right, face.box.bottom, (*cropOffsets)[i],
                static_cast<int>(face.crop.size()), (*featureOffsets)[i], static_cast<int>(face.feature.size())});
        faceIds.push_back(faceId);
    }
    return faceIds;
}

// Inside the caller's transaction, which holds the database's write lock, before the writer's file lock.
std::optional<std::vector<int>> CPictureCatalog::PlaceFaceBlobs(
    BlobKind kind, std::span<const std::span<const BYTE>> blobs)
{
    // The access lasts until PlaceBlobs has returned. InsertFaces calls this once for the crops
    // and once for the features, so the first access has ended before the second begins.
    CBlobFileObject::CAccess access(BlobWriter(kind));
    return PlaceBlobs(access.File(), kind, blobs);
}

// Gives four numbers per face, left, top, right and bottom, in the order of the face ids: the
// second face stands at indices 4 to 7. A picture without faces leaves the list empty.
void CPictureCatalog::GetFaceRects(int pictureId, std::vector<int>& rects)
{
    rects.clear();
    try {
        for (CSQLite3Cursor rows = QueryText(u"select PIC_PER_POSX1,PIC_PER_POSY1,PIC_PER_POSX2,PIC_PER_POSY2 from "
                                             u"PIC_PER_RELATION  \t\t\twhere PIC_ID  = ? order by ID",
                 {pictureId});
             !rows.AtEnd(); rows.Step())
            for (int i = 0; i < 4; ++i)
                rects.push_back(rows.FieldInt(i));
    } catch (const CSQLite3Exception&) {
        // The list keeps what was read.
    }
}

// A picture counts once however many faces it has: one with three faces and one with a single face
// give 2. Failure gives -1, which keeps it apart from a true 0.
int CPictureCatalog::CountPicturesWithFaces()
{
    try {
        return TableInt(u"select count(PIC_ID) from PICTURE_INFO where \t\t\t\tPIC_ID in (select PIC_ID from "
                        u"PIC_PER_RELATION)");
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// Any mode but 1 returns with the target untouched. Otherwise the ids are listed first, then the
// tags, dates and folders of those pictures are loaded, and last the pictures themselves. A stop
// request is checked at each row and after each load, and leaves in place what was loaded by then.
void CPictureCatalog::LoadFacePictureIds(CGuardedList<int>& target, int mode)
{
    constexpr int kPicturesWithFaces = 1;
    if (mode != kPicturesWithFaces)
        return;
    target.RemoveAll();
    try {
        std::vector<int> pictureIds;
        for (CSQLite3Cursor rows = QueryText(u"select PIC_ID from PICTURE_INFO where PIC_ID in (select PIC_ID from "
                                             u"PIC_PER_RELATION)");
             !rows.AtEnd(); rows.Step()) {
            if (g_faceViewLoadStop)
                return;
            target.Append(rows.FieldInt(0));
            pictureIds.push_back(rows.FieldInt(0));
        }
        // The ids travel as one parameter that json_each unpacks, so the statements stay the same
        // for any number of pictures and the three loads can share it.
        const SQLite3Params ids{IdListParam(pictureIds)};
        LoadTagWords(u"Select F_ID,F_NAME  from FOLDER_INFO where F_ID in \t\t\t(select PIC_TAG_ID from picture_info "
                     u"where PIC_ID in (select value from json_each(?)))",
            ids, 0);
        if (g_faceViewLoadStop)
            return;
        LoadDateNames(u"Select F_ID,F_NAME from FOLDER_INFO where F_ID in \t\t\t(select PIC_DATE_ID from picture_info "
                      u"where PIC_ID in (select value from json_each(?)))",
            ids, 0);
        if (g_faceViewLoadStop)
            return;
        LoadFolderRecords(u"Select F_ID,F_NAME,F_CREATE_TIME,F_DES,F_PLACE \t\t\t\t\t\t from FOLDER_INFO where F_ID "
                          u"in \t\t\t\t\t\t(select pic_dir_id from picture_info where PIC_ID in (select value from "
                          u"json_each(?)))",
            ids, 0);
        if (g_faceViewLoadStop)
            return;
        LoadPicturesWithFaces(pictureIds);
        if (g_faceViewLoadStop)
            return;
        // Reached only when every load has run without a stop, so the message means that the whole
        // set is ready.
        PostToCatalogMainWindow(WM_FACE_PICTURES_LOADED);
    } catch (const CSQLite3Exception&) {
        // The target keeps the ids listed so far; the main window hears nothing.
    }
}

// Fills m_pictureFaceRanges for CopyFacesToBuffer, which takes the returned count. Each call
// replaces the ranges of the picture before. An id without a row in PICTURE_INFO gives 0 faces,
// not a failure.
int CPictureCatalog::LoadFacesOfPicture(int pictureId)
{
    m_pictureFaceRanges.clear();
    try {
        int count = 0;
        for (CSQLite3Cursor rows
             = QueryText(u"select PIC_PER_POSX1,PIC_PER_POSY1,PIC_PER_POSX2,PIC_PER_POSY2,\t\t\t\t\tPIC_FACE_OFFSET,"
                         u"PIC_FACE_LENGTH,PIC_CHARA_OFFSET,PIC_CHARA_LENGTH \t\t\t\t\tfrom PIC_PER_RELATION where "
                         u"PIC_ID =  (SELECT PIC_ID FROM PICTURE_INFO WHERE PIC_ID = ?) order by ID",
                 {pictureId});
             !rows.AtEnd(); rows.Step(), ++count)
            for (int i = 0; i < static_cast<int>(kRangeFields); ++i)
                m_pictureFaceRanges.push_back(rows.FieldInt(i));
        return count;
    } catch (const CSQLite3Exception&) {
        // A failure part way may leave half a face in the list, which must not be taken for a
        // result.
        m_pictureFaceRanges.clear();
        return -1;
    }
}

// A range longer than the slot the face search hands a face in names no crop or record the program wrote: the
// face keeps its box only.
int CPictureCatalog::CopyFacesToBuffer(int count, PictureFaces& result)
{
    // The result has exactly count entries, none for a negative count, whatever was loaded. With a
    // count of 3 and 16 numbers loaded, two faces are filled and the third stays empty.
    result.faces.assign(static_cast<size_t>(std::max(count, 0)), StoredFace{});
    const size_t read = std::min(result.faces.size(), m_pictureFaceRanges.size() / kRangeFields);
    for (size_t j = 0; j < read; ++j) {
        const int* field = &m_pictureFaceRanges[j * kRangeFields];
        StoredFace& face = result.faces[j];
        face.box = RECT{field[0], field[1], field[2], field[3]};
        // The crop and the feature are judged apart, by the lengths in fields 5 and 7, so a face
        // can keep one without the other.
        if (field[5] <= kFaceCropBytes)
            face.crop = ReadFaceBlob(field[4], field[5]);
        if (field[7] <= kFaceFeatureBytes)
            face.feature = ReadFeatureBlob(field[6], field[7]);
    }
    return 0;
}
