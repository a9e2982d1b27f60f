#pragma once
// The tables of "MltTb.db" as they are created, in creation order. A catalogue file must stay readable by
// every copy of the program and by the upload control, so names, declared types and defaults never change.

#include <array>
#include <string>

struct CatalogTable {
    const char* name;
    // The column definitions between the parentheses of the create statement.
    const char* columns;
};

extern const std::array<CatalogTable, 11> kCatalogTables;

// "create table <name> (<columns>)".
std::string CreateTableStatement(const CatalogTable& table);

// The indexes that the catalogue's statements look rows up by. An index changes no table, column or stored value,
// and a reader that does not know it passes it by; a file without them gets them at its next start-up.
struct CatalogIndex {
    const char* name;
    const char* table;
    // The indexed columns, as they stand between the parentheses.
    const char* columns;
    // The rows indexed, when not all: a statement uses the index only when it names this condition too.
    const char* condition = nullptr;
};

extern const std::array<CatalogIndex, 16> kCatalogIndexes;

// "create index if not exists <name> on <table> (<columns>)", followed by " where <condition>" when there is one.
std::string CreateIndexStatement(const CatalogIndex& index);
// The statement SQLite keeps for the index made by CreateIndexStatement; a different one is an index of an older
// definition.
std::string StoredIndexStatement(const CatalogIndex& index);
