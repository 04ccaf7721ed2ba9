// The element walks, the path helpers and text reading over libxml2 trees.
#include "toolkit/xml/XmlHelpers.h"

#include <libxml/parser.h>

#include "platform/state/ModuleState.h"
#include "platform/text/TextConvert.h"
#include "toolkit/xml/XmlDocument.h"

namespace ornivel {
namespace {

// Holds the once-flag that InitXmlHelpModule keeps in module state, so libxml2 is set up at most
// once.
struct XmlHelpModule {
  platform::OnceFlag setUp;
};

const xmlChar* XmlChars(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// A null name reads as an empty view, so callers can compare names without checking for null
// first.
std::string_view NameText(const xmlChar* name) {
  return name == nullptr ? std::string_view() : reinterpret_cast<const char*>(name);
}

std::string_view NodeName(const xmlNode* node) { return NameText(node->name); }

bool IsElement(const xmlNode* node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

// Exact, or with A-Z folded to a-z on both sides.
bool NameMatches(const xmlNode* element, std::string_view name, int caseSensitive) {
  if (caseSensitive) return NodeName(element) == name;
  return platform::LowerAscii(NodeName(element)) == platform::LowerAscii(name);
}

// The first element from node on (node included) among node and its
// following siblings whose name matches.
xmlNodePtr FirstMatchFrom(xmlNodePtr node, std::string_view name, int caseSensitive) {
  // Only the starting node can be a non-element, since each later step goes through
  // xmlNextElementSibling; the IsElement check covers that first node.
  for (; node != nullptr; node = xmlNextElementSibling(node)) {
    if (IsElement(node) && NameMatches(node, name, caseSensitive)) return node;
  }
  return nullptr;
}

// A node that is null or no element (text, comment) gives nullptr, so nothing is ever searched or
// made under such a node.
xmlNodePtr FirstElementChild(xmlNodePtr node) { return IsElement(node) ? xmlFirstElementChild(node) : nullptr; }

// The text split at every separator; "a//b" gives "a", "", "b".
std::vector<std::string> SplitAt(const std::string& text, std::string_view separator) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string::npos) break;
    segments.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  segments.push_back(text.substr(start));
  return segments;
}

bool AnyEmpty(const std::vector<std::string>& segments) {
  for (const std::string& segment : segments) {
    if (segment.empty()) return true;
  }
  return false;
}

bool IsCharacterData(const xmlNode* node) {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// The text and CDATA nodes from first on among their siblings, joined.
std::string JoinCharacterData(const xmlNode* first) {
  std::string text;
  // Follows next across all the siblings, so comments, elements and entity references between text
  // pieces are skipped rather than ending the join.
  for (const xmlNode* node = first; node != nullptr; node = node->next) {
    if (IsCharacterData(node) && node->content != nullptr) text += reinterpret_cast<const char*>(node->content);
  }
  return text;
}

void AppendTextContent(const xmlNode* node, std::string& text) {
  if (IsCharacterData(node)) {
    if (node->content != nullptr) text += reinterpret_cast<const char*>(node->content);
    return;
  }
  // Entity references are left out: their children are the entity's own.
  if (node->type != XML_ELEMENT_NODE) return;
  // Recursion goes as deep as the elements are nested.
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    AppendTextContent(child, text);
  }
}

}  // namespace

void InitXmlHelpModule() {
  // Later calls find the flag already set and return without touching libxml2 again.
  platform::RunOnce(platform::ModuleState<XmlHelpModule>().setUp, [] {
    xmlInitParser();
    KeepXmlErrorsQuiet();
  });
}

xmlNodePtr XmlFindChild(xmlNodePtr node, std::string_view name, int caseSensitive) {
  return FirstMatchFrom(FirstElementChild(node), name, caseSensitive);
}

xmlNodePtr XmlFindNextSibling(xmlNodePtr node, std::string_view name, int caseSensitive) {
  if (node == nullptr) return nullptr;
  return FirstMatchFrom(xmlNextElementSibling(node), name, caseSensitive);
}

std::optional<std::string> XmlAttributeValue(const xmlNode* node, std::string_view name) {
  if (!IsElement(node)) return std::nullopt;
  for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
    // The first attribute of that name wins. Its children are the value's text pieces and any
    // entity references, and only the text pieces are joined.
    if (NameText(attribute->name) == name) return JoinCharacterData(attribute->children);
  }
  return std::nullopt;
}

