#include "HugePageHeap.h"
#include "WinApp.h"

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    return AfxWinMain(argc, argv);
}
