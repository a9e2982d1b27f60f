/*
 * Looks up one PNG in the program's resources and decodes it into the global watermark image,
 * giving false at the first step that fails.
 */
#include "DownloadWatermark.h"

#include "DownloadedPictures.h"
#include "ResourceModule.h"
#include "WinUser.h"
#include "xImage.h"

namespace {

constexpr unsigned kWatermarkPicture = 78;

} // namespace

bool LoadDownloadWatermark()
{
    const HINSTANCE module = AfxGetResourceHandle();
    const BinaryResource* png = module ? module->FindBinary(ResourceKind::Png, kWatermarkPicture) : nullptr;
    return png && g_downloadWatermarkImage.LoadResource(png->bytes, kImageTypePng);
}
