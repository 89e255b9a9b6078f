#include "library/library_keys.h"

LibraryKey library_key(unsigned virtual_key, bool control_down, LibraryFocus focus) {
    switch (virtual_key) {
        case kKeyF5:
            return LibraryKey::Refresh;
        case kKeyEscape:
            return LibraryKey::Close;
        case kKeyReturn:
            // Enter plays the set from the tiles and from the filter box: a
            // person who typed a name and pressed Enter wants that set.
            return focus == LibraryFocus::OtherControl || control_down ? LibraryKey::None : LibraryKey::Play;
        case kKeyDelete:
            // In a text box Delete deletes text.
            return focus == LibraryFocus::Tiles && !control_down ? LibraryKey::Delete : LibraryKey::None;
        case kKeyV:
            // Ctrl+V in a text box pastes into it.
            return control_down && focus != LibraryFocus::TextBox ? LibraryKey::Paste : LibraryKey::None;
    }
    return LibraryKey::None;
}
