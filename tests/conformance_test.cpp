// Runs the W3C XML Conformance Test Suite through the reading: every not-wf case must be
// refused and every valid and invalid case read, except where the reading rules part from
// XML 1.0 (see the exception table below). The suite is not part of this tree; its folder is
// taken from the environment variable XMLCONF_DIR, else from the CMake option of that name.
#include "reading/reading.hpp"
#include "tree_dump.hpp"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace tbx2glossary;
using namespace tbx2glossary::detail;

namespace {

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// Resolves a relative reference (all the suite uses) against a base folder.
std::string resolve(const std::string& base, const std::string& ref) {
  return !ref.empty() && ref[0] == '/' ? ref : base + ref;
}

struct Case {
  std::string id;
  std::string type; // valid, invalid, not-wf or error
  std::string entities;
  std::string recommendation;
  std::string version;
  std::string edition;
  std::string path;
  std::string description;
};

// The catalogue, read with its sub-catalogues (external entities) and nested xml:base.
struct Catalogue {
  std::vector<std::string> bases;
  std::vector<Case> cases;
  bool inTest = false;
  std::string error;
};

const char* attr(const XML_Char** atts, const char* name, const char* fallback = "") {
  for (; *atts; atts += 2)
    if (std::strcmp(atts[0], name) == 0)
      return atts[1];
  return fallback;
}

void XMLCALL catalogueStart(void* ud, const XML_Char* name, const XML_Char** atts) {
  Catalogue& c = *static_cast<Catalogue*>(ud);
  if (std::strcmp(name, "TEST") == 0) {
    c.inTest = true;
    c.cases.push_back({attr(atts, "ID"), attr(atts, "TYPE"), attr(atts, "ENTITIES", "none"),
                       attr(atts, "RECOMMENDATION", "XML1.0"), attr(atts, "VERSION"),
                       attr(atts, "EDITION"), resolve(c.bases.back(), attr(atts, "URI")), ""});
  } else if (!c.inTest) {
    c.bases.push_back(resolve(c.bases.back(), attr(atts, "xml:base")));
  }
}

void XMLCALL catalogueEnd(void* ud, const XML_Char* name) {
  Catalogue& c = *static_cast<Catalogue*>(ud);
  if (std::strcmp(name, "TEST") == 0)
    c.inTest = false;
  else if (!c.inTest)
    c.bases.pop_back();
}

void XMLCALL catalogueText(void* ud, const XML_Char* s, int len) {
  Catalogue& c = *static_cast<Catalogue*>(ud);
  if (c.inTest)
    c.cases.back().description.append(s, static_cast<size_t>(len));
}

bool parseCatalogueFile(XML_Parser parser, const std::string& path, Catalogue& c) {
  std::string text;
  if (!readFile(path, text)) {
    c.error = "cannot read " + path;
    return false;
  }
  XML_SetBase(parser, folderOf(path).c_str());
  if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_ERROR) {
    c.error = path + ":" + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
              XML_ErrorString(XML_GetErrorCode(parser));
    return false;
  }
  return true;
}

int XMLCALL catalogueEntity(XML_Parser parser, const XML_Char* context, const XML_Char* base,
                            const XML_Char* systemId, const XML_Char*) {
  Catalogue& c = *static_cast<Catalogue*>(XML_GetUserData(parser));
  XML_Parser sub = XML_ExternalEntityParserCreate(parser, context, nullptr);
  const bool ok = sub && parseCatalogueFile(sub, resolve(base ? base : "", systemId), c);
  if (sub)
    XML_ParserFree(sub);
  return ok ? XML_STATUS_OK : XML_STATUS_ERROR;
}

Catalogue readCatalogue(const std::string& dir) {
  Catalogue c;
  c.bases.push_back(dir + "/");
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &c);
  XML_SetElementHandler(parser, catalogueStart, catalogueEnd);
  XML_SetCharacterDataHandler(parser, catalogueText);
  XML_SetExternalEntityRefHandler(parser, catalogueEntity);
  parseCatalogueFile(parser, dir + "/xmlconf.xml", c);
  XML_ParserFree(parser);
  return c;
}

