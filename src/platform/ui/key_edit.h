// How a typed key edits the text of a box with a selection: the text of a text box and the editable
// text of a combo box. Pure; any thread.
#pragma once

#include <optional>
#include <string>

namespace qv::ui {

struct KeyEdit {
    std::string text;
    int caret = 0;  // characters before the caret
};

// The text and caret after `key_ascii`: a printable key replaces the selection (`sel_start`,
// `sel_length` in characters); backspace (8) removes the selection, or the character before the caret
// when nothing is selected. Nothing for keys that change no text (arrows, copy and other control keys).
std::optional<KeyEdit> EditByKey(const std::string& text, int sel_start, int sel_length, int key_ascii);

}  // namespace qv::ui
