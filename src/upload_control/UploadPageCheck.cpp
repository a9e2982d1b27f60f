#include "UploadPageCheck.h"

#include <mutex>

namespace {

struct PageCheckSlot {
    std::mutex mutex;
    std::function<bool()> check;
};

PageCheckSlot& PageCheck()
{
    static PageCheckSlot slot;
    return slot;
}

} // namespace

void SetUploadPageCheck(std::function<bool()> check)
{
    PageCheckSlot& slot = PageCheck();
    const std::lock_guard lock(slot.mutex);
    slot.check = std::move(check);
}

bool IsUploadPageTrusted()
{
    PageCheckSlot& slot = PageCheck();
    std::function<bool()> check;
    {
        // Called outside the lock: a worker's check waits for the page's thread, which may be setting a check.
        const std::lock_guard lock(slot.mutex);
        check = slot.check;
    }
    return check && check();
}
