// The XML document hold, the text cleaning and the quiet error handling.
#include "toolkit/xml/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <cstdint>
#include <utility>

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

// No network, no external DTD and no entity substitution (no
// XML_PARSE_NOENT, XML_PARSE_DTDLOAD); errors are answered by the result.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// libxml2 still reports some errors outside the parser context (input
// encoding errors among them), which the parse options do not silence; the
// error is recorded before a handler is called, so dropping it loses nothing.
void DropStructuredError(void*, xmlErrorPtr) {}
void DropGenericError(void*, const char*, ...) {}

}  // namespace

std::string XmlLastErrorMessage() {
  const xmlError* error = xmlGetLastError();
  if (error == nullptr || error->message == nullptr) return "";
  return error->message;
}

void KeepXmlErrorsQuiet() {
  xmlSetStructuredErrorFunc(nullptr, &DropStructuredError);
  xmlSetGenericErrorFunc(nullptr, &DropGenericError);
}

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

TXmlDocument::TXmlDocument(TXmlDocument&& other) noexcept : doc_(std::exchange(other.doc_, nullptr)) {}

TXmlDocument& TXmlDocument::operator=(TXmlDocument&& other) noexcept {
  if (this != &other) {
    if (doc_ != nullptr) xmlFreeDoc(doc_);
    doc_ = std::exchange(other.doc_, nullptr);
  }
  return *this;
}

std::optional<TXmlDocument> TXmlDocument::Parse(std::string_view bytes) {
  KeepXmlErrorsQuiet();
  xmlResetLastError();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kParseOptions);
  if (doc == nullptr) return std::nullopt;
  return TXmlDocument(doc);
}

std::optional<TXmlDocument> TXmlDocument::ParseFile(const std::string& path) {
  KeepXmlErrorsQuiet();
  xmlResetLastError();
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, kParseOptions);
  if (doc == nullptr) return std::nullopt;
  return TXmlDocument(doc);
}

_xmlNode* TXmlDocument::Root() const { return doc_ == nullptr ? nullptr : xmlDocGetRootElement(doc_); }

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
  KeepXmlErrorsQuiet();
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

}  // namespace ornivel
