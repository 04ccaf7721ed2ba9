// The bounded parse: libxml2's own parse, its tree builder's callbacks
// wrapped to count, its input handed over in pieces so that the parser's
// counters can be read while it is inside one long start tag.
#include "toolkit/xml/XmlAttributeLimit.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/text/TextConvert.h"

namespace ornivel {
namespace {

constexpr int kLimit = kXmlMaxAttributesPerElement;

// At most this much of the bytes reaches the parser between two looks at
// its counters: a start tag read in the meantime adds at most a few hundred
// attributes or declarations past the bound before the parse stops.
constexpr int kPiece = 4096;

const std::string& TooManyAttributes() {
  static const std::string message =
      "more than " + platform::IntToText(kLimit) + " attributes in one element\n";
  return message;
}

const std::string& TooManyInScope() {
  static const std::string message =
      "more than " + platform::IntToText(kLimit) + " attributes and namespaces in scope of one element\n";
  return message;
}

// One parse's state, reached from libxml2's callbacks through the parser
// context's _private (which libxml2 hands on to the contexts that parse
// entity texts).
struct BoundedParse {
  xmlParserCtxtPtr context = nullptr;
  std::string_view bytes;
  std::size_t offset = 0;
  // The defaults declared so far for each element name.
  std::map<std::string, int, std::less<>> declaredDefaults;
  std::string refusal;
};

BoundedParse& StateOf(void* context) {
  return *static_cast<BoundedParse*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// Records the first reason and stops the parse the callback runs in; a
// parse of an entity's text stops its own context, and the document's parse
// stops at its next callback or piece.
void Refuse(void* context, const std::string& reason) {
  BoundedParse& state = StateOf(context);
  if (state.refusal.empty()) state.refusal = reason;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

// The parser's counters while it reads a start tag, before the tag reaches
// the callbacks: nsNr holds two entries for each namespace declaration in
// scope, its own so far included; the attribute array (five entries an
// attribute) is grown to twice what a tag needs, so past ten entries per
// allowed attribute some tag has more than the bound.
const std::string* CountersPastTheBound(const xmlParserCtxt& context) {
  if (context.nsNr / 2 > kLimit) return &TooManyInScope();
  if (context.maxatts > 10 * kLimit) return &TooManyAttributes();
  return nullptr;
}

int ReadPiece(void* opaque, char* buffer, int length) {
  BoundedParse& state = *static_cast<BoundedParse*>(opaque);
  xmlParserCtxtPtr context = state.context;
  if (state.refusal.empty()) {
    if (const std::string* reason = CountersPastTheBound(*context)) state.refusal = *reason;
  }
  // After a fault libxml2 reads on with the tree builder's callbacks off
  // (the document is lost: nothing is recovered), so AttributeDeclaration
  // counts no more, while the parser still collects declared defaults and
  // adds them to each start tag. Only its messages are left to come, and
  // the defaults would only cost time: they are dropped as they come.
  // (No start tag is between its look-up of the defaults and their use
  // while it reads.)
  if (context->disableSAX != 0 && context->attsDefault != nullptr) {
    xmlHashFree(context->attsDefault, xmlHashDefaultDeallocator);
    context->attsDefault = nullptr;
  }
  // The parser is inside its input here and must not be stopped; a failed
  // read ends its input, and the parse ends with the text it holds.
  if (!state.refusal.empty()) return -1;
  const std::size_t size = std::min({state.bytes.size() - state.offset, static_cast<std::size_t>(length),
                                     static_cast<std::size_t>(kPiece)});
  std::memcpy(buffer, state.bytes.data() + state.offset, size);
  state.offset += size;
  return static_cast<int>(size);
}

void StartElement(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                  int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                  const xmlChar** attributes) {
  BoundedParse& state = StateOf(context);
  if (!state.refusal.empty()) return Refuse(context, state.refusal);
  // attributeCount holds the declared defaults; the declarations in scope
  // hold the element's own.
  const int inScope = static_cast<xmlParserCtxtPtr>(context)->nsNr / 2;
  if (attributeCount > kLimit) return Refuse(context, TooManyAttributes());
  if (attributeCount + inScope > kLimit) return Refuse(context, TooManyInScope());
  xmlSAX2StartElementNs(context, localname, prefix, uri, namespaceCount, namespaces, attributeCount,
                        defaultedCount, attributes);
}

// The defaults declared for one element are added to each of its start
// tags, compared with every attribute before them, before the tag reaches
// StartElement; the parser keeps every default declared, repeated ones too.
void AttributeDeclaration(void* context, const xmlChar* element, const xmlChar* name, int type, int kind,
                          const xmlChar* defaultValue, xmlEnumerationPtr values) {
  BoundedParse& state = StateOf(context);
  const bool isDefault = defaultValue != nullptr && kind != XML_ATTRIBUTE_IMPLIED && kind != XML_ATTRIBUTE_REQUIRED;
  if (state.refusal.empty() && isDefault) {
    const std::string elementName = reinterpret_cast<const char*>(element);
    const auto found = state.declaredDefaults.find(elementName);
    const int count = found == state.declaredDefaults.end() ? 1 : found->second + 1;
    state.declaredDefaults.insert_or_assign(elementName, count);
    if (count > kLimit) state.refusal = TooManyAttributes();
  }
  if (!state.refusal.empty()) {
    xmlFreeEnumeration(values);
    return Refuse(context, state.refusal);
  }
  xmlSAX2AttributeDecl(context, element, name, type, kind, defaultValue, values);
}

// An internal entity's text is parsed in one piece where it is first used,
// with no look at the counters before its start tags reach StartElement;
// every attribute there needs an "=".
void EntityDeclaration(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                       const xmlChar* systemId, xmlChar* content) {
  BoundedParse& state = StateOf(context);
  if (state.refusal.empty() && type == XML_INTERNAL_GENERAL_ENTITY && content != nullptr) {
    const std::string_view text = reinterpret_cast<const char*>(content);
    if (text.find('<') != std::string_view::npos && std::count(text.begin(), text.end(), '=') > kLimit) {
      state.refusal = TooManyAttributes();
    }
  }
  if (!state.refusal.empty()) return Refuse(context, state.refusal);
  xmlSAX2EntityDecl(context, name, type, publicId, systemId, content);
}

}  // namespace

_xmlDoc* XmlReadWithinAttributeLimit(std::string_view bytes, const char* url, int options, std::string& refusal) {
  refusal.clear();
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (context == nullptr) return nullptr;
  BoundedParse state;
  state.context = context;
  state.bytes = bytes;
  context->_private = &state;
  // The context's own copy of the tree builder's handler.
  context->sax->startElementNs = &StartElement;
  context->sax->attributeDecl = &AttributeDeclaration;
  context->sax->entityDecl = &EntityDeclaration;
  xmlDocPtr doc = xmlCtxtReadIO(context, &ReadPiece, nullptr, &state, url, nullptr, options);
  xmlFreeParserCtxt(context);
  if (!state.refusal.empty()) {
    if (doc != nullptr) xmlFreeDoc(doc);
    refusal = state.refusal;
    return nullptr;
  }
  return doc;
}

}  // namespace ornivel
