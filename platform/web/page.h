// Platform, in a page: what the page's C++ half (page.cpp) and its script share, each written
// once: the script imports these constants from this file as it is built into the page.
#pragma once

namespace platform::page {

// "Save this session" writes the session so far to this file of the page's memory.
constexpr char kSavedSession[] = "saved.lanepop";

}  // namespace platform::page
