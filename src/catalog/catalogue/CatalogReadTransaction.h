#pragma once
// A read transaction around the statements of one listing, so that they all see the catalogue as one commit left
// it: a face named or deleted by another thread between two statements of the listing cannot turn up twice or
// not at all. Readers never wait for a writer in WAL mode. Inside an open transaction of the same connection the
// statements see that one already, and this one does nothing.

class CPictureCatalog;

class CCatalogReadTransaction {
public:
    // Throws the access layer's exception when the transaction cannot begin.
    explicit CCatalogReadTransaction(CPictureCatalog& catalog);
    CCatalogReadTransaction(const CCatalogReadTransaction&) = delete;
    CCatalogReadTransaction& operator=(const CCatalogReadTransaction&) = delete;
    // Ends the transaction; it changed nothing, so nothing can be lost.
    ~CCatalogReadTransaction();

private:
    CPictureCatalog& m_catalog;
    const bool m_began;
};
