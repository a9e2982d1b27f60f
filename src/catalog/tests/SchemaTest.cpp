/*
 * The first half checks the catalogue's tables, indexes and version number against expected texts,
 * reading them back from SQLite's own sqlite_master. Its tests damage a new catalogue with Execute
 * and then call CreateSchemaAndOpenBlobs or GetSchemaVersion to see what is restored or reported.
 * The second half checks the text helpers for SQL strings, id lists and search words with tables
 * of inputs and results, and needs no database.
 */
#include "CatalogFixture.h"
#include "CatalogText.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to CatalogFixture except a suite name for these tests.
class SchemaTest : public CatalogFixture {};

// The create statements as sqlite_master keeps them (SQLite writes the two keywords in capitals): the file
// format every copy of the program reads.
const std::vector<std::string> kExpectedSchema = {
    "PICTURE_INFO|CREATE TABLE PICTURE_INFO (PIC_ID integer primary key, PIC_FILENAME varchar(260), "
    "PIC_DIR_ID integer default 0, PIC_DATE_ID integer default 0, PIC_TAG_ID integer default 0, "
    "PIC_PLACE varchar(100), PIC_OFFSET integer, PIC_LENGTH integer, PIC_DES varchar(260), PIC_NWIDTH integer, "
    "PIC_NHIGTH integer, PIC_SEAR_FAC integer default 0, PIC_MODY_TIME varchar(20), BAK1 varchar(64) default "
    "'NULL', BAK2 varchar(64) default 'NULL', BAK3 varchar(64) default 'NULL')",
    "CALLBACK_INFO|CREATE TABLE CALLBACK_INFO (ID integer primary key, KIND integer default 0, OFFSET integer, "
    "LENGTH integer)",
    "SC_INFO|CREATE TABLE SC_INFO (SC_ID integer primary key, DIR_ID integer, SC_TITLE varchar(64), "
    "SC_CRATE_TIME varchar(64), SC_DES varchar(64) default 'NULL', BAK2 varchar(64) default 'NULL', "
    "BAK3 varchar(64) default 'NULL')",
    "FOLDER_INFO|CREATE TABLE FOLDER_INFO (F_ID integer primary key, F_KIND integer default 0, "
    "F_NAME varchar(260), F_PICLIST text, F_GID integer, F_CREATE_TIME varchar(20), F_PLACE varchar(20), "
    "F_DES text, BAK1 varchar(64) default 'NULL', BAK2 varchar(64) default 'NULL', BAK3 varchar(64) default "
    "'NULL')",
    "PIC_ABL_RELATION|CREATE TABLE PIC_ABL_RELATION (ID integer primary key, PIC_ID integer, "
    "ABL_ID integer default 0)",
    "PIC_PER_RELATION|CREATE TABLE PIC_PER_RELATION (ID integer primary key, PIC_ID integer, "
    "PER_ID integer default 0, PIC_PER_POSX1 integer, PIC_PER_POSY1 integer, PIC_PER_POSX2 integer, "
    "PIC_PER_POSY2 integer, PIC_FACE_OFFSET integer, PIC_FACE_LENGTH integer, PIC_CHARA_OFFSET integer, "
    "PIC_CHARA_LENGTH integer)",
    "LOGIN_USER|CREATE TABLE LOGIN_USER (LOGIN_ID integer primary key, LOGIN_NAME varchar(20))",
    "TRAIN_INFO|CREATE TABLE TRAIN_INFO (ID integer primary key, V_ID varchar(20) default 'NULL', "
    "V_FUP integer default 0, V_ACT integer default 0, V_OWNER text, V_STATUS integer default 0)",
    "WEB_PERSON_INFO|CREATE TABLE WEB_PERSON_INFO (V_ID varchar(20), LOGIN_ID integer, G_PID integer, "
    "G_PNAME varchar(20))",
    "WEB_PICTURE_INFO|CREATE TABLE WEB_PICTURE_INFO (PIC_GID integer default 0, PIC_ID integer, "
    "PIC_MODYTIME integer, PIC_TAG_UPDATETIME integer, PIC_WEB_TITLE text)",
    "DB_VERSION|CREATE TABLE DB_VERSION (VER integer primary key default 2)",
};

