#pragma once
// The main window as the folder monitor sees it: the list its thumbnail panel shows, as the test sets it, and
// notifications that do nothing unless a test's own stand-in records them.

#include "FolderMonitor.h"

#include <mutex>

class CShownListWindow : public IFolderMonitorWindow {
public:
    int GetCurrentKind() override
    {
        std::lock_guard lock(m_lock);
        return m_kind;
    }
    CString GetLastFolder() override
    {
        std::lock_guard lock(m_lock);
        return m_folder;
    }
    CString GetLastDate() override
    {
        std::lock_guard lock(m_lock);
        return m_date;
    }
    void RefreshPictureWebState(int) override {}
    void OnFolderAdded(const CString&) override {}
    void OnFolderRemoved(const CString&) override {}
    void OnFolderRenamed(const CString&, const CString&) override {}
    void OnFileAdded(const CString&) override {}
    void OnFileRemoved(const CString&) override {}
    void OnFileRenamed(const CString&, const CString&) override {}
    void ShowNotice(const CString&) override {}

    // The list of that kind (0 a disk folder, 2 a date, 6 another disk folder), its folder with the trailing
    // separator and its date text; the monitor's thread may read them meanwhile.
    void SetShownList(int kind, const CString& folder, const CString& date)
    {
        std::lock_guard lock(m_lock);
        m_kind = kind;
        m_folder = folder;
        m_date = date;
    }

private:
    std::mutex m_lock;
    int m_kind = 0;
    CString m_folder;
    CString m_date;
};
