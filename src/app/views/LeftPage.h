#pragma once
// The pages of the main window's left tab control, which the frame and its command families branch on.

// The five left pages, in the order of their tabs.
enum LeftPage : int { kDiskPage = 0, kAlbumPage = 1, kPersonPage = 2, kDatePage = 3, kTagPage = 4 };
