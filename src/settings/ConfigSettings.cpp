/*
 * Reads and writes two settings directly in the profile file, keeping nothing in memory. Each call
 * builds the path from the current program folder, so RecomputeProgramFolder must have run before
 * the first one.
 */
#include "ConfigSettings.h"

#include "ProfileFile.h"
#include "ProgramFolder.h"

CString ConfigIniPath()
{
    return ProgramFile(u"config.ini");
}

CString ReadNotifiedVersion()
{
    return GetPrivateProfileString(u"Version", u"Ver:", u"", ConfigIniPath(), 0);
}

void WriteNotifiedVersion(const CString& version)
{
    WritePrivateProfileString(u"Version", u"Ver:", version, ConfigIniPath());
}

int ReadFirstRunFlag()
{
    return GetPrivateProfileInt(u"FirstRun", u"First:", 0, ConfigIniPath());
}

void WriteFirstRunFlag(int value)
{
    CString text;
    text.Format(u"%d", value);
    WritePrivateProfileString(u"FirstRun", u"First:", text, ConfigIniPath());
}
