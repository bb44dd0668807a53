#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tbx2glossary {

// The name of the element a record was read from. Elements are matched by their local name
// and namespaces are not resolved, so the local name is all it holds: static text, since the
// names are few and fixed, and a term base holds millions of records.
struct ElementName {
  const char* Local = "";
};

struct TermGrp {
  ElementName XMLName;
  std::string Term;
  std::string TermNote;
};

struct NTig {
  ElementName XMLName;
  TermGrp TermGroup;
};

struct DescripGrp {
  ElementName XMLName;
  std::string Description;
};

struct LangSet {
  ElementName XMLName;
  std::string Lang;
  DescripGrp DGrp;
  NTig Ntg;
};

// An index of no language set: past those of any entry.
inline constexpr std::uint32_t noLangSet = UINT32_MAX;

struct TermEntry {
  ElementName XMLName;
  std::vector<LangSet> LangSets;
  // The language sets the entry's row takes its source and its target from: the first and the
  // second by position, or those a reading chose by language (RowChoice); noLangSet, or an
  // index past the last set, for none.
  std::uint32_t SourceSet = 0;
  std::uint32_t TargetSet = 1;
};

struct Body {
  ElementName XMLName;
  std::vector<TermEntry> TermEntries;
};

struct Text {
  ElementName XMLName;
  Body MartifBody;
};

struct Martif {
  ElementName XMLName;
  std::string Type;
  std::string XMLLang;
  Text MartifText;
};

} // namespace tbx2glossary
