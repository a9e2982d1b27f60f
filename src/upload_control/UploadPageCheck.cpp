#include "UploadPageCheck.h"

namespace {

std::function<bool()>& PageCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

void SetUploadPageCheck(std::function<bool()> check)
{
    PageCheck() = std::move(check);
}

bool IsUploadPageTrusted()
{
    const std::function<bool()>& check = PageCheck();
    return check && check();
}
