/*
 * Looks a file extension up in a fixed table and returns its type number, or kImageTypeNone if no
 * entry matches.
 */
#include "ImageTypes.h"

DWORD ImageTypeFromExtension(std::u16string_view extension)
{
    struct TypeOfExtension {
        std::u16string_view extension;
        DWORD type;
    };
    // Several extensions can share a type: emf gives kImageTypeWmf and j2k gives kImageTypeJp2.
    // Entries carry no dot, so ".png" matches none.
    static constexpr TypeOfExtension kTypes[] = {{u"bmp", kImageTypeBmp}, {u"jpg", kImageTypeJpg},
        {u"jpeg", kImageTypeJpg}, {u"gif", kImageTypeGif}, {u"png", kImageTypePng}, {u"ico", kImageTypeIco},
        {u"tiff", kImageTypeTif}, {u"tif", kImageTypeTif}, {u"tga", kImageTypeTga}, {u"pcx", kImageTypePcx},
        {u"wbmp", kImageTypeWbmp}, {u"wmf", kImageTypeWmf}, {u"emf", kImageTypeWmf}, {u"jp2", kImageTypeJp2},
        {u"j2k", kImageTypeJp2}, {u"jpc", kImageTypeJpc}, {u"j2c", kImageTypeJpc}, {u"pgx", kImageTypePgx},
        {u"ras", kImageTypeRas}, {u"pnm", kImageTypePnm}, {u"pgm", kImageTypePnm}, {u"ppm", kImageTypePnm}};
    for (const TypeOfExtension& entry : kTypes)
        if (extension == entry.extension)
            return entry.type;
    return kImageTypeNone;
}
