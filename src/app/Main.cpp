/*
 * Calls RestartWithProgramHeap before the application runs in AfxWinMain.
 */
#include "ProgramHeap.h"
#include "WinApp.h"

int main(int argc, char** argv)
{
    RestartWithProgramHeap(argv);
    return AfxWinMain(argc, argv);
}
