/*
 * Turns the name of an entity into a sentence that tells a person which numeric reference to write
 * in its place. insteadOf looks for an exact name in the first table, then tries the accented
 * letters, where one row serves both the capital and the small letter, and falls back on general
 * advice. Both tables feed writeInstead, which fixes the wording. The tables are constant, so a
 * call depends on its argument alone.
 */
#include "words/character_names.hpp"

namespace tbx2glossary::detail {

namespace {

// A character that term bases copied from web pages often name by an HTML entity.
struct NamedCharacter {
  // Held without the ampersand and the semicolon, and compared with case: "prime" and "Prime" are
  // different characters.
  std::string_view name;
  // Printed in decimal after "&#", so the reference needs no "x" as a hexadecimal one would.
  unsigned code;
  // In namedCharacters this is the whole description; in accentedCapitals it is the accent alone,
  // and insteadOf puts the size and the letter before it.
  const char* what;
};

// Letters whose two forms do not follow the rule of accentedCapitals need a row for each form
// here: "AElig" and "aelig" differ in more than the first letter, and "Yuml" is 376 while "yuml"
// is 255, not 32 later.
constexpr NamedCharacter namedCharacters[] = {
    {"nbsp", 160, "no-break space"},
    {"shy", 173, "soft hyphen"},
    {"ensp", 8194, "en space"},
    {"emsp", 8195, "em space"},
    {"thinsp", 8201, "thin space"},
    {"zwnj", 8204, "zero width non-joiner"},
    {"zwj", 8205, "zero width joiner"},
    {"lrm", 8206, "left-to-right mark"},
    {"rlm", 8207, "right-to-left mark"},
    {"ndash", 8211, "en dash"},
    {"mdash", 8212, "em dash"},
    {"minus", 8722, "minus sign"},
    {"hellip", 8230, "horizontal ellipsis"},
    {"bull", 8226, "bullet"},
    {"middot", 183, "middle dot"},
    {"lsquo", 8216, "left single quotation mark"},
    {"rsquo", 8217, "right single quotation mark"},
    {"sbquo", 8218, "single low quotation mark"},
    {"ldquo", 8220, "left double quotation mark"},
    {"rdquo", 8221, "right double quotation mark"},
    {"bdquo", 8222, "double low quotation mark"},
    {"laquo", 171, "left-pointing double angle quotation mark"},
    {"raquo", 187, "right-pointing double angle quotation mark"},
    {"lsaquo", 8249, "single left-pointing angle quotation mark"},
    {"rsaquo", 8250, "single right-pointing angle quotation mark"},
    {"prime", 8242, "prime"},
    {"Prime", 8243, "double prime"},
    {"copy", 169, "copyright sign"},
    {"reg", 174, "registered sign"},
    {"trade", 8482, "trade mark sign"},
    {"euro", 8364, "euro sign"},
    {"cent", 162, "cent sign"},
    {"pound", 163, "pound sign"},
    {"yen", 165, "yen sign"},
    {"curren", 164, "currency sign"},
    {"deg", 176, "degree sign"},
    {"plusmn", 177, "plus-minus sign"},
    {"times", 215, "multiplication sign"},
    {"divide", 247, "division sign"},
    {"micro", 181, "micro sign"},
    {"sect", 167, "section sign"},
    {"para", 182, "pilcrow sign"},
    {"dagger", 8224, "dagger"},
    {"Dagger", 8225, "double dagger"},
    {"permil", 8240, "per mille sign"},
    {"iexcl", 161, "inverted exclamation mark"},
    {"iquest", 191, "inverted question mark"},
    {"ordf", 170, "feminine ordinal indicator"},
    {"ordm", 186, "masculine ordinal indicator"},
    {"sup1", 185, "superscript one"},
    {"sup2", 178, "superscript two"},
    {"sup3", 179, "superscript three"},
    {"frac14", 188, "one quarter"},
    {"frac12", 189, "one half"},
    {"frac34", 190, "three quarters"},
    {"not", 172, "not sign"},
    {"brvbar", 166, "broken bar"},
    {"uml", 168, "diaeresis"},
    {"macr", 175, "macron"},
    {"acute", 180, "acute accent"},
    {"cedil", 184, "cedilla"},
    {"circ", 710, "circumflex"},
    {"tilde", 732, "small tilde"},
    {"larr", 8592, "leftwards arrow"},
    {"uarr", 8593, "upwards arrow"},
    {"rarr", 8594, "rightwards arrow"},
    {"darr", 8595, "downwards arrow"},
    {"harr", 8596, "left right arrow"},
    {"ne", 8800, "not equal to"},
    {"le", 8804, "less-than or equal to"},
    {"ge", 8805, "greater-than or equal to"},
    {"AElig", 198, "capital ae"},
    {"aelig", 230, "small ae"},
    {"OElig", 338, "capital oe"},
    {"oelig", 339, "small oe"},
    {"ETH", 208, "capital eth"},
    {"eth", 240, "small eth"},
    {"THORN", 222, "capital thorn"},
    {"thorn", 254, "small thorn"},
    {"szlig", 223, "small sharp s"},
    {"Oslash", 216, "capital o with stroke"},
    {"oslash", 248, "small o with stroke"},
    {"Scaron", 352, "capital s with caron"},
    {"scaron", 353, "small s with caron"},
    {"Yuml", 376, "capital y with diaeresis"},
    {"yuml", 255, "small y with diaeresis"},
    {"fnof", 402, "small f with hook"},
};

// The capital Latin-1 letters with an accent, as their entities name them; the small ones are
// named with a small letter and come 32 code points later.
constexpr NamedCharacter accentedCapitals[] = {
    {"Agrave", 192, "grave accent"}, {"Aacute", 193, "acute accent"},
    {"Acirc", 194, "circumflex"},    {"Atilde", 195, "tilde"},
    {"Auml", 196, "diaeresis"},      {"Aring", 197, "ring above"},
    {"Ccedil", 199, "cedilla"},      {"Egrave", 200, "grave accent"},
    {"Eacute", 201, "acute accent"}, {"Ecirc", 202, "circumflex"},
    {"Euml", 203, "diaeresis"},      {"Igrave", 204, "grave accent"},
    {"Iacute", 205, "acute accent"}, {"Icirc", 206, "circumflex"},
    {"Iuml", 207, "diaeresis"},      {"Ntilde", 209, "tilde"},
    {"Ograve", 210, "grave accent"}, {"Oacute", 211, "acute accent"},
    {"Ocirc", 212, "circumflex"},    {"Otilde", 213, "tilde"},
    {"Ouml", 214, "diaeresis"},      {"Ugrave", 217, "grave accent"},
    {"Uacute", 218, "acute accent"}, {"Ucirc", 219, "circumflex"},
    {"Uuml", 220, "diaeresis"},      {"Yacute", 221, "acute accent"},
};

// With 160 and "no-break space" this gives "write &#160; (no-break space) or the character
// itself".
std::string writeInstead(unsigned code, const std::string& what) {
  return "write &#" + std::to_string(code) + "; (" + what + ") or the character itself";
}

} // namespace

// An empty or unknown name matches no row and gets the general sentence at the end, so the result
// is never empty.
std::string insteadOf(std::string_view name) {
  for (const NamedCharacter& c : namedCharacters)
    if (c.name == name)
      return writeInstead(c.code, c.what);
  // "oacute" agrees with "Aacute" from the second letter on, but its first letter is neither "A"
  // nor "a", so the search goes on until the row "Oacute", which gives 211 + 32 = 243 and "small o
  // with acute accent".
  for (const NamedCharacter& c : accentedCapitals) {
    // This holds only while each name in the table begins with an ASCII capital. The small letter
    // serves both wordings: "Eacute" is described as "capital e with acute accent".
    const char letter = static_cast<char>(c.name[0] - 'A' + 'a');
    // The sizes are compared first because substr(1) throws on an empty name, and name[0] below
    // needs a character to read. The rest of the name must agree in case, so "EACUTE" is not
    // found.
    if (name.size() != c.name.size() || name.substr(1) != c.name.substr(1))
      continue;
    if (name[0] == c.name[0])
      return writeInstead(c.code, std::string("capital ") + letter + " with " + c.what);
    // The 32 is the distance between the capital and small letters in Latin-1: "eacute" gives 201
    // + 32 = 233.
    if (name[0] == letter)
      return writeInstead(c.code + 32, std::string("small ") + letter + " with " + c.what);
  }
  // The 233 here only shows the form of a reference; it has nothing to do with the name that was
  // asked for.
  return "write the character itself or a character reference such as &#233;";
}

} // namespace tbx2glossary::detail
