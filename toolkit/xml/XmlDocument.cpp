// The XML document hold, the text cleaning and the quiet error handling.
#include "toolkit/xml/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <utility>

#include "platform/filesystem/FileSystem.h"
#include "platform/text/TextConvert.h"
#include "platform/text/Utf8Text.h"
#include "toolkit/xml/XmlAttributeLimit.h"

namespace ornivel {
namespace {

const xmlChar* XmlChars(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

bool IsRefusedByXml(char32_t code) {
  if (code < 0x20) return code != '\t' && code != '\n' && code != '\r';
  return code == 0xFFFE || code == 0xFFFF;
}

// No network, no external DTD and no entity substitution (no
// XML_PARSE_NOENT, XML_PARSE_DTDLOAD); errors are answered by the result.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// libxml2 still reports some errors outside the parser context (input
// encoding errors among them), which the parse options do not silence; the
// error is recorded before a handler is called, so dropping it loses nothing.
void DropStructuredError(void*, xmlErrorPtr) {}
void DropGenericError(void*, const char*, ...) {}

// The reason of the calling thread's last parse when it failed for a reason
// of our own (a file that could not be read, the attribute bound); ""
// otherwise. Per thread, like libxml2's own last error.
thread_local std::string refusalMessage;

// Parses the bytes as the document found at url ("" for none), starting
// with no error recorded.
std::optional<xmlDocPtr> ReadDocument(std::string_view bytes, const std::string& url) {
  KeepXmlErrorsQuiet();
  xmlResetLastError();
  refusalMessage.clear();
  xmlDocPtr doc = XmlReadWithinAttributeLimit(bytes, url.empty() ? nullptr : url.c_str(), kParseOptions,
                                              refusalMessage);
  if (doc == nullptr) return std::nullopt;
  return doc;
}

}  // namespace

std::string XmlLastErrorMessage() {
  if (!refusalMessage.empty()) return refusalMessage;
  const xmlError* error = xmlGetLastError();
  if (error == nullptr || error->message == nullptr) return "";
  return error->message;
}

void KeepXmlErrorsQuiet() {
  xmlSetStructuredErrorFunc(nullptr, &DropStructuredError);
  xmlSetGenericErrorFunc(nullptr, &DropGenericError);
}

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

TXmlDocument::TXmlDocument(TXmlDocument&& other) noexcept : doc_(std::exchange(other.doc_, nullptr)) {}

TXmlDocument& TXmlDocument::operator=(TXmlDocument&& other) noexcept {
  if (this != &other) {
    if (doc_ != nullptr) xmlFreeDoc(doc_);
    doc_ = std::exchange(other.doc_, nullptr);
  }
  return *this;
}

std::optional<TXmlDocument> TXmlDocument::Parse(std::string_view bytes) {
  const std::optional<xmlDocPtr> doc = ReadDocument(bytes, "");
  if (!doc) return std::nullopt;
  return TXmlDocument(*doc);
}

std::optional<TXmlDocument> TXmlDocument::ParseFile(const std::string& path) {
  // The file is read here, not by libxml2's file parser, which would take
  // "-" for standard input, read "a%41.xml" as "aA.xml" when the first is
  // missing, strip a leading "file:" and unpack compressed files: the file
  // read is always the one the path names.
  const std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) {
    KeepXmlErrorsQuiet();
    xmlResetLastError();
    // In libxml2's own words for a file it cannot load.
    refusalMessage = "failed to load external entity \"" + path + "\"\n";
    return std::nullopt;
  }
  const std::optional<xmlDocPtr> doc = ReadDocument(*bytes, path);
  if (!doc) return std::nullopt;
  return TXmlDocument(*doc);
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
