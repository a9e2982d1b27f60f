/*
 * Fetches a string by its id from the program's table at each call.
 */
#include "StringTable.h"

CString LoadStringResource(UINT id)
{
    return ProgramStringTable().Load(id);
}
