#include "MailComposer.h"

#include "DesktopProgram.h"
#include "FileSystem.h"
#include "Unicode.h"

#include <string>

namespace {

// The launcher returns once the composer has the message, but a composer started afresh may keep it longer.
constexpr DWORD kMailLauncherPatience = 3000;

} // namespace

bool ComposeMail(const CString& subject, const CString& body, const std::vector<CString>& attachments)
{
    std::vector<std::string> argv{"xdg-email", "--utf8", "--subject", WideToUtf8(subject), "--body", WideToUtf8(body)};
    for (const CString& path : attachments) {
        // The launcher refuses the whole message for one missing file; the mail program could not attach it
        // anyway. The paths are full, so none can pass for an option.
        if (!IsRegularFile(path))
            continue;
        argv.emplace_back("--attach");
        std::error_code error;
        argv.push_back(std::filesystem::absolute(ToFsPath(path), error).string());
    }
    const DesktopProgramRun run = RunDesktopProgram(argv, kMailLauncherPatience);
    return run.Succeeded() || run.outcome == DesktopProgramRun::Outcome::StillRunning;
}
