#pragma once
// The face folder settings as every face search applies them: the folders the user set to search for faces, or
// not, in the order the choices were made. A picture is searched unless the last choice over a folder that holds
// it, at any depth, says not to; with no choice made every picture is. The face folder settings publish their
// choices when confirmed; the queueing of the face search reads them, on whatever thread it runs.

#include "CString.h"

#include <shared_mutex>
#include <vector>

struct FaceSearchFolderChoice {
    CString folder;
    bool search = true;
};

class CFaceSearchFolders {
public:
    // Replaces the choices; a later choice over a folder outweighs an earlier one.
    void SetChoices(std::vector<FaceSearchFolderChoice> choices);
    // Whether the picture at the full path is to be searched for faces.
    bool AllowsPicture(const CString& picturePath) const;

private:
    mutable std::shared_mutex m_mutex;
    std::vector<FaceSearchFolderChoice> m_choices;
};

extern CFaceSearchFolders g_faceSearchFolders;
