#include "CatalogueWrite.h"

#include "CatalogWindows.h"
#include "MessageDlg.h"
#include "StringTable.h"

namespace {

constexpr UINT kCatalogueNotWritableText = 30140;
constexpr int kCatalogueFailure = -1;

} // namespace

int WriteToCatalogue(const std::function<int()>& write)
{
    const bool toldBefore = g_catalogueNotWritableTold;
    const int result = write();
    // The catalogue tells of a full disk or a read-only file itself, the first time in a run.
    const bool toldNow = !toldBefore && g_catalogueNotWritableTold;
    if (result == kCatalogueFailure && !toldNow)
        RunMessageDlg(LoadStringResource(kCatalogueNotWritableText), MB_OK);
    return result;
}
