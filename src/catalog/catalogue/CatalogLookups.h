#pragma once
// Ids turned into texts from the caches alone, for any thread.

#include "CString.h"

#include <vector>

class RelationMap;

// The date node's text; empty when it is not cached.
CString GetDateName(int dateId);
// The tag node's words joined by single blanks; empty when they are not cached.
CString GetPictureTagsText(int tagId);
// The folder path without trailing separators, one separator, then the file name; empty unless both the
// picture and its folder are cached.
CString GetPicturePath(int pictureId);
// The folder's path with exactly one trailing separator; empty when it is not cached.
CString GetFolderPath(int folderId);
// The tag node whose words, joined by single blanks, are the text; 0 when no cached tag has that text.
int FindTagNodeByText(const CString& text);
// The file of every picture that the relation ties to the node, in the relation's order; pictures the caches do
// not hold are left out.
std::vector<CString> GetNodePicturePaths(const RelationMap& nodeToPictures, int nodeId);
