#pragma once
// The art frames and backgrounds that ship beside the program, drawn at build time: the frame chooser of the art
// frame and photo sticker tools and the background tool's chooser offer them on a fresh install.

#include <QImage>
#include <QString>

#include <vector>

namespace mlt::skin {

struct ShippedPicture {
    QString name; // the file's name without its extension; the choosers list the pictures in name order
    QImage picture;
};

// Frames: mouldings of 1600 × 1200, to frame large photographs finely, and photo stickers of 800 × 600. The editor
// keys a frame's pure white out as the window onto the picture, and a frame is a
// JPEG file, whose coding leaves the window's edge near white, which the editor turns back to white (its
// FrameWindow.h): so pure white is the window and nothing else, every other colour of a frame keeps a channel well
// below white (225 or less where it lies near the window), and a light liner runs round every window, so that the
// coding's ripples along the window's edge stay close to the liner's colour.
std::vector<ShippedPicture> ArtFrames();

// Scenes for the background tool's cut-outs to stand on.
std::vector<ShippedPicture> Backgrounds();

} // namespace mlt::skin
