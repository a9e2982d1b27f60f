#pragma once
// The tables of a catalogue of the old layout, as far as its conversion reads them; tests fill in the rows.

inline constexpr const char* kOldLayoutTables[] = {
    "create table PICTURE_INFO (PIC_ID integer primary key, PIC_PATH varchar(260), PIC_TITLE varchar(64), "
    "PIC_CREATE_TIME varchar(20), PIC_PLACE varchar(100), PIC_OFFSET integer, PIC_LENGTH integer, "
    "PIC_DES varchar(260), PIC_NWIDTH integer, PIC_NHIGTH integer, PIC_SEAR_FAC integer default 0, "
    "PIC_MODY_TIME varchar(20))",
    "create table FOLDER_INFO (F_ID integer primary key, F_KIND integer default 0, F_NAME varchar(260), "
    "F_TITLE varchar(64), F_PICLIST text, F_CREATE_TIME varchar(20), F_PLACE varchar(20), F_DES text)",
    "create table PERSON_INFO (PER_ID integer primary key, PER_NAME varchar(64), PER_PICLIST text, "
    "PER_NOTE text, PER_GID integer)",
    "create table KEYWORD_INFO (K_ID integer primary key, K_WORD varchar(64))",
    "create table PIC_PER_RELATION (ID integer primary key, PIC_ID integer, PER_ID integer default 0, "
    "PIC_PER_POSX1 integer, PIC_PER_POSY1 integer, PIC_PER_POSX2 integer, PIC_PER_POSY2 integer, "
    "PIC_FACE_OFFSET integer, PIC_FACE_LENGTH integer, PIC_CHARA_OFFSET integer, PIC_CHARA_LENGTH integer)",
};