// The indexes, which the file format does not depend on: a reader that does not know them passes them by.
const std::vector<std::string> kExpectedIndexes = {
    "IDX_PICTURE_FOLDER|PICTURE_INFO|PIC_DIR_ID,PIC_FILENAME",
    "IDX_PICTURE_DATE|PICTURE_INFO|PIC_DATE_ID",
    "IDX_PICTURE_TAG|PICTURE_INFO|PIC_TAG_ID",
    "IDX_PICTURE_DESCRIPTION|PICTURE_INFO|PIC_DES",
    "IDX_FOLDER_KIND_NAME|FOLDER_INFO|F_KIND,F_NAME",
    "IDX_ALBUM_PICTURE|PIC_ABL_RELATION|PIC_ID",
    "IDX_ALBUM_NODE|PIC_ABL_RELATION|ABL_ID",
    "IDX_FACE_PICTURE|PIC_PER_RELATION|PIC_ID",
    "IDX_FACE_PERSON|PIC_PER_RELATION|PER_ID",
    "IDX_WEB_PICTURE|WEB_PICTURE_INFO|PIC_ID",
    "IDX_WEB_PICTURE_ID|WEB_PICTURE_INFO|PIC_GID",
    "IDX_FREE_RANGE|CALLBACK_INFO|KIND,LENGTH",
    "IDX_FAVOURITE_FOLDER|SC_INFO|DIR_ID",
    "IDX_TRAIN_VECTOR|TRAIN_INFO|V_ID,V_ACT",
    "IDX_TRAIN_ACTION|TRAIN_INFO|V_ACT",
    "IDX_TRAIN_IMAGE|TRAIN_INFO|V_FUP",
};

TEST_F(SchemaTest, ANewFileGetsEveryTableInOrderWithExactlyOneVersionRow)
{
    // Each row is the name, a bar and the statement, compared letter for letter, so even a changed
    // blank in a create statement fails here.
    EXPECT_EQ(kExpectedSchema, Rows("select name, sql from sqlite_master where type = 'table' order by rowid"))
        << "tables in creation order";
    EXPECT_EQ(kExpectedIndexes,
        Rows("select m.name, m.tbl_name, group_concat(i.name) from sqlite_master m, pragma_index_info(m.name) i "
             "where m.type = 'index' group by m.name order by m.rowid"));
    // What could be left besides tables and indexes is a view or a trigger.
    EXPECT_EQ(0, Int("select count(*) from sqlite_master where type not in ('table', 'index')")) << "no trigger";
    EXPECT_EQ(std::vector<std::string>{"2"}, Rows("select VER from DB_VERSION"));
    EXPECT_EQ(2, Catalog().GetSchemaVersion());

    // A second start-up creates nothing and adds no second version row; a file without indexes gets them.
    const auto schema = Rows("select sql from sqlite_master order by sql");
    Catalog().Execute(u"drop index IDX_PICTURE_TAG");
    EXPECT_EQ(1, Catalog().CreateSchemaAndOpenBlobs());
    // Both sides are sorted by their text, because the index made anew need not get its old place
    // in sqlite_master.
    EXPECT_EQ(schema, Rows("select sql from sqlite_master order by sql"));
    EXPECT_EQ(1, Int("select count(*) from DB_VERSION"));
}

