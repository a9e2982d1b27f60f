#pragma once
// The program's copy, move and delete of pictures run on a worker behind the progress popup: the popup shows the
// title and counts the files, and its cancel button stops the operation before its next file. The catalogue's
// transfers (CPictureFileTransfer, CFolderMove) step the popup and see the cancel through ICatalogProgressPopup,
// which is installed while the job runs.

#include "CString.h"
#include "PictureFileTransfer.h"

#include <functional>

class CPictureCatalog;

// Runs the job on a worker under g_progressPopup, with a catalogue connection of the worker's own; returns what
// the job returned. On the user-interface thread.
FileTransferResult RunFileTransferJob(
    const CString& title, int total, const std::function<FileTransferResult(CPictureCatalog&)>& job);

// The system's text for an error number ("No space left on device" …), with the file it concerns.
CString FileErrorText(int error, const CString& path);
