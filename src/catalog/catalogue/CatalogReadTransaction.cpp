#include "CatalogReadTransaction.h"

#include "PictureCatalog.h"

// A deferred transaction takes its snapshot at its first read and holds no lock that a writer waits for.
CCatalogReadTransaction::CCatalogReadTransaction(CPictureCatalog& catalog)
    : m_catalog(catalog),
      m_began(!catalog.InTransaction())
{
    if (m_began)
        m_catalog.Execute(u"BEGIN DEFERRED");
}

CCatalogReadTransaction::~CCatalogReadTransaction()
{
    if (m_began)
        m_catalog.RollbackTransaction();
}
