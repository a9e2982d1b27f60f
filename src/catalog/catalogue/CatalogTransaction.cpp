/*
 * Runs catalogue operations as nested transactions. The constructor makes itself the catalogue's
 * m_openTransaction, and Commit or the destructor puts the outer one back, so they must end in
 * reverse order of creation. A finished inner transaction hands its follow-ups outward; the
 * outermost applies them.
 */
#include "CatalogTransaction.h"

#include "PictureCatalog.h"

CCatalogTransaction::CCatalogTransaction(CPictureCatalog& catalog)
    : m_catalog(catalog),
      m_outer(catalog.m_openTransaction),
      m_savepoint(m_outer != nullptr || catalog.InTransaction())
{
    if (m_savepoint) {
        m_catalog.Execute(u"SAVEPOINT catalog_step");
    } else {
        m_passage.emplace();
        m_catalog.BeginExclusiveTransaction();
    }
    // Set last: when the begin throws, no destructor runs to take this pointer back.
    m_catalog.m_openTransaction = this;
}

CCatalogTransaction::~CCatalogTransaction()
{
    if (m_finished)
        return;
    m_catalog.m_openTransaction = m_outer;
    if (!m_savepoint) {
        m_catalog.RollbackTransaction();
        m_catalog.TellRefusedWrite();
        return;
    }
    try {
        // ROLLBACK TO leaves the savepoint open, hence the RELEASE. Nested savepoints share one
        // name; SQLite takes the innermost.
        m_catalog.Execute(u"ROLLBACK TO catalog_step; RELEASE catalog_step");
    } catch (const CSQLite3Exception&) {
        // SQLite may have ended the whole transaction; either way the outer ones must not commit.
        for (CCatalogTransaction* outer = m_outer; outer; outer = outer->m_outer)
            outer->m_innerUndoFailed = true;
    }
}

void CCatalogTransaction::Commit()
{
    if (m_innerUndoFailed)
        throw CSQLite3Exception(CSQLite3Exception::kLayerError, "An inner step of the transaction could not be undone");
    if (m_savepoint)
        m_catalog.Execute(u"RELEASE catalog_step");
    else
        m_catalog.CommitTransaction();
    m_finished = true;
    // What follows the commit may begin transactions of its own.
    m_passage.reset();
    m_catalog.m_openTransaction = m_outer;
    if (m_outer)
        m_outer->m_followUps.Absorb(std::move(m_followUps));
    else
        m_followUps.Apply();
}
