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
