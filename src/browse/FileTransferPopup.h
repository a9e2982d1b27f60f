#pragma once
// The program's copy, move and delete of pictures run on a worker behind the progress popup: the popup shows the
// title and counts the files, and its cancel button stops the operation before its next file. The catalogue's
// transfers (CPictureFileTransfer, CFolderMove) step the popup and see the cancel through ICatalogProgressPopup,
// which is installed while the job runs.

#include "CString.h"
#include "FileErrorCause.h"
#include "PictureFileTransfer.h"

#include <functional>
#include <vector>

class CPictureCatalog;

// Runs the job on a worker under g_progressPopup, with a catalogue connection of the worker's own; returns what
// the job returned. On the user-interface thread.
FileTransferResult RunFileTransferJob(
    const CString& title, int total, const std::function<FileTransferResult(CPictureCatalog&)>& job);

// Sends the items to the trash, their rows with them (CPictureFileTransfer::DeleteItems), behind the popup.
FileTransferResult DeleteItemsBehindPopup(const std::vector<MissingItem>& items);

// One message for a whole run: each file's error text, one after another; nothing when there are none.
void ShowFileErrors(const std::vector<CString>& errors);

// ShowFileErrors for the failures of a run, each with its error number in `error` and its file in the member
// that `file` names; a heading, when given, comes first.
template <class Failure>
void ShowFileFailures(const std::vector<Failure>& failures, CString Failure::*file, const CString& heading = {})
{
    std::vector<CString> errors;
    if (!heading.IsEmpty() && !failures.empty())
        errors.push_back(heading);
    for (const Failure& failure : failures)
        errors.push_back(FileErrorText(failure.error, failure.*file));
    ShowFileErrors(errors);
}

// The first failure of a copy into the folder, naming the folder, the file and the cause; nothing without one.
void ShowCopyFailure(const FileTransferResult& result, const CString& folder);
