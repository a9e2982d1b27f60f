#pragma once
// The texts the catalogue stores and reads back: picture id lists ("5|12|", F_PICLIST and friends) and the
// words of tag and keyword texts. They come from catalogue files, so every function takes any text.

#include "CString.h"

#include <vector>

// --- Picture id lists.
// Appends the ids of a "5|12|" list; a last piece without "|" counts too.
void SplitIdList(const CString& list, std::vector<int>& ids);
int PicListContains(const CString& list, int pictureId);
// The id's item of a "5|12|" list: "5|".
CString PicListItem(int pictureId);
// Every item of the id; bars at the front of the list go too.
void RemoveIdFromList(CString& list, int pictureId);
// Every item of the ids, in one pass over the list.
void RemoveIdsFromList(CString& list, std::vector<int> pictureIds);
CString RemoveIdFromListCopy(CString& list, int pictureId);
// Position 0 inserts at the front, -1 at the end, any other id right after that id's item (at the front when
// the list lacks it).
void InsertIdsIntoList(CString& list, CString ids, int position);

// --- Tag and keyword texts.
// Trims blanks at both ends and doubles every apostrophe.
void EscapeSql(CString& text);
// Drops semicolons at both ends and makes every run of them one.
void CollapseSemicolons(CString& text);
// 1 when the word, followed by a blank, occurs in the text followed by a blank (both trimmed); 0 for a text
// that holds a double quote.
int TextHasWord(const CString& text, const CString& word);
// Words separated by single blanks; a text holding a double quote is one phrase without enclosing quotes.
void SplitKeywords(const CString& text, std::vector<CString>& words);
// The words of the shortest text (the first of equal length) that occur in every other text: what the
// information bar shows for a selection whose pictures have different tags.
CString CommonTagWords(const std::vector<CString>& texts);
