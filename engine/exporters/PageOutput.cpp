#include "engine/exporters/PageOutput.h"

#include <algorithm>
#include <memory>

#include "engine/build/MakePipeline.h"
#include "engine/build/MakeState.h"
#include "engine/packer/QuorPacker.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/text/TextConvert.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {

std::string TOutputNames::PageFileName(int page) const {
  return baseName + "_" + platform::IntToText(page) + ".png";
}

std::string TOutputNames::PagePath(int page) const { return folderPrefix + PageFileName(page); }

std::string TOutputNames::DescriptionPath(std::string_view extension) const {
  return folderPrefix + baseName + "." + std::string(extension);
}

std::optional<TOutputNames> OutputNamesFor(const std::string& destinationPath, std::string& message) {
  if (!IsUsableDestination(destinationPath)) {
    message = "Invalid destination path";
    return std::nullopt;
  }
  TOutputNames names;
  // "/atlas.xml" has an empty folder part but lies at the root; only a name
  // without any separator stays relative.
  if (destinationPath.find_first_of("/\\") != std::string::npos) {
    names.folderPrefix = platform::ExtractDir(destinationPath) + "/";
  }
  names.baseName = platform::StripAll(destinationPath);
  return names;
}

void SweepOldPages(const TOutputNames& names) {
  for (int page = 0;; ++page) {
    const std::string path = names.PagePath(page);
    if (platform::FileType(path) != platform::PathType::File) return;
    platform::DeleteFile(path);
  }
}

TItemGeometry ItemGeometry(const TImportedImage& item, int bleeding) {
  TItemGeometry geometry;
  if (!item.rect) return geometry;
  const int margin = std::max(bleeding, 0);
  geometry.x = item.rect->X + margin;
  geometry.y = item.rect->Y + margin;
  geometry.width = item.rect->width - 2 * margin;
  geometry.height = item.rect->Height - 2 * margin;
  geometry.trimmed = item.Area != item.sourceArea;
  if (geometry.trimmed) {
    geometry.frameX = -item.X;
    geometry.frameY = -item.Y;
    geometry.frameWidth = item.sourceWidth;
    geometry.frameHeight = item.sourceHeight;
  }
  return geometry;
}

int IsPageItem(const TImportedImage& item, int page) {
  if (item.rect) return item.rect->sheet == page ? 1 : 0;
  return page == 0 ? 1 : 0;
}

int WritePages(const TOutputNames& names, const QuorPacker& packer, int pageCount, int bleeding,
               TPageWriter& writer, std::string& message) {
  for (int page = 0; page < pageCount; ++page) {
    const std::string pageFileName = names.PageFileName(page);
    writer.BeginPage(page, pageFileName);
    auto pageImage = std::make_shared<QuorImageToolKit>();
    if (!pageImage->Create(packer.Width, packer.Height, 255, 0, 255, 0)) {
      message = "Unable to create image '" + pageFileName + "'";
      return 0;
    }
    for (const auto& item : importedImages()) {
      if (!item || !IsPageItem(*item, page)) continue;
      writer.WriteItem(*item, ItemGeometry(*item, bleeding));
      if (item->rect && item->image) {
        pageImage->paste(item->image, item->rect->X, item->rect->Y, 255, 0, 0, 0, -1, -1);
      }
    }
    const int saved = pageImage->save(names.PagePath(page));
    pageImage->Free(0);
    if (!saved) {
      message = "Unable to save image '" + pageFileName + "'";
      return 0;
    }
  }
  return 1;
}

}  // namespace ornivel
