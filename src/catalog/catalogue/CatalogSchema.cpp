#include "CatalogSchema.h"

const std::array<CatalogTable, 11> kCatalogTables = {{
    {"PICTURE_INFO",
        "PIC_ID integer primary key, PIC_FILENAME varchar(260), PIC_DIR_ID integer default 0, "
        "PIC_DATE_ID integer default 0, PIC_TAG_ID integer default 0, PIC_PLACE varchar(100), PIC_OFFSET integer, "
        "PIC_LENGTH integer, PIC_DES varchar(260), PIC_NWIDTH integer, PIC_NHIGTH integer, "
        "PIC_SEAR_FAC integer default 0, PIC_MODY_TIME varchar(20), BAK1 varchar(64) default 'NULL', "
        "BAK2 varchar(64) default 'NULL', BAK3 varchar(64) default 'NULL'"},
    {"CALLBACK_INFO", "ID integer primary key, KIND integer default 0, OFFSET integer, LENGTH integer"},
    {"SC_INFO",
        "SC_ID integer primary key, DIR_ID integer, SC_TITLE varchar(64), SC_CRATE_TIME varchar(64), "
        "SC_DES varchar(64) default 'NULL', BAK2 varchar(64) default 'NULL', BAK3 varchar(64) default 'NULL'"},
    {"FOLDER_INFO",
        "F_ID integer primary key, F_KIND integer default 0, F_NAME varchar(260), F_PICLIST text, F_GID integer, "
        "F_CREATE_TIME varchar(20), F_PLACE varchar(20), F_DES text, BAK1 varchar(64) default 'NULL', "
        "BAK2 varchar(64) default 'NULL', BAK3 varchar(64) default 'NULL'"},
    {"PIC_ABL_RELATION", "ID integer primary key, PIC_ID integer, ABL_ID integer default 0"},
    {"PIC_PER_RELATION",
        "ID integer primary key, PIC_ID integer, PER_ID integer default 0, PIC_PER_POSX1 integer, "
        "PIC_PER_POSY1 integer, PIC_PER_POSX2 integer, PIC_PER_POSY2 integer, PIC_FACE_OFFSET integer, "
        "PIC_FACE_LENGTH integer, PIC_CHARA_OFFSET integer, PIC_CHARA_LENGTH integer"},
    {"LOGIN_USER", "LOGIN_ID integer primary key, LOGIN_NAME varchar(20)"},
    {"TRAIN_INFO",
        "ID integer primary key, V_ID varchar(20) default 'NULL', V_FUP integer default 0, "
        "V_ACT integer default 0, V_OWNER text, V_STATUS integer default 0"},
    {"WEB_PERSON_INFO", "V_ID varchar(20), LOGIN_ID integer, G_PID integer, G_PNAME varchar(20)"},
    {"WEB_PICTURE_INFO",
        "PIC_GID integer default 0, PIC_ID integer, PIC_MODYTIME integer, PIC_TAG_UPDATETIME integer, "
        "PIC_WEB_TITLE text"},
    {"DB_VERSION", "VER integer primary key default 2"},
}};

std::string CreateTableStatement(const CatalogTable& table)
{
    return std::string("create table ") + table.name + " (" + table.columns + ")";
}

const std::array<CatalogIndex, 16> kCatalogIndexes = {{
    // A picture by its folder and file name, and a folder's pictures.
    {"IDX_PICTURE_FOLDER", "PICTURE_INFO", "PIC_DIR_ID, PIC_FILENAME"},
    // The pictures of a date node and of a tag node. Most pictures have no tag and stay out of the tag's index:
    // a new picture then adds nothing to it, where an entry of tag 0 would go amid the tagged ones.
    {"IDX_PICTURE_DATE", "PICTURE_INFO", "PIC_DATE_ID"},
    {"IDX_PICTURE_TAG", "PICTURE_INFO", "PIC_TAG_ID", "PIC_TAG_ID > 0"},
    // The pictures with a description, which the keyword searches look through for their words instead of every
    // picture. Most pictures have none and stay out of it.
    {"IDX_PICTURE_DESCRIPTION", "PICTURE_INFO", "PIC_DES", "PIC_DES is not null"},
    // A node by its kind and name: disk folders by path, date and tag nodes by text, albums and persons by name.
    {"IDX_FOLDER_KIND_NAME", "FOLDER_INFO", "F_KIND, F_NAME"},
    // The relation tables by picture and by node.
    {"IDX_ALBUM_PICTURE", "PIC_ABL_RELATION", "PIC_ID"},
    {"IDX_ALBUM_NODE", "PIC_ABL_RELATION", "ABL_ID"},
    {"IDX_FACE_PICTURE", "PIC_PER_RELATION", "PIC_ID"},
    {"IDX_FACE_PERSON", "PIC_PER_RELATION", "PER_ID"},
    {"IDX_WEB_PICTURE", "WEB_PICTURE_INFO", "PIC_ID"},
    // A local picture by its web id. The pictures without one, which every import adds, stay out of it.
    {"IDX_WEB_PICTURE_ID", "WEB_PICTURE_INFO", "PIC_GID", "PIC_GID > 0"},
    // The free range a blob write takes: of its kind, the shortest that holds the record.
    {"IDX_FREE_RANGE", "CALLBACK_INFO", "KIND, LENGTH"},
    // The favourites of a folder.
    {"IDX_FAVOURITE_FOLDER", "SC_INFO", "DIR_ID"},
    // --- Faces: a face by its vector id, and the faces with an action or an image still to send to the web
    // service. No listing filters on V_STATUS: an index there would only slow every stored face.
    {"IDX_TRAIN_VECTOR", "TRAIN_INFO", "V_ID, V_ACT"},
    {"IDX_TRAIN_ACTION", "TRAIN_INFO", "V_ACT"},
    {"IDX_TRAIN_IMAGE", "TRAIN_INFO", "V_FUP"},
}};

namespace {

std::string IndexDefinition(const CatalogIndex& index)
{
    std::string definition = std::string(index.name) + " on " + index.table + " (" + index.columns + ")";
    if (index.condition)
        definition.append(" where ").append(index.condition);
    return definition;
}

} // namespace

std::string CreateIndexStatement(const CatalogIndex& index)
{
    return "create index if not exists " + IndexDefinition(index);
}

std::string StoredIndexStatement(const CatalogIndex& index)
{
    return "CREATE INDEX " + IndexDefinition(index);
}
