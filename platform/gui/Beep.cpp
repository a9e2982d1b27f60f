#include "WinUser.h"

#include <QApplication>

BOOL MessageBeep(UINT)
{
    // The desktop has one alert sound; every kind of beep is that one.
    QApplication::beep();
    return TRUE;
}
