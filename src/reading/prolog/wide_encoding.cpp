/*
 * Tells from the first bytes whether the input is UTF-16 or UTF-32, by a byte-order mark or by
 * zero bytes around the first "<". Several looks run side by side until each is Yes or No, and
 * settle weighs them after every byte. Offsets must run from 0 without gaps; endLooks closes what
 * is still open when the input ends.
 */
#include "reading/prolog/wide_encoding.hpp"

#include "text/xml_chars.hpp"

#include <cstddef>
#include <iterator>
#include <string_view>

namespace tbx2glossary::detail {

namespace {

// The byte-order marks of UTF-32 (big- and little-endian), then those of UTF-16.
constexpr std::string_view wideMarks[] = {
    {"\0\0\xFE\xFF", 4}, {"\xFF\xFE\0\0", 4}, "\xFE\xFF", "\xFF\xFE"};

void lookAtUnit(UnitLook& unit, std::uint64_t offset, char c) {
  const std::size_t k = static_cast<std::size_t>(offset % unit.width);
  const bool isLow = k == (unit.bigEndian ? unit.width - 1u : 0u);
  const unsigned char u = static_cast<unsigned char>(c);
  // Each unit must hold one ASCII character: a nonzero low byte below 0x80, all others zero.
  if (isLow ? u == 0 || u >= 0x80 : u != 0) {
    unit.look = Look::No;
    return;
  }
  if (isLow)
    unit.low = c;
  if (k + 1 < unit.width)
    return;
  // In little-endian UTF-16, 3C 00 sets afterLt and 61 00 then gives Yes.
  if (unit.afterLt)
    unit.look = Look::Yes;
  else if (unit.low == '<')
    unit.afterLt = true;
  else if (!isXmlSpace(unit.low))
    unit.look = Look::No;
}

// Settles which wide encoding the looks show, if any, once no look still open could change it:
// UTF-32 first, then UTF-16.
void settle(WideLooks& w) {
  const auto any = [&](std::size_t first, Look look) {
    return w.marks[first] == look || w.marks[first + 1] == look || w.units[first].look == look ||
           w.units[first + 1].look == look;
  };
  // FF FE is a whole UTF-16 mark but also begins a UTF-32 one, so the answer waits: 00 00 next
  // makes it UTF-32, 3C makes it UTF-16.
  for (const std::size_t first : {std::size_t{0}, std::size_t{2}}) {
    if (any(first, Look::Yes)) {
      w.settled = true;
      w.wide = first == 0 ? "UTF-32" : "UTF-16";
      return;
    }
    if (any(first, Look::Open))
      return;
  }
  w.settled = true;
}

} // namespace

void lookForWide(WideLooks& w, std::uint64_t offset, char c) {
  for (std::size_t m = 0; m < std::size(wideMarks); ++m)
    if (w.marks[m] == Look::Open)
      w.marks[m] = c != wideMarks[m][static_cast<std::size_t>(offset)] ? Look::No
                   : offset + 1 == wideMarks[m].size()                 ? Look::Yes
                                                                       : Look::Open;
  for (UnitLook& unit : w.units)
    if (unit.look == Look::Open)
      lookAtUnit(unit, offset, c);
  settle(w);
}

void endLooks(WideLooks& w) {
  for (Look& mark : w.marks)
    if (mark == Look::Open)
      mark = Look::No;
  for (UnitLook& unit : w.units)
    if (unit.look == Look::Open)
      unit.look = Look::No;
  settle(w);
}

} // namespace tbx2glossary::detail