// Why a case is not run, or nullptr. The reading is XML 1.0 with names as the editions before
// the fifth define them (expat's name tables), so cases of the fifth edition alone are left
// out like those of XML 1.1.
const char* notRun(const Case& c) {
  if (c.type == "error")
    return "type error: a processor need not report these";
  const bool xml11 = c.recommendation == "XML1.1" || c.recommendation == "NS1.1";
  if (c.version.empty() ? xml11 : c.version.find("1.0") == std::string::npos)
    return "XML 1.1 only";
  if (!c.edition.empty() && c.edition.find('4') == std::string::npos)
    return "fifth edition of XML 1.0 only";
  return nullptr;
}

// What expat, reading a whole document by XML 1.0 (without external entities), finds in it.
struct Facts {
  static constexpr size_t none = std::string::npos;
  bool wellFormed = false;
  size_t faultAt = none;
  XML_Error fault = XML_ERROR_NONE;
  size_t rootBegin = none; // offset of the root's start tag
  size_t rootEnd = none;   // offset just past the root's end tag
  size_t prologEnd = 0;    // end of the last piece of prolog expat reported
  unsigned long depth = 0;
  XML_Parser parser = nullptr;
  bool inDoctype = false;
  std::string version;
  std::string encoding;
};

size_t here(XML_Parser p) { return static_cast<size_t>(XML_GetCurrentByteIndex(p)); }
size_t pastHere(XML_Parser p) { return here(p) + static_cast<size_t>(XML_GetCurrentByteCount(p)); }

void XMLCALL factsStart(void* ud, const XML_Char*, const XML_Char**) {
  Facts& f = *static_cast<Facts*>(ud);
  if (f.depth++ == 0 && f.rootBegin == Facts::none)
    f.rootBegin = here(f.parser);
}

void XMLCALL factsEnd(void* ud, const XML_Char*) {
  Facts& f = *static_cast<Facts*>(ud);
  if (--f.depth == 0 && f.rootEnd == Facts::none)
    f.rootEnd = pastHere(f.parser);
}

// Gets every piece of the prolog that no other handler takes.
void XMLCALL factsDefault(void* ud, const XML_Char*, int) {
  Facts& f = *static_cast<Facts*>(ud);
  if (f.rootBegin == Facts::none)
    f.prologEnd = pastHere(f.parser);
}

void XMLCALL factsDeclaration(void* ud, const XML_Char* version, const XML_Char* encoding, int) {
  Facts& f = *static_cast<Facts*>(ud);
  f.version = version ? version : "";
  f.encoding = encoding ? encoding : "";
  f.prologEnd = pastHere(f.parser);
}

void XMLCALL factsDoctypeStart(void* ud, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<Facts*>(ud)->inDoctype = true;
}

void XMLCALL factsDoctypeEnd(void* ud) {
  Facts& f = *static_cast<Facts*>(ud);
  f.inDoctype = false;
  f.prologEnd = pastHere(f.parser);
}

