#pragma once

// A record tree and a reading's outcome as text, field by field: two readings agree when
// their dumps do.

#include "reading/reading.hpp"

#include <string>
#include <string_view>
#include <vector>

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

inline std::string dump(const ReadOutcome& r) {
  return (r.ok() ? "ok " : "failed ") + std::to_string(r.line) + ":" + std::to_string(r.column) +
         " " + r.message + (r.rootRead ? " (root read)" : "") +
         (r.ended == Ended::outOfMemory ? " (out of memory)" : "") +
         (r.cause != LikelyCause::None
              ? " (likely cause " + std::to_string(static_cast<int>(r.cause)) + ")"
              : "");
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
  for (const EntryTally& tally :
       {facts.termless, facts.termInTig, facts.fewLangSets, facts.splitRow, facts.sameLanguage,
        facts.manyLangSets, facts.source.withLanguage, facts.source.firstOther,
        facts.target.withLanguage, facts.target.firstOther, facts.severalTerms,
        facts.definitionElsewhere, facts.mixedNotes})
    (out += ' ') += std::to_string(tally.count) + '@' + std::to_string(tally.firstLine);
  for (const Languages* languages :
       {&facts.languages, &facts.source.languages, &facts.target.languages, &facts.noteTypes})
    out += dump(*languages);
  if (facts.lineBreaks != 0)
    out += " lineBreaks=" + std::to_string(facts.lineBreaks);
  return out;
}
