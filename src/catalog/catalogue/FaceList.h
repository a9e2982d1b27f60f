#pragma once
// The one face list of the process: the faces that the open face view (the naming view, the import-face grid)
// shows, in display order, and the map that finds a face's record in it. CPictureCatalog::LoadFaceList fills
// it and ClearFaceList empties it; while a view shows it, the naming, training and removal operations keep it
// in step. A view reads it on the user-interface thread while a worker may remove a face from it (the faces of
// a picture whose file changed), so g_faceListLock guards both: readers hold a CFaceListReadLock, the
// catalogue changes it through the functions below, after the commit that makes the change true.

#include <list>
#include <map>
#include <shared_mutex>
#include <vector>

struct FaceListRecord {
    int faceId = 0;
    int pictureId = 0;
    // 0 for a face not named yet.
    int personId = 0;
    // The face crop's range in the face blob file.
    int cropOffset = 0;
    int cropLength = 0;
};

using FaceListRecords = std::list<FaceListRecord>;

extern std::shared_mutex g_faceListLock;
extern FaceListRecords g_faceList;
// Every record of g_faceList has exactly one entry here, and the reverse.
extern std::map<int, FaceListRecords::iterator> g_faceListCache;

// What the face naming dialog does: name faces (its first mode) or confirm what the web service recognised.
constexpr int kFaceNamingMode = 1;
constexpr int kFaceConfirmingMode = 2;
extern int g_faceNamingMode;
// 1 while the naming view is to list only the faces of the last face search's pictures (the face search's
// progress window opens it so); 0 otherwise.
extern int g_faceListLastSearchOnly;

class CFaceListReadLock {
public:
    CFaceListReadLock() : m_lock(g_faceListLock) {}

private:
    std::shared_lock<std::shared_mutex> m_lock;
};

// Each takes the lock for itself: never call them while holding it.
void EmptyFaceList();
void RemoveFromFaceList(const std::vector<int>& faceIds);
// The face shows that person now (0: unnamed).
void SetFaceListPerson(int faceId, int personId);
// The faces that showed the person become unnamed.
void UnnamePersonInFaceList(int personId);
