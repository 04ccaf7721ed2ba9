// Translation files: XML files (root `language` with `id` and `version`
// "1.0", `sentances` > `sentance` elements with an `id` each) that map
// sentence ids to sentences. Loads them into one module-wide sentence map,
// answers Translate from it, and announces a newly loaded language through
// the numbered callback "Translate Language" (Callbacks.h). Uses the XML
// document and helpers of this folder and ReplaceTokens (toolkit/text).
// One GUI thread; receivers of "Translate Language" run inside SetLanguage.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ornivel {

// Sentence id in lower case (A-Z folded) to sentence text, in sorted order.
using TLanguageSentences = std::map<std::string, std::string>;

// Set-up of the language module; runs once (later calls return at once).
// Sets up the XML helper module and the callback module, registers
// "Translate Language" and starts with no sentences.
void InitLanguageModule();

// The id registered under "Translate Language"; -1 before
// InitLanguageModule.
std::int32_t TranslateLanguageId();

// Reads one translation file into map: each `sentance` of the root's first
// `sentances` child (names compared with A-Z folded) whose `id` is not empty
// stores its text content (untrimmed) under the lower-cased id, replacing an
// earlier sentence of that id. 1 on success; 0 on failure, with
// LanguageError set to "Unable to load language file '" + path + "'" and one
// of: "': " + libxml2's message (not XML, or not readable), "': invalid xml
// definition" (no root `language` with an `id` attribute), "': invalid
// language id" (an empty `id`), "': unkown language version" (a `version`
// other than "1.0"). map keeps what it held on failure.
int ParseLanguageFile(const std::string& path, TLanguageSentences& map);

// Empties the sentences, then reads defaultPath when it differs from path
// (its failure only sets LanguageError), then path, then each of extraPaths
// in order. 0 when path is no existing file (LanguageError unchanged) or at
// the first file that fails, without reading further; what was read before
// stays loaded. 1 when all were read.
int LoadLanguageFiles(const std::string& path, const std::string& defaultPath,
                      const std::vector<std::string>& extraPaths);

// LoadLanguageFiles; on success fires "Translate Language" once, with no
// argument record, and gives 1; else 0 and nothing is fired.
int SetLanguage(const std::string& path, const std::string& defaultPath,
                const std::vector<std::string>& extraPaths);

// The loaded sentence of id (looked up in lower case) with its "${" key "}"
// tokens filled from params by ReplaceTokens, or unchanged when params is
// empty; defaultText when no sentence of that id is loaded or it is empty.
std::string Translate(const std::string& id, const std::string& params, const std::string& defaultText);

// Empties the loaded sentences; 0.
int ClearLanguage();

// The text of the last failure of ParseLanguageFile; "" before any. A later
// success leaves it.
std::string LanguageError();

}  // namespace ornivel
