/*
 * Gives a browsing test an empty catalogue of its own: MIRELTO_DATA_DIR is pointed at the test's
 * folder, the program folder is recomputed from it, and only then is the catalogue created and its
 * tables and blob files made.
 */
#include "BrowseTestCatalogue.h"

#include "AppState.h"
#include "BrowseState.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "ThumbDecorations.h"
#include "UiFont.h"
#include "Unicode.h"

#include <cstdlib>

::testing::AssertionResult OpenBrowseTestCatalogue(const CString& programFolder)
{
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(programFolder).c_str(), 1);
    RecomputeProgramFolder();
    CreateMainCatalog();
    if (g_mainCatalog->CreateSchemaAndOpenBlobs() != 1)
        return ::testing::AssertionFailure() << "the catalogue's tables and blob files could not be made";
    CreateUiFont();
    if (!LoadThumbDecorations())
        return ::testing::AssertionFailure() << "the thumbnail decorations could not be loaded";
    // This state is global to the process, so values left by an earlier test would otherwise carry
    // over.
    g_selectedItems.clear();
    g_mosaicPickedItems.clear();
    g_dropTargetId = -1;
    g_dragOverGrid = 0;
    g_dropOnFolder = 0;
    g_dropPoint = {};
    g_thumbDragActive = 0;
    g_showFaceBoxes = 0;
    return ::testing::AssertionSuccess();
}

void CloseBrowseTestCatalogue()
{
    // Goes before the variable that names its folder.
    DestroyMainCatalog();
    ::unsetenv("MIRELTO_DATA_DIR");
}
