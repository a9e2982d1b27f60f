#pragma once
// An exclusive transaction around one catalogue operation, opened unless the connection already holds one (the
// operation then joins its caller's). Rolled back when it goes without Commit.

#include "PictureCatalog.h"

class CCatalogTransaction {
public:
    explicit CCatalogTransaction(CPictureCatalog& catalog) : m_catalog(catalog), m_own(!catalog.InTransaction())
    {
        if (m_own)
            m_catalog.BeginExclusiveTransaction();
    }
    CCatalogTransaction(const CCatalogTransaction&) = delete;
    CCatalogTransaction& operator=(const CCatalogTransaction&) = delete;
    ~CCatalogTransaction()
    {
        if (m_own && !m_committed)
            m_catalog.RollbackTransaction();
    }

    void Commit()
    {
        if (m_own)
            m_catalog.CommitTransaction();
        m_committed = true;
    }

private:
    CPictureCatalog& m_catalog;
    const bool m_own;
    bool m_committed = false;
};
