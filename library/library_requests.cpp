/*
 * Holds one pending Library request: asking again overwrites its page, and taking it clears it.
 */
#include "library/library_requests.h"

static bool asked = false;
static LibraryPage asked_page = LibraryPage::Wallpapers;

void ask_for_library(LibraryPage page) {
    asked = true;
    asked_page = page;
}

bool take_library_request(LibraryPage* page) {
    if (!asked) return false;
    asked = false;
    *page = asked_page;
    return true;
}
