#pragma once
// The advanced search's request, as the search view fills it, the search worker carries it and the catalogue
// search and the disk search read it.

#include "CString.h"

struct SearchRequest {
    // Switches: 1 on, 0 off.
    int nameFilter = 0;
    int typeFilter = 0;
    int sizeFilter = 0;
    int personsFilter = 0;
    int wordsFilter = 0;
    int dateFilter = 0;
    int allFolders = 0;
    CString fileNamePattern;
    // A folder path, or a text whose part between "(" and ")" lists folder paths separated by ";".
    CString folderText;
    CString pictureTypeText;
    int minWidth = 0;
    int minHeight = 0;
    CString personNames;
    CString words;
    // "%04d-%02d-%02d".
    CString firstDate;
    CString lastDate;
};