TEST_F(SchemaTest, AnIndexOfAnOlderDefinitionIsMadeAnewUnlessTheFileCannotBeWritten)
{
    constexpr char kIndex[] = "select sql from sqlite_master where name = 'IDX_PICTURE_TAG'";
    // Taken from the new catalogue, so the test need not repeat the definition and follows it when
    // it changes.
    const std::string current = Text(kIndex);
    Catalog().Execute(u"drop index IDX_PICTURE_TAG");
    // Same name and column but a different text, which is what makes it count as an older
    // definition.
    Catalog().Execute(u"create index IDX_PICTURE_TAG on PICTURE_INFO (PIC_TAG_ID)");
    const std::string older = Text(kIndex);
    // Rows present before the index is replaced, so the new one has to be built from existing
    // data. In the empty table they get the ids 1 and 2.
    Catalog().Execute(u"insert into PICTURE_INFO (PIC_FILENAME, PIC_TAG_ID) values ('a.jpg', 0), ('b.jpg', 7)");

    // SQLite then refuses every change through this connection, which stands in for a file that
    // cannot be written.
    Catalog().Execute(u"pragma query_only = 1");
    // Still 1: an index that cannot be replaced does not keep the catalogue from opening.
    EXPECT_EQ(1, Catalog().CreateSchemaAndOpenBlobs());
    EXPECT_EQ(older, Text(kIndex)) << "a catalogue that cannot be written keeps the index it has";

    Catalog().Execute(u"pragma query_only = 0");
    EXPECT_EQ(1, Catalog().CreateSchemaAndOpenBlobs());
    EXPECT_EQ(current, Text(kIndex));
    // INDEXED BY makes the statement fail if the index cannot serve it. SQLite uses a partial
    // index only where the query implies its condition, hence the second term, which 7 already
    // meets.
    EXPECT_EQ(std::vector<std::string>{"2"},
        Rows("select PIC_ID from PICTURE_INFO indexed by IDX_PICTURE_TAG where PIC_TAG_ID = 7 and PIC_TAG_ID > 0"));
}

// The steps build on each other, each taking away one thing more, so their order matters. A result
// of 0 covers both an old catalogue and an error; only -1 tells of a missing picture table.
TEST_F(SchemaTest, SchemaVersionOfOlderAndMissingCatalogues)
{
    Catalog().Execute(u"delete from DB_VERSION");
    EXPECT_EQ(0, Catalog().GetSchemaVersion()) << "empty DB_VERSION";
    Catalog().Execute(u"drop table DB_VERSION");
    EXPECT_EQ(0, Catalog().GetSchemaVersion()) << "no DB_VERSION";
    Catalog().Execute(u"drop table PICTURE_INFO");
    EXPECT_EQ(-1, Catalog().GetSchemaVersion()) << "no PICTURE_INFO: a new installation";
    // With the connection closed no query can run, and neither call below throws.
    Catalog().Close();
    EXPECT_EQ(0, Catalog().GetSchemaVersion()) << "an error reads as 0";
    EXPECT_EQ(0, Catalog().CreateSchemaAndOpenBlobs()) << "not open";
}

TEST_F(SchemaTest, StoredDefaultsAndTextTimes)
{
    Catalog().Execute(u"insert into PICTURE_INFO (PIC_FILENAME, PIC_MODY_TIME) values ('a.jpg', '2007-10-1 1:2:3')");
    Catalog().Execute(u"insert into PICTURE_INFO (PIC_FILENAME, PIC_MODY_TIME) values ('b.jpg', '2007-9-30 1:2:3')");
    EXPECT_EQ("NULL", Text("select BAK2 from PICTURE_INFO")) << "the four letters, not an SQL NULL";
    // PIC_PLACE has no default and so holds a real NULL, unlike the BAK columns.
    EXPECT_EQ(2, Int("select count(*) from PICTURE_INFO where BAK3 = 'NULL' and PIC_PLACE is null"));
    // October comes before September here: the texts first differ after "2007-", where "1" sorts
    // before "9".
    EXPECT_EQ((std::vector<std::string>{"a.jpg", "b.jpg"}),
        Rows("select PIC_FILENAME from PICTURE_INFO order by PIC_MODY_TIME"))
        << "times sort as text";
}

TEST(CatalogText, EscapeSqlTrimsBlanksAndDoublesApostrophes)
{
    // Only spaces are trimmed, and only at the ends; tabs stay. A doubled apostrophe is how SQL
    // writes one inside a quoted text.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"  it's Bob's ", u"it''s Bob''s"},
        {u"plain", u"plain"},
        {u"\ttab\t", u"\ttab\t"},
        {u"", u""},
    };
    for (const auto& [input, expected] : cases) {
        CString text = input;
        EscapeSql(text);
        EXPECT_EQ(CString(expected), text);
    }
}

