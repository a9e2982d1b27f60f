/*
 * Finds a module's GIF bytes and turns them into bitmaps through Qt's image reader, one frame
 * after another.
 */
#include "Animation.h"

#include "ResourceModule.h"
#include "impl/GdiData.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>

// The span views the resource's own bytes without copying them; a null module gives an empty one.
std::span<const unsigned char> FindGifResource(HINSTANCE module, UINT id)
{
    const BinaryResource* resource = module ? module->FindBinary(ResourceKind::Gif, id) : nullptr;
    return resource ? resource->bytes : std::span<const unsigned char>();
}

int DecodeGifFrames(std::span<const unsigned char> bytes, CBitmap* frames, int capacity)
{
    // Wraps the caller's bytes without a copy, so they must stay in place until the function
    // returns.
    const QByteArray data
        = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return -1;
    QImageReader reader(&buffer, "gif");
    const int count = reader.imageCount();
    // A count of 0 or less is a failure too, even when the reader recognises the data.
    if (!reader.canRead() || count <= 0)
        return -1;
    const int wanted = std::min(count, capacity);
    for (int i = 0; i < wanted; ++i) {
        const QImage frame = reader.read();
        if (frame.isNull())
            return -1;
        const auto bitmap = mlt::gui::impl::MakeBitmap(frame.convertToFormat(QImage::Format_RGB32));
        frames[i].Attach(mlt::gui::impl::RegisterGdiObject(bitmap));
    }
    return wanted;
}
