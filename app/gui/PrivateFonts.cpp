// Private fonts through Qt's application font database.
#include "app/gui/PrivateFonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QString>

#include "platform/embed/EmbeddedFiles.h"
#include "platform/text/TextConvert.h"

namespace ornivel::app {

int LoadFontResource(const std::string& path) {
  const std::string_view prefix = platform::kIncbinPrefix;
  if (platform::LowerAscii(std::string_view(path).substr(0, prefix.size())) == prefix) {
    const std::string name = path.substr(prefix.size());
    const unsigned char* data = platform::IncbinPtr(name);
    if (data == nullptr) {
      return 0;
    }
    // The embedded bytes live for the whole run; Qt reads them in place.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     static_cast<qsizetype>(platform::IncbinLen(name)));
    return QFontDatabase::addApplicationFontFromData(bytes) != -1 ? 1 : 0;
  }
  return QFontDatabase::addApplicationFont(QString::fromStdString(path)) != -1 ? 1 : 0;
}

}  // namespace ornivel::app
