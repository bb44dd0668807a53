#include "reading/expat/expat_failures.hpp"

#include "text/utf8.hpp"

#include <algorithm>

namespace tbx2glossary::detail {

namespace {

// Whether a byte that is not UTF-8 stands in the whole characters from at on, where expat
// found an invalid token: a continuation byte is no fault of its own.
bool invalidUtf8From(std::string_view doc, size_t at) {
  // n counts characters, not bytes: after 'a', 'b' and 'c' a byte 0xFF is still found in the
  // fourth step, but after four good characters the search has ended.
  for (size_t i = at, n = 0; i < doc.size() && n < 4; ++n) {
    const size_t length = static_cast<unsigned char>(doc[i]) < 0x80
                              ? 1
                              : utf8SequenceLength(doc.data() + i, doc.size() - i);
    if (length == 0)
      return true;
    i += length;
  }
  return false;
}

// The name that begins at at and ends before any of the characters in ends.
std::string_view nameAt(std::string_view doc, size_t at, std::string_view ends) {
  // substr throws when its start lies past the end, hence the clamp. If none of ends follows,
  // find_first_of gives npos and the name runs to the end of doc.
  const std::string_view from = doc.substr(std::min(at, doc.size()));
  return from.substr(0, from.find_first_of(ends));
}

// Case counts, as it does in XML: "LT" is not predefined.
bool isPredefined(std::string_view name) {
  return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
}

// The name of the entity referred to at at: expat points at the reference itself, or, for one
// in an attribute value, at the start tag, whose first reference to an entity other than the
// five predefined ones is the one.
std::string_view entityAt(std::string_view doc, size_t at) {
  if (at < doc.size() && doc[at] == '&')
    return nameAt(doc, at + 1, ";");
  const std::string_view tag = nameAt(doc, at, ">");
  // Steps over character references, predefined entities and empty names: in a value
  // "&amp;&#65;&foo;" it passes "amp" and "#65" and returns "foo".
  for (size_t amp = tag.find('&'); amp != std::string_view::npos; amp = tag.find('&', amp + 1))
    if (const std::string_view name = nameAt(tag, amp + 1, ";");
        !name.empty() && name[0] != '#' && !isPredefined(name))
      return name;
  // The empty name makes undefinedEntity write the message that names no entity.
  return {};
}

} // namespace

Fault expatFault(XML_Error code, std::string_view doc, size_t at, std::string_view innermost,
                 const std::vector<std::string>& declared) {
  Fault fault;
  switch (code) {
  case XML_ERROR_TAG_MISMATCH:
    fault.kind = FaultKind::MismatchedEndTag;
    fault.seen = faultText(nameAt(doc, at, " \t\r\n>"));
    fault.expected = faultText(innermost);
    break;
  case XML_ERROR_NO_ELEMENTS:
    fault.kind = FaultKind::EndsEarly;
    fault.expected = faultText(innermost);
    break;
  case XML_ERROR_INVALID_TOKEN:
    fault.kind = invalidUtf8From(doc, at) ? FaultKind::InvalidUtf8 : FaultKind::NotWellFormed;
    break;
  case XML_ERROR_UNCLOSED_TOKEN:
    fault.kind = FaultKind::UnfinishedMarkup;
    break;
  case XML_ERROR_PARTIAL_CHAR:
    fault.kind = FaultKind::PartialCharacter;
    break;
  case XML_ERROR_UNCLOSED_CDATA_SECTION:
    fault.kind = FaultKind::UnfinishedCdata;
    break;
  case XML_ERROR_UNDEFINED_ENTITY: {
    const std::string_view name = entityAt(doc, at);
    fault.kind = FaultKind::UndefinedEntity;
    fault.seen = faultText(name);
    fault.declared =
        !name.empty() && std::find(declared.begin(), declared.end(), name) != declared.end();
    break;
  }
  case XML_ERROR_BAD_CHAR_REF:
    fault.kind = FaultKind::ForbiddenCharacterRef;
    break;
  case XML_ERROR_DUPLICATE_ATTRIBUTE:
    fault.kind = FaultKind::DuplicateAttribute;
    break;
  case XML_ERROR_MISPLACED_XML_PI:
    fault.kind = FaultKind::DeclarationInDocument;
    break;
  default:
    fault.kind = FaultKind::OtherExpatError;
    if (const XML_LChar* words = XML_ErrorString(code))
      fault.expatWords = words;
  }
  return fault;
}

} // namespace tbx2glossary::detail