TEST(CatalogText, IdListsSplitFindRemoveAndInsert)
{
    // The bar after the last id may be missing, and an empty list gives no ids rather than a 0.
    const std::pair<const char16_t*, std::vector<int>> splits[]
        = {{u"5|12|", {5, 12}}, {u"5|12", {5, 12}}, {u"", {}}, {u"7|", {7}}};
    for (const auto& [list, expected] : splits) {
        // The 99 is there beforehand to show that the ids are added behind it and do not replace
        // it.
        std::vector<int> ids{99};
        SplitIdList(list, ids);
        std::vector<int> appended{99};
        appended.insert(appended.end(), expected.begin(), expected.end());
        EXPECT_EQ(appended, ids) << "appends to what the list held";
    }

    EXPECT_EQ(1, PicListContains(u"12|5|", 5));
    EXPECT_EQ(1, PicListContains(u"12|5|", 12));
    // 1 and 2 are digits of 12 but not items of the list; a plain text search would find them.
    EXPECT_EQ(0, PicListContains(u"12|5|", 1));
    EXPECT_EQ(0, PicListContains(u"12|5|", 2));
    EXPECT_EQ(0, PicListContains(u"", 5));

    const std::tuple<const char16_t*, int, const char16_t*> removals[]
        = {{u"5|12|", 5, u"12|"}, {u"5|12|", 12, u"5|"}, {u"5|12|", 1, u"5|12|"}, {u"15|5|", 5, u"15|"},
            // Every item of the id; only items as the catalogue writes them; a last piece without "|" is no item.
            {u"5|5|12|5|", 5, u"12|"}, {u"05|5| 5|", 5, u"05| 5|"}, {u"-3|3|", -3, u"3|"}, {u"5|12", 12, u"5|12"},
            // Bars at the front go.
            {u"||7|12|", 12, u"7|"}};
    for (const auto& [list, id, expected] : removals) {
        CString text = list;
        // The function returns the shortened list and also changes its argument, so both are
        // compared.
        EXPECT_EQ(CString(expected), RemoveIdFromListCopy(text, id)) << WideToUtf8(list);
        EXPECT_EQ(CString(expected), text);
    }
    // Both 12s and the 5 go, and 8 is not in the list. The long number does not fit a 32-bit int,
    // yet it is kept as it was written.
    CString several = u"5|12|7|99999999999|12|";
    RemoveIdsFromList(several, {12, 5, 8});
    EXPECT_EQ(CString(u"7|99999999999|"), several);

    // The position is an id to insert after, not an index: 5 puts the new ids between 5 and 12. -1
    // means the end and 0 the front, and an id the list lacks, here 1, also means the front. A
    // missing last bar is added, so "7|9" goes in as "7|9|".
    const std::tuple<const char16_t*, const char16_t*, int, const char16_t*> insertions[] = {
        {u"5|12|", u"7|9|", 5, u"5|7|9|12|"},
        {u"5|12|", u"7|9", 12, u"5|12|7|9|"},
        {u"5|12|", u"7|", 0, u"7|5|12|"},
        {u"5|12|", u"7|", -1, u"5|12|7|"},
        {u"5|12|", u"7|", 1, u"7|5|12|"},
        {u"", u"7|", -1, u"7|"},
    };
    for (const auto& [list, ids, position, expected] : insertions) {
        CString text = list;
        InsertIdsIntoList(text, ids, position);
        EXPECT_EQ(CString(expected), text) << position;
    }
}

TEST(CatalogText, KeywordsSplitAtSingleBlanksOrFormOnePhrase)
{
    // Each single blank separates, so two in the middle or one at the front give an empty word,
    // while blanks at the end give none. Quotes around the whole text keep it as one phrase.
    const std::pair<const char16_t*, std::vector<CString>> cases[] = {
        {u"beach sunset", {u"beach", u"sunset"}},
        {u"\"beach sunset\"", {u"beach sunset"}},
        {u"beach sunset  ", {u"beach", u"sunset"}},
        {u"a  b", {u"a", u"", u"b"}},
        {u" a", {u"", u"a"}},
        {u"", {}},
    };
    for (const auto& [text, expected] : cases) {
        // Unlike SplitIdList, this replaces what the vector held: "old" must be gone, even for an
        // empty text.
        std::vector<CString> words{u"old"};
        SplitKeywords(text, words);
        EXPECT_EQ(expected, words) << WideToUtf8(text);
    }
}

} // namespace
