// The bound on the attributes of one element that every document we parse
// keeps, and its check, which runs before libxml2's parser: that parser
// compares each attribute of an element with every one before it and appends
// each to the end of a list, so one element of 200,000 attributes takes
// minutes. The check reads the text as libxml2 will (its own encoding
// detection and conversion) and counts without parsing; it may count more
// attributes than an element has, never fewer. Parsing is XmlDocument.h's.
#pragma once

#include <string_view>

namespace ornivel {

// The most attributes one element may have, the defaults a document type
// declares for it included. Translation files and project files hold one or
// two per element; the cost of an element grows with the square of its
// attributes, and at this bound it stays below the cost of reading them.
inline constexpr int kXmlMaxAttributesPerElement = 1000;

// True when an element of the document the bytes hold may have more than
// kXmlMaxAttributesPerElement attributes. It counts, for each start tag,
// the smaller of its "=" outside values and the halves of its value quotes,
// up to the first ">" outside a value or the next "<"; and over all
// declarations ("<!" and a letter) together the halves of their quotes and
// character references (which may stand for a quote in an entity's value). False for bytes libxml2 stops reading at their
// declaration (an unsupported encoding), since its parse stops there too.
// libxml2's messages of this reading are recorded like a parse's; the caller
// clears them.
bool XmlMayExceedAttributeLimit(std::string_view bytes);

}  // namespace ornivel
