/*
 * Defines the face search's shared flags, which start lowered, and picture list.
 */
#include "FaceSearchState.h"

std::atomic<int> g_faceQueueStopPictures{0};
std::atomic<int> g_faceQueueStopFolders{0};
std::atomic<int> g_faceViewLoadStop{0};
std::atomic<int> g_faceSearchRunning{0};
std::vector<int> g_faceSearchPictureIds;
