// The language module: its state, the translation-file reader and Translate.
#include "toolkit/xml/Language.h"

#include <optional>

#include "platform/filesystem/FileSystem.h"
#include "platform/state/ModuleState.h"
#include "platform/text/TextConvert.h"
#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/text/QueryString.h"
#include "toolkit/xml/XmlDocument.h"
#include "toolkit/xml/XmlHelpers.h"

namespace ornivel {
namespace {

// The module-wide state every function here reaches through Module(): the callback id, the loaded
// sentences and the last error text.
struct LanguageModule {
  platform::OnceFlag setUp;
  std::int32_t translateLanguageId = -1;
  TLanguageSentences sentences;
  std::string errorText;
};

LanguageModule& Module() { return platform::ModuleState<LanguageModule>(); }

// Always gives 0 so a failing step can return it directly. ending begins with the quote that
// closes the one opened before path.
int Fail(const std::string& path, const std::string& ending) {
  Module().errorText = "Unable to load language file '" + path + ending;
  return 0;
}

}  // namespace

void InitLanguageModule() {
  platform::RunOnce(Module().setUp, [] {
    // The XML helper and callback modules are set up before the id is registered.
    InitXmlHelpModule();
    InitCallableModule();
    Module().translateLanguageId = RegisterCallbackId("Translate Language");
    Module().sentences.clear();
  });
}

std::int32_t TranslateLanguageId() { return Module().translateLanguageId; }

int ParseLanguageFile(const std::string& path, TLanguageSentences& map) {
  const std::optional<TXmlDocument> document = TXmlDocument::ParseFile(path);
  if (!document) return Fail(path, "': " + XmlLastErrorMessage());
  xmlNodePtr root = document->Root();
  const std::optional<std::string> id = XmlAttributeValue(root, "id");
  // The root's name is compared after lowering, so "Language" is accepted. An id attribute that is
  // present but empty passes here and is refused next.
  if (root == nullptr || platform::LowerAscii(reinterpret_cast<const char*>(root->name)) != "language" || !id) {
    return Fail(path, "': invalid xml definition");
  }
  if (id->empty()) return Fail(path, "': invalid language id");
  // A missing version reads as "" and fails like any other value.
  if (XmlGetAttribute(root, "version", "") != "1.0") return Fail(path, "': unkown language version");

  xmlNodePtr sentences = XmlFindPath(root, "sentances");
  for (xmlNodePtr sentence = XmlFindChild(sentences, "sentance", 0); sentence != nullptr;
       sentence = XmlFindNextSibling(sentence, "sentance", 0)) {
    const std::string sentenceId = XmlGetAttribute(sentence, "id", "");
    // Later files overwrite earlier sentences of the same id; a sentance with id "Hello" and text
    // Hi is stored under "hello".
    if (!sentenceId.empty()) map[platform::LowerAscii(sentenceId)] = XmlTextContent(sentence);
  }
  return 1;
}

int LoadLanguageFiles(const std::string& path, const std::string& defaultPath,
                      const std::vector<std::string>& extraPaths) {
  TLanguageSentences& sentences = Module().sentences;
  sentences.clear();
  // The default is read first so that path and the extra files override its sentences; its result
  // is ignored.
  if (path != defaultPath) ParseLanguageFile(defaultPath, sentences);
  if (platform::FileType(path) != platform::PathType::File) return 0;
  if (!ParseLanguageFile(path, sentences)) return 0;
  for (const std::string& extra : extraPaths) {
    if (!ParseLanguageFile(extra, sentences)) return 0;
  }
  return 1;
}

int SetLanguage(const std::string& path, const std::string& defaultPath,
                const std::vector<std::string>& extraPaths) {
  if (!LoadLanguageFiles(path, defaultPath, extraPaths)) return 0;
  FireCallback(Module().translateLanguageId, nullptr);
  return 1;
}

std::string Translate(const std::string& id, const std::string& params, const std::string& defaultText) {
  const TLanguageSentences& sentences = Module().sentences;
  const auto found = sentences.find(platform::LowerAscii(id));
  // An empty loaded sentence counts as missing, so defaultText is returned instead.
  if (found == sentences.end() || found->second.empty()) return defaultText;
  if (params.empty()) return found->second;
  return ReplaceTokens(found->second, params);
}

// Only the sentences go; the callback id and error text stay, and no callback fires.
int ClearLanguage() {
  Module().sentences.clear();
  return 0;
}

std::string LanguageError() { return Module().errorText; }

}  // namespace ornivel
