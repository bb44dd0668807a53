#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

struct TermEntry {
  ElementName XMLName;
  std::string Id;
  std::vector<LangSet> LangSets;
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
  std::string MartifHeader;
  Text MartifText;
};

// Where and why reading stopped. line and column are 1-based and count from the start of the
// buffer (columns in characters); both are 0 when ok.
struct ReadOutcome {
  bool ok = true;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::string message;
};

// Told, as reading goes on, of the part of the input that has been parsed and will not be
// looked at again: the caller may release its memory.
using ParsedInput = std::function<void(std::string_view parsed)>;

// Reads the term base document in data into martif, which must be empty. On failure martif
// keeps every term entry completed before the point of failure, and nothing after it.
ReadOutcome readMartif(std::string_view data, Martif& martif, const ParsedInput& parsed = {});

// readMartif, but takes a root element of any name in place of <martif>: the XML conformance
// test runs documents of other types through the same reading.
ReadOutcome readAnyRoot(std::string_view data, Martif& martif);