Facts examine(const std::string& doc) {
  Facts f;
  f.parser = XML_ParserCreate(nullptr);
  XML_SetUserData(f.parser, &f);
  XML_SetElementHandler(f.parser, factsStart, factsEnd);
  XML_SetDefaultHandlerExpand(f.parser, factsDefault);
  XML_SetXmlDeclHandler(f.parser, factsDeclaration);
  XML_SetDoctypeDeclHandler(f.parser, factsDoctypeStart, factsDoctypeEnd);
  f.wellFormed =
      XML_Parse(f.parser, doc.data(), static_cast<int>(doc.size()), XML_TRUE) == XML_STATUS_OK;
  if (!f.wellFormed) {
    f.faultAt = here(f.parser);
    f.fault = XML_GetErrorCode(f.parser);
  }
  XML_ParserFree(f.parser);
  f.parser = nullptr;
  return f;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool isNameStart(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalpha(u) || u == '_' || u == ':' || u >= 0x80;
}

// Whether the fault lies in an XML declaration: the one that opens the document, or one
// standing anywhere else in the prolog but inside the DOCTYPE, which is passed over unread.
bool inDeclaration(std::string_view doc, const Facts& f) {
  if (f.fault == XML_ERROR_XML_DECL || (f.fault == XML_ERROR_MISPLACED_XML_PI && !f.inDoctype))
    return true;
  const size_t begin = doc.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  if (!doc.substr(begin).starts_with("<?xml") || doc.size() <= begin + 5 ||
      !std::isspace(static_cast<unsigned char>(doc[begin + 5])))
    return false;
  const size_t end = doc.find("?>", begin);
  return end == std::string_view::npos || f.faultAt < end + 2;
}

// Whether the root element refers to a general entity other than the five predefined ones,
// in its content or attribute values (comments, CDATA sections and PIs are passed over).
bool referencesEntity(std::string_view doc, const Facts& f) {
  if (f.rootBegin == Facts::none)
    return false;
  const std::string_view root = doc.substr(f.rootBegin, f.rootEnd - f.rootBegin);
  for (size_t i = 0; i < root.size(); ++i) {
    for (const auto& [open, close] : {std::pair{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}})
      if (root.substr(i).starts_with(open))
        i = std::min(root.size(), root.find(close, i));
    if (i + 1 >= root.size() || root[i] != '&' || !isNameStart(root[i + 1]))
      continue;
    const size_t end = root.find(';', i);
    const std::string_view name = root.substr(i + 1, end - i - 1);
    if (name != "lt" && name != "gt" && name != "amp" && name != "apos" && name != "quot")
      return true;
  }
  return false;
}

enum class Outcome { Refused, Read, Either };

// Where the reading rules part from XML 1.0. The first row whose check holds for a case gives
// the outcome expected of the reading instead of the one the case's type gives; Either leaves
// it open (how a broken prolog is passed over is up to the reader: whether a root is still
// found behind it, say). The checks look at the case as expat reads it by XML 1.0, never at
// what the reader did.
struct Exception {
  const char* reason;
  Outcome outcome;
  bool (*applies)(const Case&, std::string_view doc, const Facts&);
};

const Exception exceptions[] = {
    {"an encoding other than UTF-8 or a version other than 1.0, which are refused",
     Outcome::Refused,
     [](const Case&, std::string_view doc, const Facts& f) {
       return doc.starts_with("\xFE\xFF") || doc.starts_with("\xFF\xFE") ||
              (!f.encoding.empty() && !equalsIgnoringCase(f.encoding, "UTF-8")) ||
              (!f.version.empty() && f.version != "1.0");
     }},
    {"the root refers to an entity declared in the DTD, which is never expanded", Outcome::Refused,
     [](const Case&, std::string_view doc, const Facts& f) { return referencesEntity(doc, f); }},
    {"fault only after the root's end tag, which is not looked at", Outcome::Read,
     [](const Case&, std::string_view, const Facts& f) {
       return !f.wellFormed && f.rootEnd != Facts::none && f.faultAt >= f.rootEnd;
     }},
    {"fault only in the prolog after the XML declaration, which is passed over", Outcome::Either,
     [](const Case&, std::string_view doc, const Facts& f) {
       if (f.wellFormed || f.rootBegin != Facts::none || inDeclaration(doc, f))
         return false;
       // expat stopped before it reported the root: a fault inside the DOCTYPE, or one where
       // no start tag follows the prolog read so far, is in the prolog; any other lies in the
       // root's own start tag.
       if (f.inDoctype)
         return true;
       const size_t next = doc.find_first_not_of(" \t\r\n", f.prologEnd);
       return next == std::string_view::npos || doc[next] != '<' || next + 1 >= doc.size() ||
              !isNameStart(doc[next + 1]);
     }},
    {"fault only against Namespaces in XML: prefixes are never resolved", Outcome::Read,
     [](const Case& c, std::string_view, const Facts& f) {
       return c.recommendation.starts_with("NS1.0") && f.wellFormed;
     }},
    {"fault only in an external entity of the DTD, which is never read", Outcome::Read,
     [](const Case& c, std::string_view, const Facts& f) {
       return c.entities != "none" && f.wellFormed;
     }},
};

// Only the description's first line, to keep a failure short.
std::string firstLine(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos)
    return "";
  return text.substr(begin, text.find_first_of("\r\n", begin) - begin);
}

