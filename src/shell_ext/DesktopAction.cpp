#include "DesktopAction.h"

#include "FileSystem.h"
#include "MltJet.h"
#include "Unicode.h"

#include <cstdlib>

namespace {

// The picture types the entry is offered for; the handler itself still decides by the file's name.
constexpr const char* kPictureMimeTypes = "image/jpeg;image/bmp;image/tiff;image/gif;image/x-pcx;image/vnd.zbrush.pcx;"
                                          "image/png;image/x-tga;image/x-wmf;image/wmf;image/x-emf;image/emf;";

// One argument of the Exec key: quoted, with the characters that are special inside quotes escaped, and '%'
// doubled so it is not read as a field code.
std::string QuotedArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (const char ch : argument) {
        if (ch == '"' || ch == '`' || ch == '$' || ch == '\\')
            quoted += '\\';
        if (ch == '%')
            quoted += '%';
        quoted += ch;
    }
    return quoted + '"';
}

// A value of the entry file: backslashes and line breaks escaped. Applied after the quoting, as readers undo it
// first.
std::string EscapedValue(const std::string& value)
{
    std::string escaped;
    for (const char ch : value) {
        switch (ch) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

} // namespace

CString DesktopActionPath()
{
    CString dataHome;
    if (const char* chosen = std::getenv("XDG_DATA_HOME"); chosen && *chosen == '/')
        dataHome = Utf8ToCString(chosen);
    else
        dataHome = PathJoin(GetHomeFolder(), u".local/share");
    return PathJoin(dataHome, u"applications/MltShell.MltJet.desktop");
}

std::string DesktopActionEntry(const CString& hostPath, const CString& libraryPath)
{
    const std::string name = WideToUtf8(CMltJet::kMenuText);
    const std::string command
        = QuotedArgument(WideToUtf8(hostPath)) + " " + QuotedArgument(WideToUtf8(libraryPath)) + " %F";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name="
        + name + "\nComment=" + name + "\nExec=" + EscapedValue(command) + "\nMimeType=" + kPictureMimeTypes
        + "\nNoDisplay=true\nTerminal=false\n";
}

bool InstallDesktopAction(const CString& hostPath, const CString& libraryPath)
{
    const CString path = DesktopActionPath();
    return CreateFolderTree(PathFolder(path))
        && WriteWholeFileAtomically(path, DesktopActionEntry(hostPath, libraryPath));
}

bool RemoveDesktopAction()
{
    const CString path = DesktopActionPath();
    return !PathExists(path) || DeleteFile(path);
}
