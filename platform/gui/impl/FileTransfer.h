#pragma once
// Files between the program and the desktop: the toolkit's transfer data (a drag, the clipboard) with the
// file managers' formats (text/uri-list, x-special/gnome-copied-files, application/x-kde-cutselection), and
// the drop-files blocks the program reads them from.

#include "FileList.h"
#include "WinUser.h"

#include <memory>

class QMimeData;

namespace mlt::gui::impl {

// The files the data carries, and whether they were cut; no paths when it carries none.
FileList FilesOf(const QMimeData& data);
// Data offering the files as every file manager reads them (and their paths as text).
std::unique_ptr<QMimeData> FileTransferData(const FileList& files);
// A block of the bytes; null when it cannot be had.
HGLOBAL BlockOf(const std::vector<std::byte>& bytes);
std::vector<std::byte> BytesOf(HGLOBAL block);
// WM_DROPFILES to the window with the files dropped at the client point.
void PostDroppedFiles(HWND window, const std::vector<CString>& paths, POINT client);

} // namespace mlt::gui::impl
