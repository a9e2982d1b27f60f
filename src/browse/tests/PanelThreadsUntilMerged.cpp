// The panel's loader threads do nothing in these tests: the painting and the selection are tested here, the
// threads beside their own code.

#include "ThumbnailPanel.h"

void CThumbnailPanel::StartThumbnailLoader() {}
void CThumbnailPanel::StopThumbnailLoader() {}
void CThumbnailPanel::StartLargeThumbnailLoader() {}
void CThumbnailPanel::StopLargeThumbnailLoader() {}
void CThumbnailPanel::StopCacheTrimmer() {}
