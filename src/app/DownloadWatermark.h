#pragma once
// The start-up step that gives downloaded pictures their mark.

// Loads the program's download watermark picture into g_downloadWatermarkImage; false when the program's
// resources hold none that decodes (downloads are then saved unmarked).
bool LoadDownloadWatermark();
