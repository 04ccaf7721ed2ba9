// Translation files for the GUI helper tests: written into a temporary
// folder and loaded with SetLanguage, so "Translate Language" fires as it
// does for a user who picks a language. The sentences are module-wide;
// tests empty them again with ClearLanguage.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"
#include "toolkit/xml/Language.h"

namespace ornivel::test {

using Sentences = std::vector<std::pair<std::string, std::string>>;

// Writes a translation file of the sentences (id, text) as name in folder
// and loads it as the one language; true when SetLanguage took it.
inline bool LoadLanguage(const TempDir& folder, const std::string& name, const Sentences& sentences) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language id=\"test\" version=\"1.0\"><sentances>";
  for (const auto& [id, text] : sentences) {
    xml += "<sentance id=\"" + id + "\">" + text + "</sentance>";
  }
  xml += "</sentances></language>\n";
  const std::string path = folder.Write(name, xml);
  return SetLanguage(path, path, {}) == 1;
}

}  // namespace ornivel::test