std::string XmlGetAttribute(xmlNodePtr node, std::string_view name, std::string_view defaultValue) {
  return XmlAttributeValue(node, name).value_or(std::string(defaultValue));
}

xmlNodePtr XmlFindPath(xmlNodePtr node, std::string_view path) {
  std::string slashed(path);
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  // Lower-casing here is redundant with the folding in XmlFindChild; it does not change which
  // element is found.
  const std::vector<std::string> segments = SplitAt(platform::LowerAscii(slashed), "/");
  // The check runs before the walk, so "a//b" gives nullptr even when <a> exists.
  if (AnyEmpty(segments)) return nullptr;
  for (const std::string& segment : segments) {
    node = XmlFindChild(node, segment, 0);
    if (node == nullptr) return nullptr;
  }
  return node;
}

xmlNodePtr XmlCreatePath(xmlDocPtr document, std::string_view path, std::string_view separator) {
  if (document == nullptr || separator.empty()) return nullptr;
  const std::vector<std::string> segments = SplitAt(platform::LowerAscii(path), separator);
  if (AnyEmpty(segments)) return nullptr;

  xmlNodePtr node = xmlDocGetRootElement(document);
  // Only with no root is an element made for the first segment; an existing root is never
  // replaced.
  if (node == nullptr) {
    node = xmlNewDocNode(document, nullptr, XmlChars(segments.front()), nullptr);
    if (node == nullptr) return nullptr;
    xmlDocSetRootElement(document, node);
  } else if (platform::LowerAscii(NodeName(node)) != segments.front()) {
    return nullptr;
  }
  // A failed xmlNewChild leaves node null, which ends the loop and returns nullptr, though
  // elements made before it stay in the document.
  for (std::size_t i = 1; i < segments.size() && node != nullptr; ++i) {
    xmlNodePtr child = XmlFindChild(node, segments[i], 0);
    // Example: "Project/Files" with root <project> and no files child gives segments "project",
    // "files"; the root matches and a new <files> is appended.
    node = child != nullptr ? child : xmlNewChild(node, nullptr, XmlChars(segments[i]), nullptr);
  }
  return node;
}

std::vector<xmlNodePtr> XmlFindAll(xmlNodePtr node, std::string_view name) {
  std::vector<xmlNodePtr> found;
  // A pre-order walk over the elements below node, without recursion.
  xmlNodePtr current = FirstElementChild(node);
  while (current != nullptr) {
    if (platform::LowerAscii(NodeName(current)) == name) found.push_back(current);
    if (xmlNodePtr child = xmlFirstElementChild(current)) {
      current = child;
      continue;
    }
    // Climbs through parents until one has a following element sibling. Under
    // <r><a><b/></a><c/></r>, walking from r: a, b, then b has no sibling, so climb to a, whose
    // sibling c is next; after c the climb reaches r and the walk ends.
    while (current != node) {
      if (xmlNodePtr next = xmlNextElementSibling(current)) {
        current = next;
        break;
      }
      current = current->parent;
    }
    if (current == node) break;
  }
  return found;
}

// A null node gives "".
std::string XmlDirectText(const xmlNode* node) { return node == nullptr ? "" : JoinCharacterData(node->children); }

std::string XmlTextContent(const xmlNode* node) {
  std::string text;
  if (node != nullptr) AppendTextContent(node, text);
  return text;
}

}  // namespace ornivel
