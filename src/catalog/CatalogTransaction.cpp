/*
 * Runs one catalogue operation in an exclusive transaction, or in a savepoint when one is already
 * open. Nested objects link through m_outer, and a nested commit passes its follow-ups outwards
 * instead of applying them.
 */
#include "CatalogTransaction.h"

#include "PictureCatalog.h"

CCatalogTransaction::CCatalogTransaction(CPictureCatalog& catalog)
    : m_catalog(catalog),
      m_outer(catalog.m_openTransaction),
      m_savepoint(m_outer != nullptr || catalog.InTransaction())
{
    if (m_savepoint)
        m_catalog.Execute(u"SAVEPOINT catalog_step");
    else
        m_catalog.BeginExclusiveTransaction();
    m_catalog.m_openTransaction = this;
}

CCatalogTransaction::~CCatalogTransaction()
{
    if (m_finished)
        return;
    m_catalog.m_openTransaction = m_outer;
    if (!m_savepoint) {
        m_catalog.RollbackTransaction();
        return;
    }
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so RELEASE must
        // follow.
        m_catalog.Execute(u"ROLLBACK TO catalog_step; RELEASE catalog_step");
    } catch (const CSQLite3Exception&) {
        // The outer transaction is gone already (SQLite ended it on a serious error): nothing left to undo.
    }
}

void CCatalogTransaction::Commit()
{
    if (m_savepoint)
        m_catalog.Execute(u"RELEASE catalog_step");
    else
        m_catalog.CommitTransaction();
    // Set after the statement has run, so an exception above still leaves the rollback to the
    // destructor.
    m_finished = true;
    m_catalog.m_openTransaction = m_outer;
    if (m_outer)
        m_outer->m_followUps.Absorb(std::move(m_followUps));
    else
        m_followUps.Apply();
}
