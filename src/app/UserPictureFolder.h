#pragma once
// The start-up step that works out the user's picture folder (g_userPictureFolder): "我的Mirelto图片" in the
// documents folder, marked missing when it does not exist yet (the web download creates it on first use).

void FindUserPictureFolder();