TEST(Conformance, W3cSuite) {
  const char* env = std::getenv("XMLCONF_DIR");
  const std::string dir = env && *env ? env : XMLCONF_DIR;
  if (dir.empty())
    GTEST_SKIP() << "no suite: set XMLCONF_DIR or configure with -DXMLCONF_DIR=<folder>";
  const Catalogue catalogue = readCatalogue(dir);
  ASSERT_TRUE(catalogue.error.empty()) << catalogue.error;
  ASSERT_FALSE(catalogue.cases.empty()) << "no TEST in " << dir << "/xmlconf.xml";

  size_t run = 0, agreed = 0, excepted = 0, disagreed = 0;
  // By the suite's type of case: those run, those read, and those read by the reader of our
  // own without expat.
  std::map<std::string, size_t> ofType, readOf, ownRead;
  std::map<std::string, size_t> notRunBy, exceptedBy;
  for (const Case& c : catalogue.cases) {
    if (const char* why = notRun(c)) {
      ++notRunBy[why];
      continue;
    }
    ++run;
    ++ofType[c.type];
    std::string doc;
    if (!readFile(c.path, doc)) {
      ADD_FAILURE() << c.id << ": cannot read " << c.path;
      continue;
    }
    Martif martif;
    ReadSettings anyRoot;
    anyRoot.probes.anyRoot = true;
    const ReadOutcome outcome = readMartif(doc, martif, anyRoot);
    const bool suiteReads = c.type != "not-wf";
    // The fast reader, alone: where it finishes, it reads as the program does, which
    // is expat's reading.
    ReadSettings ownOnly = anyRoot;
    ownOnly.probes.reader = Reader::FastOnly;
    Martif byOwn;
    const ReadOutcome own = readMartif(doc, byOwn, ownOnly);
    if (outcome.ok())
      ++readOf[c.type];
    if (own.ended != Ended::notSure) {
      ownRead[c.type] += own.ok();
      if (own.ok() != outcome.ok() || !(own.fault == outcome.fault) || !sameTree(byOwn, martif))
        ADD_FAILURE() << c.id << " (" << c.path << "): the fast reader "
                      << (own.ok() ? "read it" : "refused it: " + outcomeWords(own)) << ", expat "
                      << (outcome.ok() ? "read it" : "refused it: " + outcomeWords(outcome));
    }
    const Facts f = examine(doc);
    const auto* const row = std::find_if(std::begin(exceptions), std::end(exceptions),
                                         [&](const Exception& e) { return e.applies(c, doc, f); });
    const bool expected =
        row == std::end(exceptions)
            ? outcome.ok() == suiteReads
            : row->outcome == Outcome::Either || outcome.ok() == (row->outcome == Outcome::Read);
    if (!expected) {
      ++disagreed;
      ADD_FAILURE() << c.id << " (" << c.type << ", " << c.path
                    << "): " << (outcome.ok() ? "read" : "refused: " + outcomeWords(outcome))
                    << "\n  " << (row == std::end(exceptions) ? "" : row->reason) << "\n  "
                    << firstLine(c.description);
    } else if (outcome.ok() == suiteReads) {
      ++agreed;
    } else {
      ++excepted;
      ++exceptedBy[row->reason];
    }
  }

  std::printf("W3C XML conformance: %zu cases run, %zu agreed, %zu excepted, %zu disagreed; "
              "%zu not run\n",
              run, agreed, excepted, disagreed, catalogue.cases.size() - run);
  for (const auto& [type, n] : ofType)
    std::printf("  %-7s %4zu run, %4zu read, %4zu of them by the fast reader alone\n", type.c_str(),
                n, readOf[type], ownRead[type]);
  for (const auto& [reason, n] : exceptedBy)
    std::printf("  excepted %4zu: %s\n", n, reason.c_str());
  for (const auto& [reason, n] : notRunBy)
    std::printf("  not run  %4zu: %s\n", n, reason.c_str());
}

} // namespace
