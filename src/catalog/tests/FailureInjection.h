#pragma once
// Statement failures made to happen on demand, the way they happen in the field: a database held to its page
// limit (a full disk: SQLite rolls the whole transaction back on a one-row insert), an authorizer that denies
// reading a column (an error a read meets without ending the transaction), and a file layer whose next read
// fails (an I/O error, after which SQLite ends the transaction).

#include "PictureCatalog.h"

#include <atomic>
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

private:
    sqlite3_vfs m_vfs{};
    sqlite3_vfs* m_system = nullptr;
    std::atomic<bool> m_failNextRead{false};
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

private:
    static int Authorize(void* self, int action, const char* table, const char* column, const char*, const char*);

    std::string m_table;
    std::string m_column;
    CFailingFileLayer* m_layer = nullptr;
};
