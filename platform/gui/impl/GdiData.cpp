/*
 * Makes the shared data behind brushes, fonts, bitmaps, regions, pens and icons, and ties it to
 * handles and wrapper objects. The Make functions only fill in the data; it can be found by handle
 * once RegisterGdiObject has entered it in the one table for the whole program. ObjectOf goes from
 * a handle to an object, creating a wrapper where the data has no owner. Decoded bitmap resources
 * and the system font are kept after first use.
 */
#include "impl/GdiData.h"

#include "ResourceModule.h"
#include "impl/HandleTable.h"
#include "impl/QtConvert.h"

#include <QFontMetricsF>
#include <QRawFont>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

namespace mlt::gui::impl {
namespace {

// Never destroyed: global window objects (the popups, the program's fonts) release their handles during the
// program's static destruction, after function-local statics made later would be gone.
HandleTable<HGDIOBJ, GdiData>& GdiHandles()
{
    static auto& table = *new HandleTable<HGDIOBJ, GdiData>(0x20000);
    return table;
}

// The faces the program names map to the installed CJK family; others are left to fontconfig.
QString FamilyFor(const char16_t* face)
{
    const std::u16string_view name = face ? std::u16string_view(face) : std::u16string_view();
    static const char16_t* const cjkFaces[] = {u"", u"宋体", u"新宋体", u"SimSun", u"NSimSun", u"黑体", u"SimHei",
        u"微软雅黑", u"Microsoft YaHei", u"MS Shell Dlg", u"MS Shell Dlg 2", u"MS Sans Serif", u"System", u"Tahoma"};
    // The comparison is exact, case included: "SimSun" is mapped, but "simsun" goes on to
    // fontconfig under its own name.
    for (const char16_t* cjk : cjkFaces) {
        if (name == cjk)
            return QStringLiteral("Noto Sans CJK SC");
    }
    return ToQString(name);
}

// Font tables are big-endian, and the cast to 16 bits keeps the sign that descents need: the bytes
// FF 88 give -120. The caller must have checked that offset + 1 lies within the table.
int BigEndian16(const QByteArray& table, int offset)
{
    return static_cast<std::int16_t>(
        (static_cast<unsigned char>(table[offset]) << 8) | static_cast<unsigned char>(table[offset + 1]));
}

// The program's fonts (宋体) have a cell as high as their em; the typographic ascent and descent of the OS/2 table give
// that for the CJK fonts that stand in for them, where the toolkit's line metrics would be far taller.
FontMetrics MetricsOf(const QFont& font, int pixelSize)
{
    FontMetrics metrics;
    const QFontMetricsF toolkit(font);
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    const qreal unitsPerEm = raw.isValid() ? raw.unitsPerEm() : 0;
    // In the OS/2 table, offset 68 holds the typographic ascender, 70 the descender (negative
    // below the baseline) and 2 the average character width, in font units. With 880, -120 and
    // 1000 units per em, a 12 pixel font gets 10.56 rounded to 11 and 1.44 rounded to 1, a cell of
    // 12. A table that is too short, or whose ascender is not above its descender, leaves the
    // toolkit's metrics.
    if (os2.size() >= 74 && unitsPerEm > 0 && BigEndian16(os2, 68) - BigEndian16(os2, 70) > 0) {
        metrics.ascent = static_cast<int>(std::lround(BigEndian16(os2, 68) * pixelSize / unitsPerEm));
        metrics.descent = static_cast<int>(std::lround(-BigEndian16(os2, 70) * pixelSize / unitsPerEm));
        metrics.aveCharWidth = static_cast<int>(std::lround(BigEndian16(os2, 2) * pixelSize / unitsPerEm));
    } else {
        metrics.ascent = static_cast<int>(std::lround(toolkit.ascent()));
        metrics.descent = static_cast<int>(std::lround(toolkit.descent()));
        metrics.aveCharWidth = static_cast<int>(std::lround(toolkit.averageCharWidth()));
    }
    // Summed from the rounded parts, so height equals ascent plus descent exactly, as code that
    // places baselines expects.
    metrics.height = metrics.ascent + metrics.descent;
    metrics.maxCharWidth = static_cast<int>(std::lround(toolkit.maxWidth()));
    return metrics;
}

} // namespace

HGDIOBJ RegisterGdiObject(const std::shared_ptr<GdiData>& data)
{
    return GdiHandles().Register(data);
}

std::shared_ptr<GdiData> FindGdiObject(HGDIOBJ handle)
{
    return GdiHandles().Find(handle);
}

HGDIOBJ HandleOf(const GdiData* data)
{
    return GdiHandles().HandleOf(data);
}

void ReleaseGdiHandle(HGDIOBJ handle)
{
    GdiHandles().Release(handle);
}

// The data's owner comes first; otherwise a wrapper is made once and kept in the data, so repeated
// calls give the same object. The wrapper lives no longer than the data, so the caller must not
// keep the pointer beyond that.
CGdiObject* ObjectOf(HGDIOBJ handle)
{
    const std::shared_ptr<GdiData> data = FindGdiObject(handle);
    if (!data)
        return nullptr;
    static std::mutex wrapperMutex;
    // Held from the check to the end of Wrap, so two threads asking for one handle cannot both
    // make a wrapper or see one without its handle.
    std::lock_guard lock(wrapperMutex);
    if (data->owner)
        return data->owner;
    if (!data->wrapper) {
        switch (data->kind) {
        case GdiData::Kind::Brush:
            data->wrapper = std::make_unique<CBrush>();
            break;
        case GdiData::Kind::Font:
            data->wrapper = std::make_unique<CFont>();
            break;
        case GdiData::Kind::Bitmap:
            data->wrapper = std::make_unique<CBitmap>();
            break;
        case GdiData::Kind::Region:
            data->wrapper = std::make_unique<CRgn>();
            break;
        case GdiData::Kind::Pen:
            data->wrapper = std::make_unique<CPen>();
            break;
        case GdiData::Kind::Palette:
            data->wrapper = std::make_unique<CPalette>();
            break;
        case GdiData::Kind::Icon:
            return nullptr; // icons are handles only
        }
        data->wrapper->Wrap(handle);
    }
    return data->wrapper.get();
}

std::shared_ptr<GdiData> MakeBrush(COLORREF colour)
{
    auto data = std::make_shared<GdiData>(GdiData::Kind::Brush);
    data->colour = ToQColor(colour);
    return data;
}

std::shared_ptr<GdiData> MakeFont(const LOGFONT& logFont)
{
    auto data = std::make_shared<GdiData>(GdiData::Kind::Font);
    data->logFont = logFont;
    // The sign of lfHeight is dropped: -16 and 16 both give a 16 pixel font, and 0 gives 12.
    const int pixelSize = logFont.lfHeight == 0 ? 12 : std::abs(static_cast<int>(logFont.lfHeight));
    QFont font(FamilyFor(logFont.lfFaceName));
    font.setPixelSize(pixelSize);
    // Weight 0 means no preference and becomes 400; others are held to 100 to 900, so 950 becomes
    // 900.
    font.setWeight(
        static_cast<QFont::Weight>(std::clamp(logFont.lfWeight ? static_cast<int>(logFont.lfWeight) : 400, 100, 900)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    data->font = font;
    data->metrics = MetricsOf(font, pixelSize);
    // Serials start at 1 and each font made takes a new one, even for an equal LOGFONT. The
    // counter is atomic, so fonts made on two threads at once still differ.
    static std::atomic<std::uint64_t> serials{0};
    data->serial = ++serials;
    return data;
}

std::shared_ptr<GdiData> MakeBitmap(QImage image)
{
    auto data = std::make_shared<GdiData>(GdiData::Kind::Bitmap);
    data->image = std::move(image);
    return data;
}

std::shared_ptr<GdiData> MakeRegion(QRegion region)
{
    auto data = std::make_shared<GdiData>(GdiData::Kind::Region);
    data->region = std::move(region);
    return data;
}

std::shared_ptr<GdiData> MakePen(int style, int width, COLORREF colour)
{
    auto data = std::make_shared<GdiData>(GdiData::Kind::Pen);
    data->penStyle = style;
    // Wide pens draw solid lines; only one-pixel pens have dashes and dots.
    if (width > 1 && style != PS_NULL && style != PS_INSIDEFRAME)
        data->penStyle = PS_SOLID;
    // A width of 0 or less becomes one pixel. PS_NULL keeps its style at any width and is marked
    // hollow as well.
    data->penWidth = std::max(width, 1);
    data->colour = ToQColor(colour);
    data->hollow = style == PS_NULL;
    return data;
}

std::shared_ptr<GdiData> MakeIcon(const QImage& image)
{
    auto data = std::make_shared<GdiData>(GdiData::Kind::Icon);
    data->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return data;
}

int RegionKind(const QRegion& region)
{
    // Tested first, because an empty region has no rectangles and would otherwise be reported as
    // complex.
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QSize LogicalSize(const QImage& image)
{
    // Size in client pixels: a 64 by 64 image with a device pixel ratio of 2 gives 32 by 32.
    return image.deviceIndependentSize().toSize();
}

const std::shared_ptr<GdiData>& SystemFont()
{
    // Made and registered on first use. The static keeps a reference, so the data outlasts the
    // release of its handle.
    static const std::shared_ptr<GdiData> font = [] {
        LOGFONT logFont{};
        logFont.lfHeight = -12;
        logFont.lfWeight = FW_NORMAL;
        auto data = MakeFont(logFont);
        RegisterGdiObject(data);
        return data;
    }();
    return font;
}

std::shared_ptr<GdiData> LoadBitmapResource(HINSTANCE module, UINT id)
{
    const BinaryResource* resource = module ? module->FindBinary(ResourceKind::Bitmap, id) : nullptr;
    if (!resource)
        return nullptr;
    // Each resource is decoded once: skinned windows load their bitmaps on every paint. The pictures are
    // shared copy-on-write, so drawing into a loaded bitmap leaves the kept one as it was.
    static std::mutex mutex;
    // Keyed by the resource's address, which must therefore stay valid and unchanged while the
    // program runs. A picture that fails to decode is not remembered and is tried again on the
    // next call.
    static std::map<const BinaryResource*, QImage> decoded;
    std::lock_guard lock(mutex);
    auto found = decoded.find(resource);
    if (found == decoded.end()) {
        QImage image = QImage::fromData(resource->bytes.data(), static_cast<int>(resource->bytes.size()));
        if (image.isNull())
            return nullptr;
        // Leaves just two pixel formats for the drawing code: premultiplied where there is alpha,
        // plain RGB32 otherwise.
        image = image.convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        found = decoded.emplace(resource, std::move(image)).first;
    }
    // Each call returns new data around the shared picture, not yet registered, so the caller has
    // to register it to get a handle.
    return MakeBitmap(found->second);
}

} // namespace mlt::gui::impl
