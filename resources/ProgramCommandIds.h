#pragma once
// The program's command ids: the items of its menus (program/dialogs.rc) and context menus, its buttons and
// the commands the windows send the main window without a menu item. Each is named here once; menus, buttons,
// message maps and tests use the name, so that searching a name finds every sender and its handler.
//
// In a namespace of their own, so that in a batched build they meet no file-local constant of another topic.

#include "WinTypes.h"

namespace command_ids {

// --- The views and the picture shown.
inline constexpr UINT kShowSinglePictureCommand = 107; // view button "浏览模式"
inline constexpr UINT kEditPictureCommand = 108; // the editor view
inline constexpr UINT kShowThumbnailsCommand = 110; // view button "普通模式"
inline constexpr UINT kPreviousPictureCommand = 112;
inline constexpr UINT kNextPictureCommand = 113;
inline constexpr UINT kActualSizeButtonCommand = 220;
inline constexpr UINT kFitToViewButtonCommand = 221;
inline constexpr UINT kReturnFromEditorCommand = 1068; // button "编辑图片": back to the view kept before
inline constexpr UINT kZoomInCommand = 1332;
inline constexpr UINT kZoomOutCommand = 1333;
inline constexpr UINT kFullScreenCommand = 40079;
inline constexpr UINT kLargeViewCommand = 40093; // "大图浏览(&N)"
inline constexpr UINT kSmallViewCommand = 40094; // "小图浏览(&M)"
inline constexpr UINT kEnterEditorCommand = 40259;
inline constexpr UINT kCollapseSidePanesCommand = 42246;
inline constexpr UINT kActualSizeCommand = 42346;
inline constexpr UINT kFitToViewCommand = 42376;
inline constexpr UINT kRefreshViewCommand = 42413;

// --- The folder history and the sort order.
inline constexpr UINT kSortButtonCommand = 124;
inline constexpr UINT kHistoryBackCommand = 32826;
inline constexpr UINT kFolderUpCommand = 32827;
inline constexpr UINT kHistoryForwardCommand = 32828;
inline constexpr UINT kSortByNameCommand = 41888;
inline constexpr UINT kSortBySizeCommand = 41889;
inline constexpr UINT kSortByModifiedCommand = 41890;
inline constexpr UINT kSortByTagCommand = 41891;
inline constexpr UINT kSortByPlaceCommand = 41892;
inline constexpr UINT kSortByDescriptionCommand = 41893;
inline constexpr UINT kSortCustomCommand = 41895;
inline constexpr UINT kSortByPersonCommand = 41896;
inline constexpr UINT kSortByTypeCommand = 41897;

// --- Selection, clipboard and files.
inline constexpr UINT kRemoveFromAlbumCommand = 123;
inline constexpr UINT kLocateOnDiskButtonCommand = 300; // button "打开图片所在的文件夹"
inline constexpr UINT kPropertiesCommand = 32788;
inline constexpr UINT kCopyToFolderCommand = 32791;
inline constexpr UINT kMoveToFolderCommand = 32792;
inline constexpr UINT kCopyNodeToFolderCommand = 32798;
inline constexpr UINT kDeleteFolderCommand = 32803;
inline constexpr UINT kInvertSelectionCommand = 40007;
inline constexpr UINT kClearSelectionCommand = 40080;
inline constexpr UINT kLocateOnDiskCommand = 40089;
inline constexpr UINT kDeleteFromDiskCommand = 40090;
inline constexpr UINT kSelectAllCommand = 40120;
inline constexpr UINT kCutPicturesCommand = 40249;
inline constexpr UINT kCopyPicturesCommand = 40251;
inline constexpr UINT kPasteIntoNodeCommand = 40253;
inline constexpr UINT kCopyFolderCommand = 41871;
inline constexpr UINT kPasteIntoFolderCommand = 41872;
inline constexpr UINT kNewFolderCommand = 41883;
inline constexpr UINT kBatchRenameCommand = 41898;
inline constexpr UINT kRenameCommand = 41902;
inline constexpr UINT kAddFolderToFavouritesCommand = 42242;
inline constexpr UINT kRenameFolderCommand = 42244;
inline constexpr UINT kCutFolderCommand = 42249;
inline constexpr UINT kAddFolderNameToTagsCommand = 42267;
inline constexpr UINT kBrowseFolderCellCommand = 42340;
inline constexpr UINT kAddFolderCellToFavouritesCommand = 42342;
inline constexpr UINT kLocateFolderOnDiskCommand = 42409;
inline constexpr UINT kBatchConvertCommand = 42417;
// The framework's standard cut, copy and paste of the main menu (Ctrl+X, Ctrl+C, Ctrl+V).
inline constexpr UINT kCopyCommand = 57634;
inline constexpr UINT kCutCommand = 57635;
inline constexpr UINT kPasteCommand = 57637;

// --- Turns.
inline constexpr UINT kRotateRightCommand = 1027;
inline constexpr UINT kRotateLeftCommand = 40252;
inline constexpr UINT kFlipVerticalCommand = 41867;
inline constexpr UINT kFlipHorizontalCommand = 42418;

// --- Albums, favourites, persons and the scans.
// The information bar's album menu: where the selection mosaic's pictures go. The albums' own items follow the
// first album's id, one each.
inline constexpr UINT kFirstMosaicAlbumCommand = 1430;
inline constexpr UINT kMosaicToNewAlbumCommand = 32811;
inline constexpr UINT kMosaicMoveToFolderCommand = 41882;
inline constexpr UINT kMosaicToWebSpaceCommand = 41899;
inline constexpr UINT kMosaicCopyToFolderCommand = 42415;
inline constexpr UINT kAlbumPropertiesCommand = 1014;
inline constexpr UINT kScanFolderSettingsCommand = 32773;
inline constexpr UINT kNewAlbumCommand = 32775;
inline constexpr UINT kDeviceImportCommand = 32776;
inline constexpr UINT kNewTreeItemCommand = 32795;
inline constexpr UINT kDeleteTreeItemCommand = 32796;
inline constexpr UINT kDeleteNodeCommand = 40092;
inline constexpr UINT kRescanFavouriteCommand = 41836;
inline constexpr UINT kToggleWholeDiskScanCommand = 41857;
inline constexpr UINT kRescanStepCommand = 41864;
inline constexpr UINT kFavouritePropertiesCommand = 42410;
inline constexpr UINT kEditAlbumPropertiesCommand = 42411;

// --- Search.
inline constexpr UINT kSearchPicturesCommand = 1009; // "图片搜索(&F)...", also the toolbar's search button
inline constexpr UINT kSearchPicturesWithoutMenuCommand = 42241;
// Removed from the main menu when the window is made; each still shows the (empty) search results.
inline constexpr UINT kSearchResultsListCommand = 42234;
inline constexpr UINT kSearchResultsListSecondCommand = 42235;
inline constexpr UINT kSearchResultsListThirdCommand = 42236;

// --- Faces and the star search.
inline constexpr UINT kToggleHandDrawnFacesCommand = 32784;
inline constexpr UINT kFaceFolderSettingsCommand = 32809;
inline constexpr UINT kFindFacesCommand = 40097; // "1.查找人脸(&F)": in a folder
inline constexpr UINT kStarSearchCommand = 40099;
inline constexpr UINT kGetRecognitionResultsCommand = 41830;
inline constexpr UINT kNameFacesCommand = 41847;
inline constexpr UINT kFindFacesInSelectionCommand = 41869;
inline constexpr UINT kShowPersonsCommand = 41875; // hands the toolbar's persons button a click
inline constexpr UINT kPersonsButton = 1013; // the toolbar's persons button, the one kShowPersonsCommand clicks
inline constexpr UINT kStarSearchContextCommand = 41903;
inline constexpr UINT kFindFacesInFolderCommand = 42344;

// --- The picture editor.
inline constexpr UINT kCropToolCommand = 32779;
inline constexpr UINT kUndoAllEffectsCommand = 32780;
inline constexpr UINT kAngleToolCommand = 32781;
inline constexpr UINT kColourBalanceToolCommand = 32782;
inline constexpr UINT kBrightnessContrastToolCommand = 32783;
inline constexpr UINT kEditForegroundCommand = 32785; // the canvas menu (534): the cut-out's
inline constexpr UINT kFileMenuSaveAsCommand = 32790; // "另存为(&E)...", Ctrl+Shift+S
// The canvas menu (534): the selection rectangle's, the cut-out's, the composition picture's.
inline constexpr UINT kExtractForegroundCommand = 32823;
inline constexpr UINT kCancelRectangleCommand = 32824;
inline constexpr UINT kDeleteForegroundCommand = 32825;
inline constexpr UINT kWebcamCaptureCommand = 40051;
inline constexpr UINT kSaveEditedPictureAsCommand = 40065;
inline constexpr UINT kBackgroundToolCommand = 40085;
inline constexpr UINT kArtFrameToolCommand = 40088;
inline constexpr UINT kSaveEditedPictureCommand = 41001;
inline constexpr UINT kResizeToolCommand = 41852;
inline constexpr UINT kRedEyeToolCommand = 41853;
// The context menu's cancel and apply, then the main menu's.
inline constexpr UINT kCancelToolCommand = 41862;
inline constexpr UINT kApplyToolCommand = 41863;
inline constexpr UINT kCancelToolMenuCommand = 41865;
inline constexpr UINT kApplyToolMenuCommand = 41866;
inline constexpr UINT kDeleteCanvasPictureCommand = 42248;
inline constexpr UINT kStickerToolCommand = 42268;
inline constexpr UINT kBatchAddTextCommand = 42419;
inline constexpr UINT kBatchWatermarkCommand = 42420;
inline constexpr UINT kWatermarkToolCommand = 42421;
inline constexpr UINT kAddTextToolCommand = 42422;

// --- Sharing with the desktop.
inline constexpr UINT kMakeScreenSaverCommand = 32787;
inline constexpr UINT kSendByEmailCommand = 32806;
inline constexpr UINT kWallpaperDefaultCommand = 41870;
inline constexpr UINT kWallpaperCentreCommand = 41879;
inline constexpr UINT kWallpaperTileCommand = 41880;
inline constexpr UINT kWallpaperStretchCommand = 41881;

// --- The web service, uploads and help.
inline constexpr UINT kApplicationTipsCommand = 117; // the application's own; no menu item carries it
inline constexpr UINT kShowTipsCommand = 118;
inline constexpr UINT kVisitWebSiteCommand = 1019;
inline constexpr UINT kUploadSelectionNoAlbumCommand = 32794;
inline constexpr UINT kUploadNodeNoAlbumCommand = 32800;
inline constexpr UINT kLogoutCommand = 40260;
inline constexpr UINT kLostPasswordCommand = 41837;
inline constexpr UINT kRegisterCommand = 41850;
inline constexpr UINT kTipsCommand = 41874; // "常见技巧(&T)..."
inline constexpr UINT kWebHelpCommand = 41885;
inline constexpr UINT kRecognitionHelpCommand = 41886;
inline constexpr UINT kUploadNodeCommand = 41900;
inline constexpr UINT kUploadSelectionCommand = 41901;
inline constexpr UINT kUploadSettingsCommand = 41906;
inline constexpr UINT kOnlineHelpCommand = 42239;
inline constexpr UINT kShowTransferWindowCommand = 42402;

// --- The web panel's menus: the web space, its albums, the friends' pictures, the transfer window.
inline constexpr UINT kCopyWebLinkCommand = 1751;
inline constexpr UINT kDownloadWebPicturesCommand = 32813;
inline constexpr UINT kNewWebAlbumCommand = 32816;
inline constexpr UINT kEditWebAlbumCommand = 32817;
inline constexpr UINT kDeleteWebAlbumCommand = 32818;
inline constexpr UINT kDownloadWebAlbumCommand = 32819;
inline constexpr UINT kSendMessageCommand = 32820;
inline constexpr UINT kDeleteWebPicturesCommand = 32821; // also run by Delete in the web thumbnail grids
inline constexpr UINT kAddToWebAlbumCommand = 41904;
inline constexpr UINT kRemoveFromWebAlbumCommand = 41905;
inline constexpr UINT kMoveToWebAlbumCommand = 42231;
inline constexpr UINT kOpenWebPageCommand = 42325;
inline constexpr UINT kRetryTransferCommand = 42416;

// Commands that reach the main window and do nothing on purpose.
inline constexpr UINT kIgnoredCommands[] = {1085, 32786, 32793, 40107, 41884, 41887};

} // namespace command_ids
