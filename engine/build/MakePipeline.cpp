#include "engine/build/MakePipeline.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/build/MakePlan.h"
#include "engine/build/MakeState.h"
#include "engine/build/OutputNames.h"
#include "engine/packer/CreatePacker.h"
#include "engine/packer/QuorPacker.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/text/TextConvert.h"
#include "toolkit/image/ImageBatchLoad.h"
#include "toolkit/image/ImageToolKit.h"
#include "toolkit/parallel/WorkerPool.h"

namespace ornivel {
namespace {

// glibc raises its threshold for mapping a buffer each time a mapped one is
// freed; buffers below it come from per-thread heaps that keep what is
// freed in them. The decodes and pages of many megabytes a make frees on its
// workers would then stay resident long after the budget has them back: a
// fixed threshold keeps every large buffer mapped, and unmapped when freed.
void ReturnLargeBuffersWhenFreed() {
#if defined(__GLIBC__)
  static const bool fixed = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
  static_cast<void>(fixed);
#endif
}

std::string InvalidSourcePath(const std::string& path) {
  return "Invalid source path '" + path + "'";
}

// The path without separators at its end ("sprites/" gives "sprites", "/"
// gives ""), so joining a name adds exactly one.
std::string_view WithoutTrailingSeparators(std::string_view path) {
  while (!path.empty() && platform::IsPathSeparator(path.back())) path.remove_suffix(1);
  return path;
}

// The last segment of a path, after its last "/": a file name read from a
// folder listing keeps every "\" it holds, an ordinary character here.
std::string_view LastSegment(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A file name without its last "." and what follows.
std::string_view WithoutExtension(std::string_view name) { return name.substr(0, name.rfind('.')); }

std::string JoinFolderEntry(const std::string& folder, const std::string& entry) {
  return std::string(WithoutTrailingSeparators(folder)) + "/" + entry;
}

// The image files a collection loads, in the order it takes them, and the
// failure that stopped its walk of the source paths (empty when the walk
// went through): it comes after the last of those files.
struct TCollectionPlan {
  std::vector<std::string> files;
  std::string failure;
};

// Adds the image files directly inside a folder, in the listing's order.
// 0 with the failure set when the folder cannot be listed.
int PlanFolder(const std::string& folder, TCollectionPlan& plan) {
  platform::FolderListing listing;
  if (!listing.Open(folder)) {
    plan.failure = CouldNotOpenSourcePath(folder);
    return 0;
  }
  while (auto entry = listing.Next()) {
    if (*entry == "." || *entry == "..") continue;
    std::string path = JoinFolderEntry(folder, *entry);
    // Devices, pipes and sockets are no image files, whatever their name:
    // reading one could wait or run for ever.
    if (!platform::IsRegularFile(path) || !IsImageFile(path)) continue;
    plan.files.push_back(std::move(path));
  }
  listing.Close();
  return 1;
}

// Walks the atlas's source paths in list order up to the first that fails.
TCollectionPlan PlanCollection(const TAtlas& atlas) {
  TCollectionPlan plan;
  for (const std::string& source : atlas.sourcePaths) {
    switch (platform::FileType(source)) {
      case platform::PathType::None:
        plan.failure = InvalidSourcePath(source);
        return plan;
      case platform::PathType::File:
        if (!IsImageFile(source)) {
          plan.failure = InvalidSourcePath(source);
          return plan;
        }
        plan.files.push_back(source);
        break;
      case platform::PathType::Folder:
        if (!PlanFolder(source, plan)) return plan;
        break;
    }
  }
  return plan;
}

// What the collection keeps of the atlas's images: no image with a side
// longer than any page can place, measured after trimming when the atlas
// trims. The bleeding is left out of the measure: an image that only its
// bleed makes too large is kept and bled, so that a bleed that fails
// (its canvas beyond any memory) fails the make with the bleed's own message.
QuorImageKeepRule KeepRuleFor(const TAtlas& atlas) {
  QuorImageKeepRule rule;
  rule.largestSide = LargestPlaceableSide(atlas.size, atlas.border, atlas.spacing);
  rule.trimEdges = atlas.trimImages != 0;
  return rule;
}

// The record's position and size become those of the content that
// trimming leaves (all 0 without content).
void SetContent(TImportedImage& record, const ContentRect& content) {
  record.X = static_cast<std::int32_t>(content.x);
  record.Y = static_cast<std::int32_t>(content.y);
  record.Width = static_cast<std::int32_t>(content.width);
  record.Height = static_cast<std::int32_t>(content.height);
  record.Area = record.Width * record.Height;
}

// A new record at the end of importedImages for what the file at path gave:
// its size as measured, its trim when the collection trims, the pixels kept
// of it already and where they come from; too large for any page when it
// has content but no origin.
void AddImageRecord(const std::string& path, QuorBatchImage loaded) {
  auto record = std::make_shared<TImportedImage>();
  record->name = ItemNameFromPath(path);
  record->Width = record->sourceWidth = loaded.width;
  record->Height = record->sourceHeight = loaded.height;
  record->Area = record->sourceArea = loaded.width * loaded.height;
  if (loaded.trim) {
    record->trimmedOnLoad = 1;
    SetContent(*record, ContentRectOf(*loaded.trim, loaded.width, loaded.height));
  }
  record->tooLarge = !loaded.origin && record->Area > 0 ? 1 : 0;
  record->image = std::move(loaded.image);
  record->imageHold = std::move(loaded.imageHold);
  record->origin = std::move(loaded.origin);
  importedImages().push_back(std::move(record));
}

// Replaces each record's image by its content without fully transparent
// edges; a record with no content at all loses its image.
void TrimImages(TImportedImageList& images) {
  for (const auto& record : images) {
    if (!record->image || record->trimmedOnLoad) continue;
    const TrimProps trim = TransparentEdges(record->image->Bitmap());
    SetContent(*record, ContentRectOf(trim, record->image->Width(), record->image->Height()));
    if (!trim[kTrimHasContent]) {
      record->image->Free(0);
      record->image.reset();
      continue;
    }
    // An image without empty edges is its own cut; copying it would only
    // cost time.
    if (record->Width == record->image->Width() && record->Height == record->image->Height()) continue;
    record->image = record->image->Cut(record->X, record->Y, record->Width, record->Height);
  }
}

// Adds a rectangle for every image that takes a place, in list order: the
// size of its bled pixels, or of its measured size bled when its pixels
// come later.
void AddRects(QuorPacker& packer, const TImportedImageList& images, int bleeding) {
  for (const auto& record : images) {
    if (!TakesPlace(*record)) continue;
    if (record->image) {
      packer.AddRect(record->image->Width(), record->image->Height(), record.get(), 0);
    } else {
      packer.AddRect(PackerSide(BledSide(record->Width, bleeding)), PackerSide(BledSide(record->Height, bleeding)),
                     record.get(), 0);
    }
  }
}

// True when bleeding alone makes an image too large for any page: the
// layout then fails only after the bleed, whose own failure (a canvas beyond
// any memory) comes first, so the image is decoded and bled as ever.
bool BleedingDecidesTheLayout(const TAtlas& atlas, const TImportedImageList& images) {
  if (atlas.bleeding <= 0) return false;
  const std::int64_t largest = LargestPlaceableSide(atlas.size, atlas.border, atlas.spacing);
  return std::any_of(images.begin(), images.end(), [&](const auto& record) {
    return TakesPlace(*record) && (record->Width <= largest && record->Height <= largest) &&
           (BledSide(record->Width, atlas.bleeding) > largest || BledSide(record->Height, atlas.bleeding) > largest);
  });
}

// Plans the make once the measured sizes are known and decodes what the
// plan keeps: the pixels of the records it keeps are kept (decoded now when
// the measure did not keep them), the others only checked to decode and
// decoded again by their page. Without a layout (the make fails on it)
// nothing is decoded, unless the bleed decides the layout; with forPages
// unset (the collection fails after its files) every image is only
// checked. The copies kept while measuring are let go, each once its image
// is decoded. The plan goes to makePlan(). The index in importedImages of
// the first record whose image gives none, or nullopt.
std::optional<std::size_t> DecodeForPages(const TAtlas& atlas, bool forPages, WorkerPool& pool,
                                          SharedBudget& budget) {
  TImportedImageList& images = importedImages();
  const bool bleedDecides = forPages && BleedingDecidesTheLayout(atlas, images);
  auto plan = std::make_shared<TMakePlan>(
      TMakePlan::ForCollection(atlas, images, forPages, bleedDecides, budget.Limit(), pool.ThreadCount()));
  const bool decodes = !forPages || plan->Layout() || bleedDecides;
  for (const auto& record : images) {
    if (!record->origin) continue;
    if (record->image && !plan->Keeps(record.get())) {
      record->image.reset();
      record->imageHold.Reset();
    }
    if (!decodes || !plan->KeepsCopy(record.get())) record->origin->LetCopyGo();
  }
  std::vector<QuorDecodeTask> tasks;
  std::vector<std::size_t> recordOfTask;
  for (std::size_t i = 0; i < images.size() && decodes; ++i) {
    TImportedImage& record = *images[i];
    if (!record.origin || record.image || record.Area <= 0) continue;
    tasks.push_back(QuorDecodeTask{record.origin, plan->Keeps(&record)});
    recordOfTask.push_back(i);
  }
  makePlan() = std::move(plan);
  QuorDecodeBatch decoded = DecodeOrigins(tasks, pool, budget);
  for (std::size_t task = 0; task < decoded.images.size(); ++task) {
    TImportedImage& record = *images[recordOfTask[task]];
    record.image = std::move(decoded.images[task].image);
    record.imageHold = std::move(decoded.images[task].hold);
  }
  for (const auto& record : images) {
    if (record->origin) record->origin->LetCopyGo();
  }
  if (!decoded.firstFailure) return std::nullopt;
  return recordOfTask[*decoded.firstFailure];
}

}  // namespace

std::string CouldNotOpenSourcePath(const std::string& path) {
  return "Couldn't open source path '" + path + "'";
}

int CollectImages(std::string& message) {
  const std::shared_ptr<TAtlas> atlas = currentAtlas();
  if (!atlas) {
    message = "No atlas selected";
    return 0;
  }
  // Whatever the make comes to, what an earlier one left is settled first.
  if (!SettleAtlasLeftovers(*atlas, message)) return 0;
  const TCollectionPlan plan = PlanCollection(*atlas);
  // Every byte the make holds from here on is counted on its budget.
  ReturnLargeBuffersWhenFreed();
  auto budget = std::make_shared<SharedBudget>(makeByteLimit());
  makeBudget() = budget;
  // The files are read and measured on every core, then decoded as the
  // pages need them. The records enter the list in the walk's order, and
  // the first failure in that order is the one reported: a file that cannot
  // be loaded before the walk's own failure, which comes after every file
  // it found.
  WorkerPool pool(HardwareWorkerCount());
  QuorImageBatch batch = MeasureImageFiles(plan.files, pool, KeepRuleFor(*atlas), *budget);
  for (std::size_t i = 0; i < batch.images.size(); ++i) AddImageRecord(plan.files[i], std::move(batch.images[i]));
  if (batch.firstFailure) {
    message = CouldNotOpenSourcePath(plan.files[*batch.firstFailure]);
    return 0;
  }
  if (const std::optional<std::size_t> failed = DecodeForPages(*atlas, plan.failure.empty(), pool, *budget)) {
    TImportedImageList& images = importedImages();
    message = CouldNotOpenSourcePath(plan.files[*failed]);
    // No file after the one that fails is kept, as when it stops the walk.
    for (std::size_t i = *failed; i < images.size(); ++i) images[i]->OnFree();
    images.resize(*failed);
    return 0;
  }
  if (!plan.failure.empty()) {
    message = plan.failure;
    return 0;
  }
  if (importedImages().empty()) {
    message = "No images found at any of the source paths selected";
    return 0;
  }
  return 1;
}

int PackAtlas(const TAtlas& atlas, std::string& message) {
  if (!CheckDestinationPath(atlas.destinationPath, message)) return 0;
  if (atlas.sourcePaths.empty()) {
    message = "No valid source paths specified";
    return 0;
  }
  // A name without an exporter fails only once the layout is found.
  const std::shared_ptr<TExporter> exporter = FindExporter(atlas.exporterName);

  TImportedImageList& images = importedImages();
  if (atlas.trimImages) TrimImages(images);
  if (atlas.bleeding > 0) {
    for (const auto& record : images) {
      // An image that cannot be grown stays as it is and fails the make:
      // packed unbled, its edges would be missing from the page. Images
      // that come later are bled by their page.
      if (!record->image) continue;
      const std::int64_t before = 4 * static_cast<std::int64_t>(record->image->Width()) * record->image->Height();
      if (!record->image->Bleed(atlas.bleeding, 0, 0, 0, 0)) {
        message = "Unable to create image '" + record->name + "'";
        return 0;
      }
      // The grown pixels are held as the cut was.
      if (record->imageHold.count() > 0) {
        record->imageHold.Add(4 * static_cast<std::int64_t>(record->image->Width()) * record->image->Height() - before);
      }
    }
  }
  SortByArea(images);
  // The collection found the layout already, from the sizes these images
  // have now (none when they cannot be placed); images given otherwise, or
  // packed again, are laid out here.
  std::unique_ptr<QuorPacker> packer;
  if (makePlan() && !makePlan()->LayoutTaken()) {
    packer = makePlan()->TakeLayout();
  } else {
    packer = PackerForAtlas(atlas);
    AddRects(*packer, images, atlas.bleeding);
    if (!packer->BestFit(kSmallestPageSide, atlas.size)) packer.reset();
  }
  // An image that no page can place was let go when it was collected; the
  // layout fails as it would with it.
  const bool tooLarge =
      std::any_of(images.begin(), images.end(), [](const auto& record) { return record->tooLarge != 0; });
  if (tooLarge || !packer) {
    message = "Not enough space, increase the size!";
    return 0;
  }
  // The records keep their placement after the packer is dropped.
  for (const auto& rect : packer->rects) {
    static_cast<TImportedImage*>(rect->extra)->rect = rect->copy();
  }
  if (!exporter) {
    message = "Unknown exporter '" + atlas.exporterName + "'";
    return 0;
  }
  return exporter->SaveAtlas(atlas, *packer, message);
}

int BuildAtlas(std::string& message) {
  const std::shared_ptr<TAtlas> atlas = currentAtlas();
  int result = 0;
  if (atlas) {
    result = PackAtlas(*atlas, message);
  } else {
    message = "No atlas selected";
  }
  if (result) {
    message = "Success!";
    return 1;
  }
  message = message.empty() ? "Failed!" : "Failed: " + message;
  return 0;
}

void FreeImages() {
  TImportedImageList& images = importedImages();
  for (const auto& record : images) record->OnFree();
  images.clear();
  makePlan().reset();
  makeBudget().reset();
}

int ValidateAtlas(std::string& message) {
  const std::shared_ptr<TAtlas> atlas = currentAtlas();
  if (!atlas) {
    message = "No atlas selected";
    return 0;
  }
  if (atlas->exporterName.empty()) {
    message = "No exporter selected";
    return 0;
  }
  if (!HasSourcePaths()) {
    message = "No valid source paths specified";
    return 0;
  }
  if (!IsUsableDestination(atlas->destinationPath)) {
    message = "Invalid destination";
    return 0;
  }
  if (!DestinationExtensionMatches(atlas->destinationPath)) {
    message = "Invalid destination file extension";
    return 0;
  }
  return 1;
}

int IsUsableDestination(const std::string& path) {
  return !path.empty() && platform::FileType(path) != platform::PathType::Folder &&
                 !platform::StripDir(path).empty()
             ? 1
             : 0;
}

int CheckDestinationPath(const std::string& path, std::string& message) {
  if (IsUsableDestination(path)) return 1;
  message = "Invalid destination path";
  return 0;
}

int HasSourcePaths() {
  const std::shared_ptr<TAtlas>& atlas = currentAtlas();
  return atlas && !atlas->sourcePaths.empty() ? 1 : 0;
}

int DestinationExtensionMatches(const std::string& path) {
  const std::string extension = platform::LowerAscii(platform::ExtractExt(path));
  const std::shared_ptr<TAtlas>& atlas = currentAtlas();
  const std::shared_ptr<TExporter> exporter = atlas ? FindExporter(atlas->exporterName) : nullptr;
  if (!exporter) return extension.empty() ? 0 : 1;
  return extension == exporter->GetExtension(0) ? 1 : 0;
}

int IsImageFile(const std::string& path) {
  const std::shared_ptr<TAtlas>& atlas = currentAtlas();
  if (!atlas) return 0;
  const std::string extension = platform::LowerAscii(platform::ExtractExt(path));
  if (atlas->importPNG && extension == "png") return 1;
  if (atlas->importJPEG && (extension == "jpg" || extension == "jpeg")) return 1;
  return 0;
}

std::string ItemNameFromPath(const std::string& path) {
  const std::string_view whole(path);
  const std::size_t slash = whole.rfind('/');
  const std::string base(WithoutExtension(LastSegment(whole)));
  const std::shared_ptr<TAtlas>& atlas = currentAtlas();
  if (!atlas || !atlas->prefixItemNames || slash == std::string_view::npos) return base;
  std::string_view folderPart = whole.substr(0, slash);
  while (!folderPart.empty() && folderPart.back() == '/') folderPart.remove_suffix(1);
  const std::string_view folder = WithoutExtension(LastSegment(folderPart));
  return folder.empty() ? base : std::string(folder) + "/" + base;
}

int CompareImagesByArea(const TImportedImage& a, const TImportedImage& b) {
  if (a.Area < b.Area) return -1;
  if (a.Area > b.Area) return 1;
  return 0;
}

}  // namespace ornivel
