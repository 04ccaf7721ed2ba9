/*
 * Provides the release calls that let handle owners free FreeImage bitmaps and memory streams, and
 * opens a FreeImage memory stream over bytes the caller keeps alive.
 */
#include "platform/pixmap/FreeImageHandles.h"

#include <FreeImage.h>

namespace ornivel::platform {

void BitmapRelease::operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }

void MemoryRelease::operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }

MemoryHandle OpenMemoryView(std::string_view bytes) {
  return MemoryHandle(FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                           static_cast<DWORD>(bytes.size())));
}

}  // namespace ornivel::platform
