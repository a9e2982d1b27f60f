#include "StatusSettings.h"

int g_showMode = 0;
int g_thumbSliderPos = 20;
CString g_lastFolder;
int g_lastAlbumId = 0;
CString g_lastDate;
int g_lastPersonId = 0;
int g_sortMode = 0;
std::vector<CString> g_pictureExtensions;
int g_minPictureWidth = 0;
int g_minPictureHeight = 0;
std::vector<CString> g_recentTags;
