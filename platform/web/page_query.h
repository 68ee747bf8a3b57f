// page_query.h: the page's address query as the program's command line. Pure: the page and the
// fuzz target build it alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "?seed=7&autopilot" is --seed 7 --autopilot: name=value is --name value, a name alone a
// flag, '+' a space and %XX a byte, as browsers encode a form. Empty parts are skipped. False,
// with the words to show, for a part without a name, a '%' that starts no escape, or a NUL
// byte, which no argument can hold.
bool queryArguments(std::string_view query, std::vector<std::string>* arguments,
                    std::string* error);
