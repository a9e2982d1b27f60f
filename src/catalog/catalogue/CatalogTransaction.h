#pragma once
// The exclusive transaction of one catalogue operation. The outermost on a connection begins an exclusive
// transaction; one opened while another is open (an operation that another one calls) is a savepoint inside
// it, so that its failure undoes its own statements only and its success waits for the outer commit.
//
// What the operation must do once its rows are true goes to the follow-ups of the innermost open transaction
// (CPictureCatalog::AddToCaches, CPictureCatalog::AfterCommit): they run after the outermost commit, when the
// database lock is no longer held, and are dropped with a rollback.

#include "BlobWriteGate.h"
#include "CommitFollowUps.h"

#include <optional>

class CPictureCatalog;

class CCatalogTransaction {
public:
    // Throws the access layer's exception when the transaction cannot begin. The outermost waits while a
    // compaction of the blob files runs on another thread (CBlobWriteGate).
    explicit CCatalogTransaction(CPictureCatalog& catalog);
    CCatalogTransaction(const CCatalogTransaction&) = delete;
    CCatalogTransaction& operator=(const CCatalogTransaction&) = delete;
    // Rolls back unless committed.
    ~CCatalogTransaction();

    // Commits (or releases the savepoint) and then runs or hands on the follow-ups; throws the access layer's
    // exception when the commit fails, and the destructor then rolls back. Refuses, the same way, once an inner
    // step could not be undone: its statements may stand half done.
    void Commit();

    CCommitFollowUps& FollowUps() { return m_followUps; }
    const CCommitFollowUps& FollowUps() const { return m_followUps; }
    // The transaction this one lies in, null for the outermost.
    CCatalogTransaction* Outer() const { return m_outer; }

private:
    CPictureCatalog& m_catalog;
    CCatalogTransaction* const m_outer;
    const bool m_savepoint;
    // The outermost's, from before it begins until it has ended.
    std::optional<CBlobWriteGate::CPassage> m_passage;
    bool m_finished = false;
    bool m_innerUndoFailed = false;
    CCommitFollowUps m_followUps;
};
