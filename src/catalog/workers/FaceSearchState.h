#pragma once
// The process-wide state of the face search outside its thread: the flags through which the user-interface
// thread stops the queueing and the face-picture collection, whether a search runs, and which pictures the last
// request asked for.

#include <atomic>
#include <vector>

// Stop requests of the two queueing loops; set by the face dialogs' stop command and at exit, cleared by a new
// request.
extern std::atomic<int> g_faceQueueStopPictures;
extern std::atomic<int> g_faceQueueStopFolders;
// Stop request of the collection of the pictures with faces for the face view.
extern std::atomic<int> g_faceViewLoadStop;
// Set by the face search's start, cleared when its thread ends or is stopped; read by the main window and the
// face dialogs.
extern std::atomic<int> g_faceSearchRunning;
// The pictures of the last face-search request, in request order (the faces a face view restricted to the last
// search shows). Written and read on the user-interface thread only.
extern std::vector<int> g_faceSearchPictureIds;
