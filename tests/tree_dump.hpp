#pragma once

// A record tree and a reading's outcome as text, field by field: two readings agree when
// their dumps do.

#include "reading/reading.hpp"
#include "words/fault_words.hpp"

#include <string>
#include <string_view>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

inline void dumpField(std::string& out, const char* name, std::string_view value) {
  out += name;
  out += '=';
  out += std::to_string(value.size());
  out += ':';
  out += value;
  out += '\n';
}

inline void dumpEntry(std::string& out, const TermEntry& e) {
  dumpField(out, "entry", e.XMLName.Local);
  dumpField(out, "rowSets", std::to_string(e.SourceSet) + ' ' + std::to_string(e.TargetSet));
  for (const LangSet& s : e.LangSets) {
    dumpField(out, "langSet", s.XMLName.Local);
    dumpField(out, "lang", s.Lang);
    dumpField(out, "descripGrp", s.DGrp.XMLName.Local);
    dumpField(out, "descrip", s.DGrp.Description);
    dumpField(out, "ntig", s.Ntg.XMLName.Local);
    dumpField(out, "termGrp", s.Ntg.TermGroup.XMLName.Local);
    dumpField(out, "term", s.Ntg.TermGroup.Term);
    dumpField(out, "termNote", s.Ntg.TermGroup.TermNote);
  }
}

// Every field of martif, in order, as text: two trees are the same when their dumps are.
inline std::string dump(const Martif& m) {
  std::string out;
  dumpField(out, "martif", m.XMLName.Local);
  dumpField(out, "type", m.Type);
  dumpField(out, "lang", m.XMLLang);
  dumpField(out, "text", m.MartifText.XMLName.Local);
  dumpField(out, "body", m.MartifText.MartifBody.XMLName.Local);
  for (const TermEntry& e : m.MartifText.MartifBody.TermEntries)
    dumpEntry(out, e);
  return out;
}

// The fields of m but its entries, as text.
inline std::string headOf(const Martif& m) {
  Martif h;
  h.XMLName = m.XMLName;
  h.Type = m.Type;
  h.XMLLang = m.XMLLang;
  h.MartifText.XMLName = m.MartifText.XMLName;
  h.MartifText.MartifBody.XMLName = m.MartifText.MartifBody.XMLName;
  return dump(h);
}

// Whether a and b hold the same fields, compared entry by entry (for trees too large to dump
// whole).
inline bool sameTree(const Martif& a, const Martif& b) {
  const std::vector<TermEntry>& ea = a.MartifText.MartifBody.TermEntries;
  const std::vector<TermEntry>& eb = b.MartifText.MartifBody.TermEntries;
  if (headOf(a) != headOf(b) || ea.size() != eb.size())
    return false;
  std::string da, db;
  for (size_t i = 0; i < ea.size(); ++i) {
    da.clear();
    db.clear();
    dumpEntry(da, ea[i]);
    dumpEntry(db, eb[i]);
    if (da != db)
      return false;
  }
  return true;
}

// The fault's record whole, so that two readings agree on it field by field, not only on its
// words.
inline std::string dump(const Fault& f) {
  std::string out = "(fault ";
  out += std::to_string(static_cast<int>(f.kind));
  dumpField(out, " seen", f.seen);
  dumpField(out, "expected", f.expected);
  out += "part=";
  out += std::to_string(static_cast<int>(f.part));
  out += ',';
  out += std::to_string(static_cast<int>(f.laterPart));
  out += " byte=";
  out += std::to_string(f.byte);
  out += f.declared ? " declared" : "";
  dumpField(out, " expat", f.expatWords);
  out += ')';
  return out;
}

inline std::string dump(const ReadOutcome& r) {
  return (r.ok() ? "ok " : "failed ") + std::to_string(r.line) + ":" + std::to_string(r.column) +
         " " + outcomeWords(r) + (r.rootRead ? " (root read)" : "") +
         (r.ended == Ended::outOfMemory ? " (out of memory)" : "") +
         (r.fault.kind != FaultKind::None ? dump(r.fault) : "");
}

// The facts as text: two readings found the same when their dumps are the same.
inline std::string dump(const Languages& languages) {
  std::string out = " [";
  for (const LanguageCount& l : languages.met)
    out += l.language + ':' + std::to_string(l.count) + ' ';
  return out + (languages.more ? "and more]" : "]");
}

inline std::string dump(const EntryFacts& facts) {
  std::string out = "entries=" + std::to_string(facts.entries);
  const auto tally = [&out](std::string_view name, const EntryTally& t) {
    ((out += ' ') += name) += '=' + std::to_string(t.count) + '@' + std::to_string(t.firstLine);
  };
  for (const FactsTally& t : factsTallies)
    tally(t.name, facts.*t.tally);
  for (const FactsColumn& c : factsColumns)
    for (const ColumnTally& t : columnTallies)
      tally(std::string(c.name) + '.' + std::string(t.name), facts.*c.column.*t.tally);
  for (const Languages* languages :
       {&facts.languages, &facts.source.languages, &facts.target.languages, &facts.noteTypes})
    out += dump(*languages);
  if (facts.lineBreaks != 0)
    out += " lineBreaks=" + std::to_string(facts.lineBreaks);
  return out;
}
