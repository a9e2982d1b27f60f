/*
 * Writes the note text from the path list and hands the same list to the mail composer, so the
 * numbers in the text follow the order in which the pictures were given.
 */
#include "MapiMailer.h"

#include "FileSystem.h"
#include "MailComposer.h"
#include "StringTable.h"

namespace {

constexpr UINT kMailHomePageText = 41359;

} // namespace

CString MakePictureMailBody(const std::vector<CString>& paths)
{
    CString body;
    body.Format(u"您发送了 %d 幅图片.\n\n\n", static_cast<int>(paths.size()));
    int number = 0;
    for (const CString& path : paths) {
        CString line;
        // Counts up before printing, so two pictures are numbered 1 and 2.
        line.Format(u"    %d.  ", ++number);
        body += line + PathFileName(path) + u"\n\n";
    }
    return body + u"\n\n来自Mirelto的图片.\n请访问这里: " + LoadStringResource(kMailHomePageText);
}

BOOL CMapiMailer::SendPictures(const std::vector<CString>& paths, const CString& subject) const
{
    return ComposeMail(subject, MakePictureMailBody(paths), paths) ? TRUE : FALSE;
}
