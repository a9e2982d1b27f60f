#include "ThumbDecorations.h"

#include "ResourceModule.h"
#include "WinUser.h"

namespace {

// Icon resources of the three sets, each holding its large, medium and small picture in that order.
constexpr UINT kDecorationIcons[kThumbDecorationSets] = {817, 820, 819};

} // namespace

CxImage g_thumbDecorations[kThumbDecorationSets][kThumbDecorationVariants];

bool LoadThumbDecorations()
{
    const HINSTANCE module = AfxGetResourceHandle();
    bool complete = true;
    for (int set = 0; set < kThumbDecorationSets; ++set) {
        const BinaryResource* icon = module ? module->FindBinary(ResourceKind::Ico, kDecorationIcons[set]) : nullptr;
        for (int variant = 0; variant < kThumbDecorationVariants; ++variant) {
            CxImage& picture = g_thumbDecorations[set][variant];
            picture.SetFrame(static_cast<DWORD>(variant));
            if (!icon || !picture.LoadResource(icon->bytes, kImageTypeIco))
                complete = false;
        }
    }
    return complete;
}
