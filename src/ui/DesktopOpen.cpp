/*
 * Hands a path or address to the desktop's "open" action and reports whether that started.
 */
#include "DesktopOpen.h"

#include "ShellExecute.h"

bool OpenWithDesktop(const CString& target)
{
    SHELLEXECUTEINFOW info;
    info.lpVerb = u"open";
    info.lpFile = target;
    return ShellExecuteExW(&info) != FALSE;
}
