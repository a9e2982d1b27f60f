#pragma once
// A list of ids bound as one parameter. Statements read it with "in (select value from json_each(?))" where
// an id list is spliced into "in (...)" elsewhere, so no list of any length changes the statement's text.

#include "SQLite3Param.h"

#include <vector>

CSQLite3Param IdListParam(const std::vector<int>& ids);
