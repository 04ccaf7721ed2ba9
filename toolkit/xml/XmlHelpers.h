// Finding and making elements of a libxml2 document: a child or following
// sibling by name, a slash-separated path, every element of a name below a
// node, a chain of elements made along a path, attribute and text reading.
// Only element nodes take part: a text node or a comment never matches a
// name (not even "text" or "comment"), and nothing is made under one.
// Entity references are never expanded. Parsing and saving documents is
// XmlDocument.h's.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel {

// Set-up of the XML helper module; runs once (later calls return at once).
// Initialises libxml2 and keeps its messages off the terminal.
void InitXmlHelpModule();

// The first child element of node named name: exactly with caseSensitive
// set, after folding A-Z to a-z on both sides with it clear. nullptr when
// none matches or node is nullptr.
xmlNodePtr XmlFindChild(xmlNodePtr node, std::string_view name, int caseSensitive);

// The same among the elements that follow node under its parent.
xmlNodePtr XmlFindNextSibling(xmlNodePtr node, std::string_view name, int caseSensitive);

// The value of node's own attribute of that name (exact case); nothing when
// node is no element or has no such attribute. A default that a document
// type declares is no attribute of the node, and entity references in the
// value add nothing.
std::optional<std::string> XmlAttributeValue(const xmlNode* node, std::string_view name);

// XmlAttributeValue, or defaultValue when it gives nothing.
std::string XmlGetAttribute(xmlNodePtr node, std::string_view name, std::string_view defaultValue);

// The element reached from node along path: every "\" is taken as "/", the
// path is split at "/" and each segment, compared with A-Z folded to a-z,
// moves to the first child element of that name. node itself is not
// compared. nullptr when a segment finds nothing or is empty (an empty path,
// or a leading, trailing or doubled separator). "atlases\Atlas" finds
// <Atlases><ATLAS/></Atlases> under node.
xmlNodePtr XmlFindPath(xmlNodePtr node, std::string_view path);

// The element at the end of path (lower-cased, split at separator), found
// or made from the root: a document without root gets one named by the
// first segment; a root of another name (A-Z folded) gives nullptr. Each
// further segment moves to the first child element of that name, or to a
// new empty last child element of that name that is made. Made elements have
// lower-case names. nullptr, and nothing made, when a segment is empty or
// separator is empty, or document is nullptr.
xmlNodePtr XmlCreatePath(xmlDocPtr document, std::string_view path, std::string_view separator);

// Every element below node (node itself not included) whose name, with A-Z
// folded to a-z, equals name, in document order (an element before its
// descendants, those before its following siblings). name is not folded, so
// only a lower-case name can match. Empty when none does.
std::vector<xmlNodePtr> XmlFindAll(xmlNodePtr node, std::string_view name);

// The node's direct character content: its text and CDATA children joined,
// not trimmed; child elements, comments and entity references add nothing.
std::string XmlDirectText(const xmlNode* node);

// The text and CDATA of the node and of everything inside it, in document
// order, not trimmed; entity references add nothing.
std::string XmlTextContent(const xmlNode* node);

}  // namespace ornivel
