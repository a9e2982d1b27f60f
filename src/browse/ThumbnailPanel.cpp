#include "ThumbnailPanel.h"

CThumbnailPanel g_thumbnailPanel;

namespace {

constexpr std::size_t kMapBuckets = 1024;

} // namespace

CThumbnailPanel::CThumbnailPanel()
{
    m_viewMap.reserve(kMapBuckets);
    m_mosaicMap.reserve(kMapBuckets);
}

CThumbnailPanel::~CThumbnailPanel()
{
    Shutdown();
}
