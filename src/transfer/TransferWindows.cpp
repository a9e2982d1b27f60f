/*
 * Keeps one process-wide atomic pointer to the windows the transfer code talks to, and a stateless
 * do-nothing object that answers while the pointer is null, so callers get a usable reference
 * without a null check.
 */
#include "TransferWindows.h"

#include "DialogResults.h"
#include "WebAlbumRecords.h"

#include <atomic>

namespace {

class CAbsentTransferWindows final : public ITransferWindows {
public:
    int ShowMessageBox(const CString&, TransferBox kind, bool) override
    {
        return kind == TransferBox::YesNo ? IDNO : IDOK;
    }
    void ReleaseMouseCapture() override {}
    std::optional<UploadChoices> ChooseUploadOptions(const std::vector<UploadJob>&, bool) override
    {
        return UploadChoices{};
    }
    std::optional<CString> FindWebPictureByGid(std::int32_t) override { return std::nullopt; }
    std::optional<std::int32_t> FindWebPictureByWebId(const CString&) override { return std::nullopt; }
    void AddUploadedPictures(const std::vector<WebPictureInfo>&, bool) override {}
    void DownloadedIntoAlbum(int, const CString&) override {}
    void ShowConfirmationCount() override {}
};

CAbsentTransferWindows g_absentTransferWindows;
std::atomic<ITransferWindows*> g_transferWindows{nullptr};

} // namespace

ITransferWindows* SetTransferWindows(ITransferWindows* windows)
{
    // One atomic step swaps the pointers, so the caller gets exactly the windows it replaced and
    // can put them back later.
    return g_transferWindows.exchange(windows);
}

ITransferWindows& TransferWindows()
{
    // Read once into a local: a concurrent exchange to null cannot slip in between the test and
    // the dereference.
    ITransferWindows* windows = g_transferWindows.load();
    return windows ? *windows : g_absentTransferWindows;
}
