#pragma once
// The picture editor's tools (the WPARAM of WM_EDIT_TOOL) and the messages between the tool panel, its side
// views and the main window that runs the editor. All are sent with SendMessage to the main window.

#include "ProgramCommandIds.h"
#include "TurnMessages.h"
#include "WinUser.h"

enum EditTool : int {
    kEditToolNone = 0,
    kEditToolBrightnessContrast = 1,
    kEditToolColorBalance = 2,
    kEditToolCrop = 3,
    kEditToolResize = 4,
    kEditToolAngle = 5,
    kEditToolRedEye = 7,
    kEditToolArtFrame = 9,
    kEditToolBackground = 10,
    kEditToolComposition = 11,
    kEditToolWatermark = 12,
    kEditToolRotate = 13,
    kEditToolAddText = 14,
    kEditToolBatchAddText = 15,
    kEditToolBatchWatermark = 16,
    kEditToolUndo = 17,
    kEditToolRedo = 18,
};

enum EditorMessage : UINT {
    // wParam the tool.
    WM_EDIT_TOOL = WM_USER + 900,
    // wParam 1 Apply, anything else Cancel.
    WM_FINISH_EDIT_TOOL = WM_USER + 901,
    // wParam the address of the panel's float angle in degrees; lParam 1 while the crop-edges box is unticked.
    WM_EDIT_ANGLE_CHANGED = WM_USER + 902,
    WM_EDIT_FRAME_CHOSEN = WM_USER + 903,
    // Nobody sends it; it stays part of the set.
    WM_EDIT_BEGIN_PREVIEW_COPY = WM_USER + 904,
    // wParam the address of a CString with a picture path, valid during the call.
    WM_EDIT_BACKGROUND_CHOSEN = WM_USER + 905,
    // wParam the address of the panel's three int values.
    WM_EDIT_BRIGHTNESS_PREVIEW = WM_USER + 906,
    WM_EDIT_COLOR_PREVIEW = WM_USER + 907,
    // wParam the address of a CString with a picture path, lParam the import kind (2 a picture, 1 a face).
    WM_EDIT_IMPORT_PICTURE = WM_USER + 910,
};
// The import kinds: a picture path; a face by its id, as the face windows' imports carry it.
constexpr LPARAM kImportPictureByPath = 2;
constexpr LPARAM kImportFaceKind = 1;

// The filter of the editor's picture file dialogs: the picture types, then every file (the sixth entry).
constexpr const char16_t* kPictureFileFilter
    = u"BMP - Windows 位图|*.bmp|GIF - 计算机服务 GIF|*.gif|JPG - JPEG|*.jpg;*.jpeg|"
      u"PNG - 便携网络图形|*.png|TIF - Tag图形文件格式|*.tif;*.tiff|所有文件(*.*)|*.*||";

// The canvas menu and its pop-ups.
constexpr unsigned kCanvasMenu = 534;
constexpr int kRectangleMenuPopup = 0;
constexpr int kForegroundMenuPopup = 1;
constexpr int kCanvasPictureMenuPopup = 2;

// Kinds of the editor's message boxes (ShowMessageBox) and the answer it checks.
enum EditorMessageBox : UINT {
    kEditorBoxOk = 0,
    kEditorBoxYesNo = 4, // OK and Cancel shown as Yes and No
};
constexpr int kEditorAnswerNo = 7;
