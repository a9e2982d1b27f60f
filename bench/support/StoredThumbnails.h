#pragma once
// Thumbnails stored in the main catalogue's blob file for every picture it holds, as the thumbnail worker leaves
// them: copies of a few thumbnails of a photograph's detail, each picture with a photograph's size.

// Stores a thumbnail for every picture of the main catalogue, in one transaction.
void StoreThumbnails();
