#include "engine/exporters/XmlDocument.h"

#include <libxml/tree.h>

#include <cstdint>

#include "platform/filesystem/FileSystem.h"
#include "platform/text/TextConvert.h"

namespace ornivel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

const xmlChar* XmlChars(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at text[i], and the character it
// encodes; length 0 when the bytes there are no valid UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsContinuation(byte(k))) return 0;
    code = (code << 6) | (byte(k) & 0x3F);
  }
  return length;
}

bool IsXmlCharacter(std::uint32_t code) {
  if (code < 0x20) return code == '\t' || code == '\n' || code == '\r';
  return code != 0xFFFE && code != 0xFFFF;
}

}  // namespace

std::string XmlSafeText(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = DecodeUtf8(text, i, code);
    if (length == 0) {
      // Each byte of a broken sequence stands for one lost character.
      clean += kReplacement;
      ++i;
      continue;
    }
    if (IsXmlCharacter(code)) {
      clean.append(text.substr(i, length));
    } else {
      clean += kReplacement;
    }
    i += length;
  }
  return clean;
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
  xmlNodePtr old = xmlDocSetRootElement(doc_, root);
  if (old != nullptr) xmlFreeNode(old);
  return TXmlElement(root);
}

std::optional<std::string> TXmlDocument::FormattedText() const {
  if (doc_ == nullptr) return std::nullopt;
  xmlChar* bytes = nullptr;
  int size = 0;
  xmlDocDumpFormatMemory(doc_, &bytes, &size, 1);
  if (bytes == nullptr || size < 0) {
    if (bytes != nullptr) xmlFree(bytes);
    return std::nullopt;
  }
  std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  xmlFree(bytes);
  return text;
}

bool TXmlDocument::Save(const std::string& path) const {
  const std::optional<std::string> text = FormattedText();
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
