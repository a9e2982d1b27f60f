#pragma once
// Statement failures made to happen on demand, the way they happen in the field: a database held to its page
// limit (a full disk: SQLite rolls the whole transaction back on a one-row insert), an authorizer that denies
// reading a column (an error a read meets without ending the transaction), a file layer whose next read
// fails (an I/O error, after which SQLite ends the transaction), and the same layer's record of what a power
// loss would leave of the database and its journal.

#include "PictureCatalog.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string>

// A file layer over the system's own, made SQLite's default while the object lives: connections opened
// meanwhile read and write through it. Destroy those connections first.
class CFailingFileLayer {
public:
    CFailingFileLayer();
    CFailingFileLayer(const CFailingFileLayer&) = delete;
    CFailingFileLayer& operator=(const CFailingFileLayer&) = delete;
    ~CFailingFileLayer();

    // The next read of a database or its journal fails with an I/O error; the reads after it succeed.
    void FailNextRead() { m_failNextRead = true; }
    // Whether the read asked now is to fail.
    bool TakeReadFailure() { return m_failNextRead.exchange(false); }
    sqlite3_vfs& System() { return *m_system; }

    // What a power loss now would leave of each database and journal file the layer opened, by path: its bytes
    // at its last sync, or, never synced, as the layer first opened it (taken for on the disk by then).
    std::map<std::string, std::string> DurableFiles();
    // Called by the layer's files as they are opened and synced.
    void KeepIfNew(const std::string& path, sqlite3_file* system);
    void Keep(const std::string& path, sqlite3_file* system);

private:
    sqlite3_vfs m_vfs{};
    sqlite3_vfs* m_system = nullptr;
    std::atomic<bool> m_failNextRead{false};
    std::mutex m_durableLock;
    std::map<std::string, std::string> m_durable;
};

// A worker's catalogue object whose statements the test can make fail.
class CFailingCatalog : public CPictureCatalog {
public:
    CFailingCatalog();
    ~CFailingCatalog() override;

    // Lets the database grow by this many pages more, and no further.
    void HoldToPages(int morePages);
    // Every statement that reads the column is refused as it is compiled.
    void DenyReading(const char* table, const char* column);
    // The first statement that reads the column meets an I/O error of the file layer while it runs.
    void FailWhileReading(const char* table, const char* column, CFailingFileLayer& layer);
    // The first transaction to begin calls the function first, before it takes any lock: a step that is slow to
    // come to its rows, held as long as the function runs.
    void HoldFirstTransaction(std::function<void()> hold);

private:
    static int Authorize(void* self, int action, const char* table, const char* column, const char*, const char*);

    std::string m_table;
    std::string m_column;
    CFailingFileLayer* m_layer = nullptr;
    std::function<void()> m_hold;
};
