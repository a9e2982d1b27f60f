/*
 * Joins the ids into JSON array text, {3, 7} becoming "[3,7]".
 */
#include "IdListParam.h"

#include <string>

CSQLite3Param IdListParam(const std::vector<int>& ids)
{
    // Without ids the text is "[]", from which json_each yields no rows.
    std::string json = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            json += ',';
        json += std::to_string(ids[i]);
    }
    json += ']';
    return CSQLite3Param(json);
}
