/*
 * Wraps a libxml2 document so the exporters can build elements, attributes and text, then get the
 * result as formatted text. Text contents and attribute values pass through XmlSafeText before
 * they reach libxml2. Each element call first checks its node, so an element that failed to be
 * created ignores later calls. TXmlDocument owns the xmlDoc and frees the whole tree.
 * FormattedText serialises the tree, Save writes that text atomically, and SaveXmlDescription
 * turns the outcome into 1 or 0 with a message.
 */
#include "engine/exporters/XmlDocument.h"

#include <libxml/tree.h>

#include "platform/filesystem/FileSystem.h"
#include "platform/text/TextConvert.h"
#include "platform/text/Utf8Text.h"

namespace ornivel {
namespace {

// The pointer borrows text's buffer, so it is only usable while that string lives. A temporary
// passed in lasts until the end of the full call.
const xmlChar* XmlChars(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

bool IsRefusedByXml(char32_t code) {
  // Below 0x20 only TAB, LF and CR pass, so 0x01 is refused and 0x09 is kept. From 0x20 up, only
  // U+FFFE and U+FFFF are refused here.
  if (code < 0x20) return code != '\t' && code != '\n' && code != '\r';
  return code == 0xFFFE || code == 0xFFFF;
}

}  // namespace

std::string XmlSafeText(std::string_view text) {
  return platform::ReplaceMalformedUtf8(text, IsRefusedByXml);
}

TXmlElement TXmlElement::AddChild(const std::string& name) {
  if (node_ == nullptr) return TXmlElement(nullptr);
  return TXmlElement(xmlNewChild(node_, nullptr, XmlChars(name), nullptr));
}

TXmlElement TXmlElement::AddTextChild(const std::string& name, std::string_view text) {
  if (node_ == nullptr) return TXmlElement(nullptr);
  // xmlNewTextChild takes the text as it is; the save escapes it.
  const std::string clean = XmlSafeText(text);
  return TXmlElement(
      xmlNewTextChild(node_, nullptr, XmlChars(name), clean.empty() ? nullptr : XmlChars(clean)));
}

void TXmlElement::SetAttribute(const std::string& name, std::string_view value) {
  if (node_ == nullptr) return;
  // xmlNewProp stores the value as plain text; unlike xmlNewDocProp it reads
  // no entity references from it.
  xmlNewProp(node_, XmlChars(name), XmlChars(XmlSafeText(value)));
}

void TXmlElement::SetAttribute(const std::string& name, int value) {
  SetAttribute(name, platform::IntToText(value));
}

TXmlDocument::TXmlDocument() : doc_(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"))) {}

TXmlDocument::~TXmlDocument() {
  if (doc_ != nullptr) xmlFreeDoc(doc_);
}

TXmlElement TXmlDocument::SetRoot(const std::string& name) {
  if (doc_ == nullptr) return TXmlElement(nullptr);
  xmlNodePtr root = xmlNewNode(nullptr, XmlChars(name));
  if (root == nullptr) return TXmlElement(nullptr);
  // xmlDocSetRootElement unlinks the previous root and hands it back, so it must be freed here or
  // it would leak.
  xmlNodePtr old = xmlDocSetRootElement(doc_, root);
  if (old != nullptr) xmlFreeNode(old);
  return TXmlElement(root);
}

std::optional<std::string> TXmlDocument::FormattedText() const {
  if (doc_ == nullptr) return std::nullopt;
  xmlChar* bytes = nullptr;
  int size = 0;
  // The last argument 1 asks libxml2 for indented output.
  xmlDocDumpFormatMemory(doc_, &bytes, &size, 1);
  if (bytes == nullptr || size < 0) {
    if (bytes != nullptr) xmlFree(bytes);
    return std::nullopt;
  }
  // Exactly size bytes are copied, so the copy does not depend on a terminator. The buffer belongs
  // to libxml2 and goes back through xmlFree.
  std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  xmlFree(bytes);
  return text;
}

bool TXmlDocument::Save(const std::string& path) const {
  const std::optional<std::string> text = FormattedText();
  // When there is no text, nothing is written, so an existing file stays untouched.
  return text && platform::WriteFileAtomically(path, *text);
}

int SaveXmlDescription(const TXmlDocument& document, const TOutputNames& names, std::string& message) {
  const std::string path = names.DescriptionPath("xml");
  if (document.Save(path)) return 1;
  message = "Unable to save XML '" + path + "'";
  return 0;
}

void AddItemElement(TXmlElement parent, const std::string& elementName, const std::string& itemName,
                    const TItemGeometry& geometry) {
  TXmlElement element = parent.AddChild(elementName);
  element.SetAttribute("name", itemName);
  element.SetAttribute("x", geometry.x);
  element.SetAttribute("y", geometry.y);
  element.SetAttribute("width", geometry.width);
  element.SetAttribute("height", geometry.height);
  if (!geometry.trimmed) return;
  element.SetAttribute("frameX", geometry.frameX);
  element.SetAttribute("frameY", geometry.frameY);
  element.SetAttribute("frameWidth", geometry.frameWidth);
  element.SetAttribute("frameHeight", geometry.frameHeight);
}

}  // namespace ornivel
