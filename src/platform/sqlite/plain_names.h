// Names whose equality under the engine's collation is equality of their lower-case ASCII letters.
#pragma once

#include <string_view>

namespace qv::sqlite {

// Whether `name` is made of printable ASCII and CJK unified ideographs (U+3400-U+4DBF, U+4E00-U+9FFF) only,
// as valid UTF-8, and ends in no blank. Two such names are equal under the engine's collation exactly when
// they are equal once their ASCII letters are folded to one case: the collation trims trailing blanks only,
// ignores none of these characters, gives each of them weights of its own (its case aside) and combines
// none of them with its neighbours. Width variants, the Kelvin sign, the long s, ignorable characters and
// trailing blanks, which the collation finds equal to other characters or to nothing, fall outside.
bool ComparedAsPlainName(std::string_view name);

}  // namespace qv::sqlite
