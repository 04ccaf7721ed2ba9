// The bound on the attributes of one element that every document we parse
// keeps, and the parse that keeps it. libxml2's parser compares each
// attribute of an element with every one before it, looks each prefix up
// through every namespace declaration in scope, and its tree builder walks
// every declaration of every enclosing element for each prefix; one element
// of 200,000 attributes, or elements of many attributes under 100,000
// declarations, take minutes. The parse counts what libxml2's own parse
// meets (real start tags, declared defaults, entity texts), so text that
// only looks like a tag (in a comment, a CDATA section, a processing
// instruction or a document type) counts nothing. The document hold is
// XmlDocument.h's.
#pragma once

#include <string>
#include <string_view>

struct _xmlDoc;

namespace ornivel {

// The most attributes one element may have, the defaults a document type
// declares for it included, and the most it may have together with the
// namespace declarations in scope of it (its own and its ancestors'). Translation files
// and project files hold one or two per element; the cost of an element
// grows with the square of its attributes and with its attributes times the
// declarations in scope, and at this bound it stays below the cost of
// reading them.
inline constexpr int kXmlMaxAttributesPerElement = 1000;

// libxml2's document of the bytes, parsed with the options as the document
// found at url (nullptr for none), or nullptr, as xmlCtxtReadMemory gives
// it, when the bytes hold none. nullptr, too, when the bound refuses the
// bytes; refusal is then its reason in libxml2's manner (ending with a line
// feed) and "" otherwise:
// - "more than 1000 attributes in one element\n": a start tag with more
//   attributes besides its namespace declarations (declared defaults
//   counted),
//   a document type declaring more defaults for one element, or an entity
//   whose text, holding a "<", holds more than 1000 "=" (libxml2 parses an
//   entity's text in one piece, where its attributes cannot be counted
//   before they cost);
// - "more than 1000 attributes and namespaces in scope of one element\n":
//   an element whose attributes and the namespace declarations in scope of
//   it (its own and its ancestors') pass the bound together.
// The parse is refused as soon as the bound is passed: the time of a parse
// grows with the size of the bytes. libxml2's messages of a refused parse
// are recorded as a parse's; the caller ignores them.
_xmlDoc* XmlReadWithinAttributeLimit(std::string_view bytes, const char* url, int options, std::string& refusal);

}  // namespace ornivel
