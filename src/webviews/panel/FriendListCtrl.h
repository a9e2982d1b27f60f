#pragma once
// The friend page of the left panel's outlook bar: the signed-in user's friends in a grid, with their icons.

#include "Wnd.h"

class CFriendListCtrl : public CWnd {
public:
    CFriendListCtrl(int rows, int columns, int fixedRows, int fixedColumns);

    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style);
    // Sets up the columns and pictures.
    BOOL SetupGrid();
    // Loads the friends from the service (on the caller's thread), then queues their icons.
    void LoadFriends();
    // Removes every friend and stops the icon downloads.
    void Clear();
    // Ends the grid's worker.
    void StopWorker();
};
